// DBGridZkDataLinkTest.cpp - the grid's answers to its data link: a field asking for the focus
// selects its column and opens the editor; deactivating the dataset closes the editor.
#include <gtest/gtest.h>

#include "gridlib/grid/tests/DBGridZkTestForm.h"

namespace {

TEST(DBGridZkDataLink, FocusControlSelectsTheFieldsColumnAndShowsTheEditor) {
  TDBGridOnForm F(3);
  TDBGridZk* G = F.Grid;
  TField* Qty = F.Set->FieldByName(u"QTY");
  Qty->FocusControl();
  EXPECT_EQ(G->SelectedField(), Qty);
  ASSERT_NE(G->InplaceEditor(), nullptr);
  EXPECT_TRUE(G->InplaceEditor()->Focused()) << "the grid took the focus and gave it its editor";
  EXPECT_TRUE(G->InplaceEditor()->Visible());
  EXPECT_EQ(G->InplaceEditor()->Text(), Qty->Text());
  F.Set->Close();
  EXPECT_FALSE(G->InplaceEditor()->Visible()) << "an inactive link hides the editor";
}

}  // namespace
