// vqrInheritError.cpp - the dialog for duplicate names in an inherited template.
#include "report/core/vqrInheritError.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "report/core/vqrRes.h"

// Registers the form class with the type registry under its own name.
REGISTER_CLASS(TvqrInheritErrorForm) {}

// Builds every control in code. The image list holds 32 by 32 images, the same size as the Image1
// box.
TvqrInheritErrorForm::TvqrInheritErrorForm(TComponent* AOwner)
    : TForm(AOwner), FImages(std::make_unique<TImageList>(32, 32)) {
  SetBorderStyle(bsDialog);
  SetClientSize(345, 140);
  TForm::SetPosition(poScreenCenter);
  Font()->SetName(u"Tahoma");
  Font()->SetHeight(-11);
  // Keys 6000 to 6003 have no built-in text: the bare keys show unless a language file has them.
  SetCaption(StringTable()->Get(u"6000"));
  Image1 = new TImage(this);
  Image1->SetParent(this);
  Image1->SetBounds(12, 12, 32, 32);
  MessageL = new TLabel(this);
  MessageL->SetParent(this);
  MessageL->SetAutoSize(false);
  MessageL->SetWordWrap(true);
  MessageL->SetBounds(56, 12, 277, 40);
  MessageL->SetCaption(StringTable()->Get(u"6001"));
  DeleteRB = new TRadioButton(this);
  DeleteRB->SetParent(this);
  DeleteRB->SetBounds(56, 56, 277, 17);
  DeleteRB->SetCaption(StringTable()->Get(u"6002"));
  // Deleting is the choice checked when the dialog opens.
  DeleteRB->SetChecked(true);
  RenameRB = new TRadioButton(this);
  RenameRB->SetParent(this);
  RenameRB->SetBounds(56, 76, 277, 17);
  RenameRB->SetCaption(StringTable()->Get(u"6003"));
  OkB = new TButton(this);
  OkB->SetParent(this);
  OkB->SetBounds(178, 106, 75, 25);
  OkB->SetCaption(StringTable()->Get(u"1"));
  OkB->SetDefault(true);
  // Default makes Enter press OK, and Cancel makes Esc press Cancel. Their modal results, mrOk and
  // mrCancel, close the modal dialog.
  OkB->SetModalResult(mrOk);
  CancelB = new TButton(this);
  CancelB->SetParent(this);
  CancelB->SetBounds(258, 106, 75, 25);
  CancelB->SetCaption(StringTable()->Get(u"2"));
  CancelB->SetCancel(true);
  CancelB->SetModalResult(mrCancel);
  // The image list is still empty here, so this paints only the plain box. Call ShowImage again
  // after adding images to Images.
  ShowImage();
  // Runs last, so that every child already exists when the layout is mirrored for right-to-left
  // reading.
  if (UseRightToLeftAlignment()) FlipChildren(true);
}

TvqrInheritErrorForm::~TvqrInheritErrorForm() = default;

void TvqrInheritErrorForm::ShowImage() {
  // The bitmap is filled with the form's colour first, so an empty image list leaves a plain box
  // the colour of the dialog.
  TBitmap Box(32, 32);
  Box.Canvas()->Brush()->SetColor(Color());
  Box.Canvas()->FillRect(Rect(0, 0, 32, 32));
  if (FImages->Count() > 0) FImages->Draw(Box.Canvas(), 0, 0, 0);
  Image1->Picture()->SetGraphic(&Box);
}
