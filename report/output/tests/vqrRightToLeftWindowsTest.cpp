// vqrRightToLeftWindowsTest.cpp - the report engine's windows made while the application reads
// right to left show their controls mirrored: each control at the other side of its parent,
// left- and right-aligned ones exchanged; under left-to-right they stay as designed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysLocale.h"
#include "report/core/vqrInheritError.h"
#include "report/core/vqrPrinter.h"
#include "report/output/vqrExportPDF.h"
#include "report/output/vqrExportPDFDialogForm.h"
#include "report/output/vqrExportXLSDialog.h"
#include "report/output/vqrOutputModule.h"
#include "report/output/vqrPassw.h"
#include "report/output/vqrPrintDialog.h"
#include "report/output/vqrProgress.h"
#include "report/output/vqrSearchDialog.h"

namespace {

// Holds where one control sits and its parent's client width, so a mirrored window can be compared
// with the designed one entry by entry.
struct TPlace {
  std::string Path;  // class names from the form down, to tell a mismatch apart
  TAlign Align;
  int Left, Width, ParentClientWidth;
};

// Walks the tree depth-first, parent before children. Each path carries the child's index and
// class, so two runs of the same window produce lists that line up by index.
void Collect(TWinControl* Parent, const std::string& Path, std::vector<TPlace>& Out) {
  for (int I = 0; I < Parent->ControlCount(); ++I) {
    TControl* C = Parent->Controls(I);
    const std::string Here = Path + "/" + std::to_string(I) + ":" + StringToUtf8(C->ClassName());
    // The parent's client width is recorded for each control because the mirroring check measures
    // from the parent's far edge.
    Out.push_back({Here, C->Align(), C->Left(), C->Width(), Parent->ClientWidth()});
    if (auto* W = dynamic_cast<TWinControl*>(C)) Collect(W, Here, Out);
  }
}

// While this object lives, a Middle East locale is forced and the application has the given mode;
// the destructor restores left-to-right and clears the locale override.
struct TApplicationMode {
  explicit TApplicationMode(TBiDiMode Mode) {
    SetMiddleEastLocaleForTests(true);
    Application->SetBiDiMode(Mode);
  }
  ~TApplicationMode() {
    Application->SetBiDiMode(bdLeftToRight);
    SetMiddleEastLocaleForTests(std::nullopt);
  }
};

using TMakeWindow = std::function<std::unique_ptr<TCustomForm>()>;

// The window is made inside the scope, so it takes the mode when it is created. Form is destroyed
// before Scope, so it goes while the mode still holds.
std::vector<TPlace> PlacesUnder(TBiDiMode Mode, const TMakeWindow& Make) {
  TApplicationMode Scope(Mode);
  std::unique_ptr<TCustomForm> Form = Make();
  std::vector<TPlace> Places;
  Collect(Form.get(), StringToUtf8(Form->ClassName()), Places);
  return Places;
}

// Only left and right swap; every other alignment stays as it is.
TAlign Mirrored(TAlign A) { return A == alLeft ? alRight : A == alRight ? alLeft : A; }

struct WindowsFixture : ::testing::Test {
  TFormatSettingsScope Russian{TFormatSettings::Russian()};
  void SetUp() override {
    InitControls();
    vqrOutputModuleInitialize();
    PrinterList()->SetPrintersForTests({});
  }
  void TearDown() override { vqrOutputModuleFinalize(); }
};

TEST_F(WindowsFixture, WindowsMadeRightToLeftMirrorTheirControls) {
  // The PDF dialog's case captures Filter by reference, so Filter must outlive every call of that
  // case.
  TvqrPDFExport Filter(nullptr);
  struct Case {
    const char* Name;
    TBiDiMode Mirroring;  // the application's mode the window mirrors under
    TMakeWindow Make;
  } Cases[] = {
      {"print", bdRightToLeft, [] { return std::make_unique<TvqrPrintDialog>(nullptr); }},
      {"progress", bdRightToLeft, [] { return std::make_unique<TvqrProgress>(nullptr); }},
      {"search", bdRightToLeft, [] { return std::make_unique<TvqrSearchDialog>(nullptr); }},
      {"password", bdRightToLeft, [] { return std::make_unique<TvqrPasswordForm>(nullptr); }},
      {"inherit", bdRightToLeft, [] { return std::make_unique<TvqrInheritErrorForm>(nullptr); }},
      {"pdf", bdRightToLeft, [&] { return std::make_unique<TvqrPDFExportDialog>(&Filter); }},
      // the spreadsheet dialog mirrors for right-to-left reading, aligned or not
      {"xls", bdRightToLeftReadingOnly, [] { return std::make_unique<TvqrXLSExportDialog>(nullptr); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::vector<TPlace> Designed = PlacesUnder(bdLeftToRight, C.Make);
    const std::vector<TPlace> Flipped = PlacesUnder(C.Mirroring, C.Make);
    // More than two controls are needed for the comparison to mean anything.
    ASSERT_GT(Designed.size(), 2u);
    ASSERT_EQ(Designed.size(), Flipped.size());
    int Moved = 0;
    for (size_t I = 0; I < Designed.size(); ++I) {
      const TPlace& D = Designed[I];
      const TPlace& F = Flipped[I];
      // Equal paths mean the two trees have the same shape up to this entry.
      ASSERT_EQ(D.Path, F.Path);
      EXPECT_EQ(F.Align, Mirrored(D.Align)) << D.Path;
      // Aligned controls are placed by alignment, so the left edge is checked only for controls
      // with alNone.
      if (D.Align != alNone) continue;
      // For example, in a 400-pixel parent a control designed at left 10 with width 100 must sit
      // at left 290.
      EXPECT_EQ(F.Left, F.ParentClientWidth - D.Left - D.Width) << D.Path;
      Moved += F.Left != D.Left;
    }
    // At least one control has to move, since a control centred in its parent keeps the same left
    // edge.
    EXPECT_GT(Moved, 0);
  }
  // Reading right to left without mirrored alignment leaves the aligned windows as designed.
  const TMakeWindow Print = [] { return std::make_unique<TvqrPrintDialog>(nullptr); };
  const std::vector<TPlace> Designed = PlacesUnder(bdLeftToRight, Print);
  // With reading order only, every control keeps its designed left edge.
  const std::vector<TPlace> ReadingOnly = PlacesUnder(bdRightToLeftReadingOnly, Print);
  ASSERT_EQ(Designed.size(), ReadingOnly.size());
  for (size_t I = 0; I < Designed.size(); ++I) EXPECT_EQ(ReadingOnly[I].Left, Designed[I].Left);
}

}  // namespace
