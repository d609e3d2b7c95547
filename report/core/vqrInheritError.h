// vqrInheritError.h - TvqrInheritErrorForm: asks what to do with objects of an inherited
// template whose names the parent template uses too, delete them or rename them.
#pragma once

#include <memory>

#include "platform/controls/Forms.h"

class TButton;
class TImage;
class TImageList;
class TLabel;
class TRadioButton;

class TvqrInheritErrorForm : public TForm {
  VORENTA_CLASS(TvqrInheritErrorForm, TForm)
public:
  explicit TvqrInheritErrorForm(TComponent* AOwner);
  ~TvqrInheritErrorForm() override;

  // The box shows the first image of Images on the box colour (nothing when it is empty).
  TImageList* Images() const { return FImages.get(); }
  void ShowImage();

  TLabel* MessageL = nullptr;
  TRadioButton* DeleteRB = nullptr;
  TRadioButton* RenameRB = nullptr;
  TImage* Image1 = nullptr;
  TButton* OkB = nullptr;
  TButton* CancelB = nullptr;

private:
  std::unique_ptr<TImageList> FImages;
};
