// DBCtrls.cpp - TDBNavigator and its data link.
#include "platform/dbctrls/DBCtrls.h"

#include <vector>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

// Publishes DataSource and Flat to the type registry; Flat's default is false.
REGISTER_CLASS(TDBNavigator) {
  Class.Property("DataSource", &TDBNavigator::DataSource, &TDBNavigator::SetDataSource)
      .Property("Flat", &TDBNavigator::Flat, &TDBNavigator::SetFlat, false);
}

void RegisterDBCtrlsClasses() { RegisterClasses({TDBNavigator::ClassInfo()}); }

// Tells the navigator of every change of the dataset's state and position.
class TNavDataLink : public TDataLink {
public:
  // The navigator owns this link through FDataLink, and the link only calls back into it.
  explicit TNavDataLink(TDBNavigator* Navigator) : FNavigator(Navigator) {}

protected:
  // Activation, data and editing changes all re-derive the button states.
  void ActiveChanged() override { FNavigator->UpdateButtons(); }
  void DataSetChanged() override { FNavigator->UpdateButtons(); }
  void EditingChanged() override { FNavigator->UpdateButtons(); }

private:
  TDBNavigator* FNavigator;
};

namespace {

// The buttons' faces: arrows of the interface font, with a bar for first and last.
const char16_t* const kFaces[] = {u"|◀", u"◀", u"▶", u"▶|"};

}  // namespace

// Builds four speed buttons owned and parented by the panel, one per TNavigateBtn value, and takes
// csAcceptsControls and csSetCaption out of the control style. With no data source yet,
// UpdateButtons disables every button.
TDBNavigator::TDBNavigator(TComponent* AOwner)
    : TCustomPanel(AOwner), FDataLink(std::make_unique<TNavDataLink>(this)) {
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption});
  SetBevelOuter(bvNone);
  SetCaption(String());
  for (int I = nbFirst; I <= nbLast; ++I) {
    const auto Index = TNavigateBtn(I);
    auto* Button = new TSpeedButton(this);
    Button->SetParent(this);
    Button->SetCaption(kFaces[I]);
    // Index is captured by value, so each button reports its own position.
    Button->SetOnClick([this, Index](TObject*) { BtnClick(Index); });
    FButtons[I] = Button;
  }
  SetBounds(0, 0, 100, 25);
  LayoutButtons();
  UpdateButtons();
}

// Detaches the link from the data source before the navigator goes away.
TDBNavigator::~TDBNavigator() { FDataLink->SetDataSource(nullptr); }

TDataSource* TDBNavigator::DataSource() const { return FDataLink->DataSource(); }

void TDBNavigator::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  // Asks the source for a removal notice, so that Notification can clear the link when the source
  // is freed.
  if (Value) Value->FreeNotification(this);
  UpdateButtons();
}

void TDBNavigator::SetFlat(bool Value) {
  FFlat = Value;
  for (TSpeedButton* Button : FButtons) Button->SetFlat(Value);
}

void TDBNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == DataSource())
    FDataLink->SetDataSource(nullptr);
}

// Moves the record only for an active dataset. OnNavClick is raised in every case, even with no
// dataset.
void TDBNavigator::BtnClick(TNavigateBtn Index) {
  TDataSet* DataSet = FDataLink->DataSet();
  if (DataSet && DataSet->Active()) {
    switch (Index) {
      case nbFirst: DataSet->First(); break;
      case nbPrior: DataSet->Prior(); break;
      case nbNext: DataSet->Next(); break;
      case nbLast: DataSet->Last(); break;
    }
  }
  RaiseEvent(this, FOnNavClick, this, Index);
}

// First and Prior need the dataset not at Bof; Next and Last need it not at Eof. An inactive
// dataset or link disables all four.
void TDBNavigator::UpdateButtons() {
  TDataSet* DataSet = FDataLink ? FDataLink->DataSet() : nullptr;
  const bool Active = DataSet && DataSet->Active() && FDataLink->Active();
  const bool Up = Active && !DataSet->Bof();
  const bool Down = Active && !DataSet->Eof();
  // Returns while the buttons do not exist yet, e.g. for a call made before the constructor has
  // created them.
  if (!FButtons[0]) return;
  FButtons[nbFirst]->SetEnabled(Up);
  FButtons[nbPrior]->SetEnabled(Up);
  FButtons[nbNext]->SetEnabled(Down);
  FButtons[nbLast]->SetEnabled(Down);
}

void TDBNavigator::Resize() {
  TCustomPanel::Resize();
  LayoutButtons();
}

void TDBNavigator::Loaded() {
  TCustomPanel::Loaded();
  LayoutButtons();
}

// The buttons share the width; the first ones take the pixels left over.
void TDBNavigator::LayoutButtons() {
  // Example: width 102 with 4 buttons gives W 25 and Extra 2, so widths 26, 26, 25, 25 at x 0, 26,
  // 52 and 77.
  if (!FButtons[0]) return;
  const int Count = int(FButtons.size());
  const int W = Width() / Count, Extra = Width() % Count;
  int X = 0;
  for (int I = 0; I < Count; ++I) {
    const int BW = W + (I < Extra ? 1 : 0);
    FButtons[I]->SetBounds(X, 0, BW, Height());
    X += BW;
  }
}
