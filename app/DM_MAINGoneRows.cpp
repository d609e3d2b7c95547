// DM_MAINGoneRows.cpp - rows another copy of the program deleted while this one showed them:
// a post or a delete that finds its row gone tells which record it was and what of the typing
// was not kept, once; the edit is then dropped and the data read again.
#include "app/DM_MAIN.h"

#include <utility>

#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/sqlite/ADODB.h"

namespace {

bool SameValue(const Variant& A, const Variant& B) {
  const bool NullA = A.IsNull() || A.IsEmpty(), NullB = B.IsNull() || B.IsEmpty();
  if (NullA || NullB) return NullA == NullB;
  return A.VType() == B.VType() && A == B;
}

// The value the row had when it was read (the user may have typed over it).
String ReadText(TDataSet* DataSet, const char16_t* FieldName) {
  const Variant V = DataSet->FieldByName(FieldName)->OldValue();
  return V.IsNull() || V.IsEmpty() ? String() : V.AsString();
}

String ShownText(TDataSet* DataSet, const char16_t* FieldName) {
  return DataSet->FieldByName(FieldName)->DisplayText();
}

// The lookup field that shows Key's value by name, when there is one.
TField* LookupShowing(TDataSet* DataSet, const TField* Key) {
  for (TField* F : *DataSet->Fields())
    if (F->Lookup() && F->KeyFields() == Key->FieldName()) return F;
  return nullptr;
}

// "Примечание «x», Цена «12»": the fields of the edit whose values differ from the row read.
String UnsavedValues(TDataSet* DataSet) {
  String List;
  for (TField* F : *DataSet->Fields()) {
    if (F->FieldKind() != fkData || SameValue(F->Value(), F->OldValue())) continue;
    TField* Shown = LookupShowing(DataSet, F);
    if (!Shown) Shown = F;
    List += (List.empty() ? u"" : u", ") + Shown->DisplayName() + u" «" + Shown->DisplayText() +
            u"»";
  }
  return List;
}

}  // namespace

void TDM::WireGoneRowRules() {
  for (TADOQuery* DataSet : {Color, Ord, OrdTop, OrdRec, OrdRec3, LKMRec}) {
    auto Rule = [this](TDataSet* D, EDatabaseError& E, TDataAction&) {
      if (!dynamic_cast<EADORowNotFound*>(&E)) return;
      E.SetMessage(GoneRowText(D));
      FGoneRow = D;
    };
    DataSet->SetOnPostError(Rule);
    DataSet->SetOnDeleteError(Rule);
  }
}

String TDM::GoneRecordName(TDataSet* DataSet) const {
  const String OfOrder = u" заказа № " + ReadText(Ord, u"NUM");
  if (DataSet == Ord) return u"заказ № " + ReadText(Ord, u"NUM");
  if (DataSet == OrdTop) return u"цвет " + ShownText(OrdTop, u"lvCOLOR_NM") + OfOrder;
  if (DataSet == OrdRec) return u"материал «" + ShownText(OrdRec, u"lvLKM_REC_NM") + u"»" + OfOrder;
  if (DataSet == OrdRec3)
    return u"дополнительный платёж «" + ReadText(OrdRec3, u"COMMENT") + u"»" + OfOrder;
  if (DataSet == Color) return u"цвет " + ReadText(Color, u"NM");
  return u"материал прайса «" + ReadText(LKMRec, u"NM") + u"»";
}

String TDM::GoneRowText(TDataSet* DataSet) const {
  String Text = u"Запись удалена из базы данных в другой копии программы: " +
                GoneRecordName(DataSet) + u".";
  if (IsDataSetEditing(DataSet)) {
    const String Unsaved = UnsavedValues(DataSet);
    if (!Unsaved.empty()) Text += u"\nНе сохранено: " + Unsaved + u".";
  }
  return Text + u"\nДанные обновлены.";
}

void TDM::DropGoneRow() {
  TDataSet* Gone = std::exchange(FGoneRow, nullptr);
  if (!Gone) return;
  if (Gone->Active() && IsDataSetEditing(Gone)) Gone->Cancel();
  RefreshAllData();
}
