// vqrEngineBandTreeTest.cpp - the band tree the engine builds before a run: groups with their
// footers, headers and footers of data bands, master/detail levels, the errors of bands that
// fit nowhere, and the objects vertical bands take over from horizontal ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassBands.h"
#include "report/core/vqrClassPages.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrClassViews.h"
#include "report/core/vqrDBSet.h"
#include "report/core/vqrEngine.h"
#include "report/core/vqrRes.h"

namespace {

// A band of the template: its class, name, top (a vertical band: its left), whether it reads
// the data, and for a vertical band its width.
struct TBandSpec {
  TvqrBand* (*Make)(TvqrComponent* Page);
  const char16_t* Name;
  Extended Top;
  bool Data = false;
  Extended Width = 0;
};

template <class T>
TBandSpec Of(const char16_t* Name, Extended Top, bool Data = false, Extended Width = 0) {
  return {[](TvqrComponent* Page) -> TvqrBand* { return new T(Page); }, Name, Top, Data, Width};
}

// A text object: the band it is placed on, its left and width.
struct TMemoSpec {
  const char16_t* Band;
  const char16_t* Name;
  Extended Left, Width;
};

// A report of one page over an empty table, built from specs and prepared.
class TTemplate {
public:
  TTemplate() {
    Owner = std::make_unique<TComponent>(nullptr);
    Table = new TArrayDataSet(Owner.get());
    Table->FieldDefs()->Add(u"N", ftInteger);
    Table->Open();
    Report = std::make_unique<TvqrReport>(nullptr);
    Report->EngineOptions()->SetDestroyForms(false);   // the tree stays to be read
    Adapter = new TvqrDBDataset(Report.get());
    Adapter->SetName(u"ds");
    Adapter->SetUserName(u"ds");
    Adapter->SetDataSet(Table);
    Report->DataSets()->Add(Adapter);
    Page = new TvqrReportPage(Report.get());
    Page->SetName(u"Page1");
    Page->SetPaperSize(9);
  }

  void Build(const std::vector<TBandSpec>& Bands, const std::vector<TMemoSpec>& Memos = {}) {
    for (const TBandSpec& S : Bands) {
      TvqrBand* B = S.Make(Page);
      B->SetName(S.Name);
      if (S.Width > 0) {
        B->SetVertical(true);
        B->SetBounds(S.Top, 0, S.Width, 600);
      } else {
        B->SetBounds(0, S.Top, 700, 20);
      }
      if (S.Data) vqrAs<TvqrDataBand>(B)->SetDataSet(Adapter);
    }
    for (const TMemoSpec& S : Memos) {
      auto* M = new TvqrMemoView(Report->FindObject(S.Band));
      M->SetName(S.Name);
      M->SetBounds(S.Left, 0, S.Width, 20);
    }
    Prepare();
  }
  void Prepare() { Report->PrepareReport(true); }
  // Frees the report; the owner-list and free-notification steps it took.
  std::uint64_t FreeSteps() {
    const std::uint64_t Before = TComponent::ListSteps();
    Report.reset();
    return TComponent::ListSteps() - Before;
  }

  // The tree as text: each direction's top-level bands with what hangs on them, the group
  // headers' runs, the errors, and for every band the objects it holds with their lefts
  // (a captured one with the band it came from).
  std::string Tree() {
    std::string Out;
    std::function<void(TvqrBand*)> Write = [&](TvqrBand* B) {
      Out += ToUtf8(B->Name());
      if (B->Header) Out += " h=" + ToUtf8(B->Header->Name());
      if (B->Footer) Out += " f=" + ToUtf8(B->Footer->Name());
      if (B->Group) Out += " g=" + ToUtf8(B->Group->Name());
      if (B->HasVBands) Out += " v";
      if (!B->SubBands().empty() && !vqrAs<TvqrGroupHeader>(B)) {
        Out += " (";
        for (TvqrComponent* C : B->SubBands()) {
          Write(vqrAs<TvqrBand>(C));
          Out += C == B->SubBands().back() ? "" : ", ";
        }
        Out += ")";
      }
    };
    for (auto* List : {&Page->SubBands(), &Page->VSubBands()}) {
      Out += "[";
      for (TvqrComponent* C : *List) {
        Write(vqrAs<TvqrBand>(C));
        Out += "; ";
      }
      Out += "] ";
    }
    for (TvqrComponent* C : Page->Objects()) {
      if (auto* B = vqrAs<TvqrBand>(C)) {
        Out += ToUtf8(B->Name());
        if (B->HasVBands) Out += " v";
        if (vqrAs<TvqrGroupHeader>(B)) {
          if (B->Footer) Out += " f=" + ToUtf8(B->Footer->Name());
          for (TvqrComponent* H : B->SubBands()) Out += " +" + ToUtf8(H->Name());
        }
        Out += ": ";
      }
      for (TvqrComponent* O : C->Objects()) {
        Out += ToUtf8(O->Name()) + "@" + ToUtf8(FloatToStr(O->Left()));
        if (O->OriginalBand()) Out += "<" + ToUtf8(O->OriginalBand()->Name());
        Out += " ";
      }
      Out += "; ";
    }
    for (int I = 0; I < Report->Errors()->Count(); ++I) Out += "| " + ToUtf8(Report->Errors()->Strings(I)) + " ";
    return Out;
  }

private:
  std::unique_ptr<TComponent> Owner;
  TArrayDataSet* Table = nullptr;
  std::unique_ptr<TvqrReport> Report;
  TvqrDBDataset* Adapter = nullptr;
  TvqrReportPage* Page = nullptr;
};

class BandTreeTest : public ::testing::Test {
protected:
  void SetUp() override {
    vqrModuleInitialize();
    vqrEngineModuleInitialize();
  }
  void TearDown() override { vqrModuleFinalize(); }
};

}  // namespace

TEST_F(BandTreeTest, GroupsHeadersFootersAndLevels) {
  struct TCase {
    const char* Name;
    std::vector<TBandSpec> Bands;
    const char* Tree;
  } const kCases[] = {
      {"nested groups, a header and footers",
       {Of<TvqrGroupHeader>(u"GH1", 10),
        Of<TvqrGroupHeader>(u"GH2", 20),
        Of<TvqrHeader>(u"Header1", 25),
        Of<TvqrMasterData>(u"MD1", 30, true),
        Of<TvqrFooter>(u"Footer1", 35),
        Of<TvqrGroupFooter>(u"GF2", 40),
        Of<TvqrGroupFooter>(u"GF1", 50)},
       "[MD1 h=Header1 f=Footer1 g=GH1; ] [] GH1 f=GF1 +GH1 +GH2: ; GH2 f=GF2: ; Header1: ; MD1: ; "
       "Footer1: ; GF2: ; GF1: ; "},
      {"details by level, a deeper band skipped, a second master",
       {Of<TvqrMasterData>(u"MD1", 10, true),
        Of<TvqrSubdetailData>(u"SD1", 20, true),
        Of<TvqrDetailData>(u"DD1", 30, true),
        Of<TvqrSubdetailData>(u"SD2", 40, true),
        Of<TvqrDataBand4>(u"D4", 50, true),
        Of<TvqrDetailData>(u"DD2", 60),
        Of<TvqrMasterData>(u"MD2", 70, true),
        Of<TvqrDataBand6>(u"D6", 80, true),
        Of<TvqrDetailData>(u"DD3", 90, true)},
       "[MD1 (DD1 (SD2 (D4))); MD2 (DD3); ] [] MD1: ; SD1: ; DD1: ; SD2: ; D4: ; DD2: ; MD2: ; D6: ; "
       "DD3: ; | Неправильно расположен бэнд: D6 | Неправильно расположен бэнд: SD1 "},
      {"bands that fit nowhere",
       {Of<TvqrFooter>(u"Footer1", 5),
        Of<TvqrDetailData>(u"DD1", 10, true),
        Of<TvqrGroupHeader>(u"GH1", 20),
        Of<TvqrGroupFooter>(u"GF1", 30),
        Of<TvqrGroupFooter>(u"GF2", 40),
        Of<TvqrMasterData>(u"MD1", 50, true),
        Of<TvqrHeader>(u"Header1", 60)},
       "[MD1 g=GH1; ] [] Footer1: ; DD1: ; GH1 f=GF1 +GH1: ; GF1: ; GF2: ; MD1: ; Header1: ; "
       "| Не подключенный header/footer Footer1 | Не подключенный header/footer Header1 "
       "| Неправильно расположен бэнд: DD1 | Нет заголовка группы GF2 "},
      {"two bands at one top in object order, a group without data",
       {Of<TvqrMasterData>(u"MD1", 10, true),
        Of<TvqrFooter>(u"Footer1", 20),
        Of<TvqrMasterData>(u"MD2", 10, true),
        Of<TvqrGroupHeader>(u"GH1", 5),
        Of<TvqrGroupHeader>(u"GH2", 5),
        Of<TvqrGroupHeader>(u"GH3", 95)},
       "[MD1 g=GH1; MD2 f=Footer1; ] [] MD1: ; Footer1: ; MD2: ; GH1 +GH1 +GH2: ; GH2: ; "
       "GH3 +GH3: ; | Нет дата-бэнда для группы GH3 "},
  };
  for (const TCase& C : kCases) {
    TTemplate T;
    T.Build(C.Bands);
    EXPECT_EQ(T.Tree(), C.Tree) << C.Name;
  }
}

// Each object of a horizontal band that lies within a vertical band's extent moves into the
// first such band in object order, its left made relative to it; an overlay keeps its objects.
TEST_F(BandTreeTest, VerticalBandsTakeTheObjectsWithinTheirExtent) {
  TTemplate T;
  T.Build({Of<TvqrMasterData>(u"MD1", 10, true), Of<TvqrOverlay>(u"Overlay1", 40),
           Of<TvqrPageHeader>(u"PH1", 0), Of<TvqrMasterData>(u"VD1", 100, true, 50),
           Of<TvqrMasterData>(u"VD2", 80, true, 100), Of<TvqrDetailData>(u"VD3", 300, true, 40)},
          {{u"MD1", u"M1", 0, 90}, {u"MD1", u"M2", 100, 50}, {u"MD1", u"M3", 120, 30},
           {u"MD1", u"M4", 85, 60}, {u"MD1", u"M5", 170, 20}, {u"MD1", u"M6", 300, 40.00005L},
           {u"Overlay1", u"O1", 100, 10}, {u"PH1", u"P1", 310, 10}});
  const std::string Built = T.Tree();
  EXPECT_EQ(Built,
            "[MD1 v; ] [VD2; VD1 (VD3); ] MD1 v: M1@0 M5@170 ; Overlay1: O1@100 ; PH1 v: ; "
            "VD1: M2@0<MD1 M3@20<MD1 ; VD2: M4@5<MD1 ; VD3: M6@0<MD1 P1@10<PH1 ; ");
  // A second run finds the objects where the first left them, and the bands they came from
  // still have vertical bands.
  T.Prepare();
  EXPECT_EQ(T.Tree(), Built);
}

// A prepared report whose vertical band took every third text object frees them out of the
// order they were made in; each freed object costs a few list steps, however many there are.
TEST_F(BandTreeTest, APreparedReportFreesInStepsInProportionToItsObjects) {
  constexpr int Bands = 3000;
  std::vector<String> Names;
  for (int B = 0; B < Bands; ++B) {
    Names.push_back(u"Band" + IntToStr(B));
    Names.push_back(u"Memo" + IntToStr(B));
  }
  std::vector<TBandSpec> BandSpecs{Of<TvqrMasterData>(u"Across", 600, false, 100)};
  std::vector<TMemoSpec> MemoSpecs;
  for (int B = 0; B < Bands; ++B) {
    const auto K = static_cast<std::size_t>(2 * B);
    BandSpecs.push_back(B % 2 ? Of<TvqrMasterData>(Names[K].c_str(), B * 20)
                              : Of<TvqrHeader>(Names[K].c_str(), B * 20));
    MemoSpecs.push_back({Names[K].c_str(), Names[K + 1].c_str(), B % 3 == 0 ? 620.0 : 10.0, 60});
  }
  TTemplate T;
  T.Build(BandSpecs, MemoSpecs);
  EXPECT_LE(T.FreeSteps(), std::uint64_t{4} * 2 * Bands);
}
