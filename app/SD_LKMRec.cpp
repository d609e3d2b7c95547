// SD_LKMRec.cpp - the price-list product dialog's form and handlers.
#include "app/SD_LKMRec.h"

#include "app/AppForms.h"
#include "app/DM_MAIN.h"
#include "app/FieldTextLimit.h"
#include "gridlib/grid/DBLookupZk.h"
#include "gridlib/toolkit/DBCtrlsZk.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Variants.h"
#include "platform/sqlite/ADODB.h"

// The constructor sets this global and the destructor clears it only while it still points at the
// destroyed form. A newer dialog registered in the meantime therefore keeps its pointer.
TSDLKMREC* SDLKMREC = nullptr;

REGISTER_CLASS(TSDLKMREC) {}

TSDLKMREC::TSDLKMREC(TComponent* AOwner) : TForm(AOwner) {
  SDLKMREC = this;
  ReadAppForm(this, "forms/SD_LKMRec.dfm");
  VORENTA_FORM_FIND(this, EditLKMRecNM);
  VORENTA_FORM_FIND(this, EditLKMRecComment);
  VORENTA_FORM_FIND(this, DBNumberEditP1);
  VORENTA_FORM_FIND(this, DBLookupComboBoxLKMRec);
  VORENTA_FORM_FIND(this, BtnApply);
  VORENTA_FORM_FIND(this, BtnCancel);
  // Each activation reloads the view into the controls and into FShown, which Input reads later,
  // so Input depends on FormActivate having run first.
  SetOnActivate([this](TObject*) { FormActivate(); });
  BtnApply->SetOnClick([this](TObject*) {
    // The dialog closes with mrOk only when the apply call returns true; on false it stays open
    // with the entered values kept.
    if (DM->ApplyPriceItemDialog(Input())) SetModalResult(mrOk);
  });
  BtnCancel->SetOnClick([this](TObject*) {
    // The cancel call is made before the modal result is set, so it runs while the form is still
    // showing.
    DM->CancelPriceItemDialog();
    SetModalResult(mrCancel);
  });
  // Enter moves the focus through these four controls in this order: name, group, price, remark.
  for (TWinControl* Control : std::initializer_list<TWinControl*>{
           EditLKMRecNM, DBLookupComboBoxLKMRec, DBNumberEditP1, EditLKMRecComment})
    FocusNextOnEnter(Control);
  // The name and the remark are written into the price list's fields of those names.
  for (auto [Edit, Name] : {std::pair{EditLKMRecNM, u"NM"}, std::pair{EditLKMRecComment, u"COMMENT"}})
    LimitEditToField(Edit, [Name] { return DM ? static_cast<const TField*>(DM->LKMRec->FindField(Name)) : nullptr; });
}

TSDLKMREC::~TSDLKMREC() {
  if (SDLKMREC == this) SDLKMREC = nullptr;
}

// The group comes from the list while it may be chosen; a product being edited keeps its own.
TPriceItemInput TSDLKMREC::Input() const {
  // While the name and group are disabled, the group key is the one captured at activation and the
  // group text is empty. Otherwise both come from the combo box, whose key is Null when nothing is
  // chosen.
  const bool Chosen = FShown.NameAndGroupEnabled;
  return {EditLKMRecNM->Text(),
          Chosen ? DBLookupComboBoxLKMRec->KeyValue() : Variant(FShown.GroupKey),
          Chosen ? DBLookupComboBoxLKMRec->Text() : String(), DBNumberEditP1->Text(),
          EditLKMRecComment->Text()};
}

void TSDLKMREC::FormActivate() {
  const TPriceItemView View = DM->PriceItemDialogView();
  FShown = View;
  EditLKMRecNM->SetText(View.Name);
  EditLKMRecNM->SetEnabled(View.NameAndGroupEnabled);
  // A group key of 0 is shown as no choice (Null) instead of a lookup of key 0.
  DBLookupComboBoxLKMRec->SetKeyValueProp(View.GroupKey != 0 ? Variant(View.GroupKey) : Null());
  DBLookupComboBoxLKMRec->SetEnabled(View.NameAndGroupEnabled);
  EditLKMRecComment->SetText(View.Remark);
  DBNumberEditP1->SetText(View.PriceText);
}
