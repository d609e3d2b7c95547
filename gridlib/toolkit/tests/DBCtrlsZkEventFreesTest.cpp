// DBCtrlsZkEventFreesTest.cpp - a data-aware edit's OnChange raised by its data link (the dataset
// going into edit mode, or the field changed through it) that frees the edit, its form or both:
// what it frees stays until the dataset's notice is done, then goes before the statement that
// raised it returns. The dataset is the form's or lives apart. Run under the sanitizer build, a
// free carried out too soon is a use after free.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gridlib/toolkit/tests/DBCtrlsZkTestFixture.h"
#include "platform/rtl/Handles.h"

namespace {

class DataLinkEventFrees : public EditorTest {};

bool AliveNow(TObjectHandle H) { return DefaultHandleRegistry().Find(H) != nullptr; }

}  // namespace

TEST_F(DataLinkEventFrees, AFieldChangedThroughItsDataSetFreesTheEditOrItsForm) {
  enum TFree { Edit, TheForm };
  const std::vector<std::vector<TFree>> kFrees = {{Edit}, {TheForm}, {Edit, TheForm}, {TheForm, Edit}};
  // The edit's OnChange comes from Edit (an edit with no window yet takes the record's text
  // again as the dataset goes into dsEdit; a shown one keeps the same text without a change)
  // or from the field's write.
  for (const bool ByEdit : {true, false})
    for (const bool DataOnForm : {true, false})
      for (const bool Shown : {false, true})
        for (const auto& Frees : kFrees) {
          if (ByEdit && Shown) continue;
          const bool FormFreed = std::find(Frees.begin(), Frees.end(), TheForm) != Frees.end();
          SCOPED_TRACE(std::string(ByEdit ? "Edit, " : "a field's write, ") +
                       (DataOnForm ? "the form's dataset" : "a dataset apart") +
                       (Shown ? ", shown" : ", not shown") + ", frees " + std::to_string(Frees.size()));
          // A form of its own, the fixture's stays for the next case.
          auto* F = new TForm(Application);
          auto* Rows = new TArrayDataSet(DataOnForm ? static_cast<TComponent*>(F) : nullptr);
          Rows->FieldDefs()->Add(u"NAME", ftWideString, 20);
          Rows->AddRow({Variant(u"Охра")});
          auto* Src = new TDataSource(DataOnForm ? static_cast<TComponent*>(F) : nullptr);
          Src->SetDataSet(Rows);
          auto* E = new TDBEditZk(F);
          E->SetParent(F);
          E->SetDataSource(Src);
          E->SetDataField(u"NAME");
          if (Shown) F->Show();
          Rows->Open();
          const TObjectHandle EditH = DefaultHandleRegistry().Register(E, "TObject");
          const TObjectHandle FormH = DefaultHandleRegistry().Register(F, "TObject");
          int Ran = 0;
          bool AliveInHandler = true;
          if (!ByEdit) Rows->Edit();
          E->SetOnChange([&](TObject*) {
            if (Ran++) return;
            for (const TFree What : Frees) {
              const TObjectHandle H = What == Edit ? EditH : FormH;
              if (AliveNow(H)) delete static_cast<TComponent*>(DefaultHandleRegistry().Find(H));
              AliveInHandler = AliveInHandler && AliveNow(EditH) && AliveNow(FormH);
            }
          });
          // Either statement may free the dataset with the form: nothing is done with it after.
          if (ByEdit)
            Rows->Edit();
          else
            Rows->FieldByName(u"NAME")->SetAsString(u"Умбра");
          EXPECT_EQ(Ran, 1);
          EXPECT_TRUE(AliveInHandler) << "freed while its event ran";
          EXPECT_FALSE(AliveNow(EditH)) << "the edit stayed";
          EXPECT_EQ(AliveNow(FormH), !FormFreed);
          if (!DataOnForm) {
            // The dataset goes on without the edit.
            Rows->Post();
            EXPECT_EQ(Rows->FieldByName(u"NAME")->AsString(), ByEdit ? u"Охра" : u"Умбра");
            delete Src;
            delete Rows;
          }
          if (!FormFreed) delete F;
          Application->ProcessMessages();
        }
}
