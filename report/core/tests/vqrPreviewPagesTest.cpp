// vqrPreviewPagesTest.cpp - the prepared-page store: aliases, page and object items, keep-block
// cut and paste, outline, anchors, logical page numbers, rebuilding and the .vt3 file.
#include "report/core/vqrPreviewPages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <random>
#include <vector>

#include "platform/classes/Streams.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrUtils.h"

namespace {

std::string StreamText(TMemoryStream& S) {
  return std::string(static_cast<const char*>(S.Memory()), static_cast<size_t>(S.Size()));
}

// A page with a page header (three texts) and a master data band (one text).
struct TemplateFixture {
  TemplateFixture() {
    vqrModuleInitialize();
    Page = std::make_unique<TvqrReportPage>(nullptr);
    Page->SetName(u"Page1");
    Header = new TvqrPageHeader(Page.get());
    Header->SetName(u"PageHeader1");
    Header->SetBounds(0, 0, 700, 40);
    for (int I = 1; I <= 3; ++I) {
      auto* M = new TvqrMemoView(Header);
      M->SetName(u"Memo" + IntToStr(I));
      M->SetBounds(100 * (I - 1), 0, 100, 20);
      M->SetText(u"Title " + IntToStr(I));
    }
    Data = new TvqrMasterData(Page.get());
    Data->SetName(u"MasterData1");
    Data->SetBounds(0, 60, 700, 20);
    Cell = new TvqrMemoView(Data);
    Cell->SetName(u"Memo4");
    Cell->SetBounds(0, 0, 200, 20);
  }
  ~TemplateFixture() {
    Page.reset();
    vqrModuleFinalize();
  }

  // Prints the header, then the data band at Y with the text Value.
  void PrintRow(TvqrPreviewPages& Store, Extended Y, const String& Value) {
    Data->SetTop(Y);
    Cell->SetText(Value);
    Store.AddObject(Data);
  }

  std::unique_ptr<TvqrReportPage> Page;
  TvqrPageHeader* Header;
  TvqrMasterData* Data;
  TvqrMemoView* Cell;
};

class PreviewPagesTest : public ::testing::Test {
protected:
  void SetUp() override {
    Store.AddSourcePage(T.Page.get());
    Store.AddPageAction = apAdd;
    Store.CurPage = -1;
  }
  TFormatSettingsScope Russian{TFormatSettings::Russian()};
  TemplateFixture T;
  TvqrPreviewPages Store{nullptr};
};

TEST_F(PreviewPagesTest, SourcePageCopiesGetAliases) {
  const TvqrDictionary& D = *Store.Dictionary();
  EXPECT_EQ(D.GetSourceName(u"b1"), u"Page0.PageHeader1");
  EXPECT_EQ(D.GetSourceName(u"m1"), u"Page0.Memo1");
  EXPECT_EQ(D.GetSourceName(u"m3"), u"Page0.Memo3");
  EXPECT_EQ(D.GetSourceName(u"b2"), u"Page0.MasterData1");
  EXPECT_EQ(D.GetSourceName(u"m4"), u"Page0.Memo4");
  EXPECT_EQ(T.Cell->AliasName(), u"m4");
  ASSERT_NE(T.Cell->OriginalComponent(), nullptr);
  EXPECT_EQ(T.Cell->OriginalComponent()->OriginalComponent(), T.Cell);
}

TEST_F(PreviewPagesTest, UniqueNamesHalveThenCountUp) {
  TvqrDictionary D;
  EXPECT_EQ(D.CreateUniqueName(u"m"), u"m1");
  for (int I = 1; I <= 100; ++I) D.Add(u"m" + IntToStr(I), u"", nullptr);
  EXPECT_EQ(D.CreateUniqueName(u"m"), u"m101");
}

// Counting up from where the last count ended gives the names counting from the start gives,
// also with aliases of the base added by name in between, in another case and near 10000.
TEST_F(PreviewPagesTest, UniqueNamesAreTheSameWithoutShortcuts) {
  const auto Names = [](bool Fast) {
    vqrSetFastPaths(Fast);
    TvqrDictionary D;
    std::vector<String> Out;
    for (int I = 1; I <= 600; ++I) {
      if (I % 97 == 0) D.Add(u"M" + IntToStr(I + 5), u"", nullptr);
      if (I == 301) D.Add(u"m" + IntToStr(2 * I), u"", nullptr);
      Out.push_back(D.AddUnique(u"m", u"", nullptr));
    }
    for (int I = 620; I <= 9995; ++I) D.Add(u"m" + IntToStr(I), u"", nullptr);
    for (int I = 1; I <= 40; ++I) {
      if (I == 20) D.Add(u"m10010", u"", nullptr);
      Out.push_back(D.AddUnique(u"m", u"", nullptr));
    }
    vqrSetFastPaths(true);
    return Out;
  };
  const std::vector<String> Fast = Names(true);
  EXPECT_EQ(Fast, Names(false));
  EXPECT_EQ(Fast[599], u"m607");
  EXPECT_EQ(Fast.back(), u"m10035");   // 608..619 stay free: counting starts at 5000
}

TEST_F(PreviewPagesTest, PagesHoldTheDifferencesOfPrintedObjects) {
  Store.AddPage(T.Page.get());
  Store.AddObject(T.Header);
  T.PrintRow(Store, 40, u"first");
  T.PrintRow(Store, 60, u"second");
  EXPECT_EQ(Store.Count(), 1);
  EXPECT_EQ(Store.GetCurPosition(), 3);
  TvqrXMLItem* PageItem = Store.PagesItem()->Items(0);
  EXPECT_EQ(PageItem->Name(), u"page0");
  TvqrXMLItem* Row = PageItem->Items(2);
  EXPECT_EQ(Row->Name(), u"b2");
  EXPECT_EQ(Row->Prop(u"t"), u"60");
  ASSERT_EQ(Row->Count(), 1);
  EXPECT_EQ(Row->Items(0)->Name(), u"m4");
  EXPECT_EQ(Row->Items(0)->Prop(u"u"), u"second");

  EXPECT_TRUE(Store.BandExists(T.Data));
  EXPECT_DOUBLE_EQ(static_cast<double>(Store.GetLastY(0)), 80.0);

  // An invisible band leaves no item.
  T.Data->SetVisible(false);
  Store.AddObject(T.Data);
  EXPECT_EQ(Store.GetCurPosition(), 3);
}

TEST_F(PreviewPagesTest, RebuiltPageEqualsThePrintedObjects) {
  Store.AddPage(T.Page.get());
  Store.AddObject(T.Header);
  T.PrintRow(Store, 40, u"value \"1\" & <2>");
  TvqrReportPage* Page = Store.Page(0);
  ASSERT_NE(Page, nullptr);
  ASSERT_EQ(Page->Objects().size(), 2u);
  auto* Band = dynamic_cast<TvqrMasterData*>(Page->Objects()[1]);
  ASSERT_NE(Band, nullptr);
  EXPECT_EQ(Band->Name(), u"MasterData1");
  EXPECT_DOUBLE_EQ(static_cast<double>(Band->Top()), 40.0);
  ASSERT_EQ(Band->Objects().size(), 1u);
  auto* Memo = dynamic_cast<TvqrMemoView*>(Band->Objects()[0]);
  ASSERT_NE(Memo, nullptr);
  EXPECT_EQ(Memo->Text(), u"value \"1\" & <2>");
  EXPECT_DOUBLE_EQ(static_cast<double>(Memo->Width()), 200.0);
  auto* Title = dynamic_cast<TvqrMemoView*>(Page->Objects()[0]->Objects()[2]);
  ASSERT_NE(Title, nullptr);
  EXPECT_EQ(Title->Text(), u"Title 3");
  EXPECT_DOUBLE_EQ(static_cast<double>(Title->Left()), 200.0);
  // The same page again comes from the cache.
  EXPECT_EQ(Store.Page(0), Page);
  EXPECT_EQ(Store.PageSize(0).X, static_cast<int>(Round(T.Page->Width())));
}

// The fonts of a rebuilt page's objects, depth first.
std::vector<String> Fonts(TvqrComponent* Parent) {
  std::vector<String> Lines;
  for (TvqrComponent* C : Parent->Objects()) {
    const TFont* F = C->Font();
    Lines.push_back(C->Name() + u" " + F->Name() + u" " + IntToStr(F->Size()) + u" " +
                    IntToStr(static_cast<int>(F->Color())) + (C->ParentFont() ? u" parent" : u""));
    for (const String& Child : Fonts(C)) Lines.push_back(Child);
  }
  return Lines;
}

// Objects following their parent's font and objects with fonts of their own are rebuilt the
// same with the shortcuts on and off.
TEST_F(PreviewPagesTest, RebuiltFontsAreTheSameWithoutShortcuts) {
  T.Data->Font()->SetName(u"DejaVu Serif");
  T.Data->Font()->SetSize(14);
  T.Cell->SetParentFont(true);
  auto* Own = dynamic_cast<TvqrMemoView*>(T.Header->Objects()[1]);
  Own->Font()->SetColor(255);
  Store.AddPage(T.Page.get());
  Store.AddObject(T.Header);
  T.PrintRow(Store, 40, u"a");
  T.PrintRow(Store, 60, u"b");
  std::vector<std::vector<String>> Seen;
  for (bool Fast : {true, false}) {
    vqrSetFastPaths(Fast);
    Store.ClearPageCache();
    Seen.push_back(Fonts(Store.Page(0)));
  }
  vqrSetFastPaths(true);
  EXPECT_EQ(Seen[0], Seen[1]);
  ASSERT_EQ(Seen[0].size(), 8u);
  EXPECT_EQ(Seen[0][2], u"Memo2 Arial 10 255");
  EXPECT_EQ(Seen[0][5], u"Memo4 DejaVu Serif 14 0 parent");
  EXPECT_EQ(Seen[0][7], u"Memo4 DejaVu Serif 14 0 parent");
}

// Every object of a rebuilt page, depth first: class, name, bounds and text.
std::vector<String> Describe(TvqrComponent* Parent) {
  std::vector<String> Lines;
  for (TvqrComponent* C : Parent->Objects()) {
    String Line = C->ClassName() + u" " + C->Name() + u" " + FloatToStr(C->Left()) + u"," +
                  FloatToStr(C->Top()) + u" " + FloatToStr(C->Width()) + u"x" +
                  FloatToStr(C->Height());
    if (auto* M = dynamic_cast<TvqrMemoView*>(C)) Line += u" " + M->Text();
    Lines.push_back(Line);
    for (const String& Child : Describe(C)) Lines.push_back(u"  " + Child);
  }
  return Lines;
}

// A printed page repeats a band's objects under one name; writing the page back as a full
// element (the preview's page settings, a click that changes an object, appending another
// report) must rebuild every one of them, not one per name.
TEST_F(PreviewPagesTest, AModifiedPageKeepsEveryObject) {
  Store.AddPage(T.Page.get());
  Store.AddObject(T.Header);
  T.PrintRow(Store, 40, u"first");
  T.PrintRow(Store, 60, u"second");
  T.PrintRow(Store, 80, u"third");
  const std::vector<String> Before = Describe(Store.Page(0));
  ASSERT_EQ(Before.size(), 10u);

  Store.ModifyPage(0, Store.Page(0));
  EXPECT_EQ(Store.PagesItem()->Items(0)->Name(), u"TvqrReportPage");
  EXPECT_EQ(Describe(Store.Page(0)), Before);
}

TEST_F(PreviewPagesTest, KeepBlocksAreCutAndPastedWithAnOffset) {
  Store.AddPage(T.Page.get());
  T.PrintRow(Store, 40, u"a");
  T.PrintRow(Store, 60, u"b");
  Store.CutObjects(0);
  EXPECT_EQ(Store.GetCurPosition(), 0);
  Store.AddPage(T.Page.get());
  Store.PasteObjects(0, 10);
  ASSERT_EQ(Store.GetCurPosition(), 2);
  TvqrXMLItem* PageItem = Store.PagesItem()->Items(1);
  EXPECT_EQ(PageItem->Items(0)->Prop(u"t"), u"10");
  EXPECT_EQ(PageItem->Items(1)->Prop(u"t"), u"30");
  EXPECT_EQ(Store.XMLDocument()->Root()->Find(u"cutted"), -1);
}

TEST_F(PreviewPagesTest, LogicalPageNumbersAnchorsAndOutline) {
  Store.BeginPass();
  for (int I = 0; I < 3; ++I) Store.AddPage(T.Page.get());
  Store.CurPage = 1;
  EXPECT_EQ(Store.GetLogicalPageNo(), 2);
  EXPECT_EQ(Store.GetLogicalTotalPages(), 0);  // the group has not ended
  Store.CurPage = 2;
  Store.ResetLogicalPageNumber();
  Store.CurPage = 0;
  EXPECT_EQ(Store.GetLogicalTotalPages(), 3);

  Store.AddAnchor(u"Intro");
  Store.CurPage = 1;
  Store.AddAnchor(u"Details");
  EXPECT_EQ(Store.GetAnchorPage(u"details"), 2);
  EXPECT_EQ(Store.GetAnchorPage(u"missing"), 1);
  Store.ShiftAnchors(0, 25);
  EXPECT_EQ(Store.GetAnchorPage(u"Details"), 3);
  EXPECT_EQ(Store.FindAnchor(u"Details")->Prop(u"top"), u"25");

  TvqrCustomOutline* O = Store.Outline();
  O->LevelRoot();
  O->AddItem(u"Group 1", 10);
  O->AddItem(u"Row", 20);
  O->LevelUp();
  O->LevelUp();
  O->AddItem(u"Group 2", 30);
  O->LevelRoot();
  EXPECT_EQ(O->Count(), 2);
  String Text;
  int Page = -1, Top = -1;
  O->GetItem(1, Text, Page, Top);
  EXPECT_EQ(Text, u"Group 2");
  EXPECT_EQ(Page, 1);
  EXPECT_EQ(Top, 30);
}

TEST_F(PreviewPagesTest, FileRoundTripGivesTheSameText) {
  Store.AddPage(T.Page.get());
  Store.AddObject(T.Header);
  T.PrintRow(Store, 40, u"строка 1");
  Store.AddPage(T.Page.get());
  T.PrintRow(Store, 0, u"[TotalPages#]");
  Store.AddAnchor(u"end");
  Store.Outline()->LevelRoot();
  Store.Outline()->AddItem(u"Раздел", 5);
  Store.PictureCache()->AddBytes("\x89PNG");
  TMemoryStream First;
  Store.SaveToStream(&First);

  TvqrPreviewPages Loaded(nullptr);
  First.SetPosition(0);
  Loaded.LoadFromStream(&First);
  EXPECT_EQ(Loaded.Count(), 2);
  EXPECT_EQ(Loaded.SourcePages().size(), 1u);
  EXPECT_EQ(Loaded.PictureCache()->PictureBytes(1), "\x89PNG");
  TMemoryStream Second;
  Loaded.SaveToStream(&Second);
  EXPECT_EQ(StreamText(First), StreamText(Second));

  // The loaded store rebuilds the pages without the templates.
  T.Page.reset();
  TvqrReportPage* Page = Loaded.Page(1);
  ASSERT_NE(Page, nullptr);
  auto* Memo = dynamic_cast<TvqrMemoView*>(Page->Objects()[0]->Objects()[0]);
  ASSERT_NE(Memo, nullptr);
  EXPECT_EQ(Memo->Text(), u"[TotalPages#]");
}

// A font's height or size in a prepared-report file is held within what the drawing takes,
// as its positions and sizes are.
TEST_F(PreviewPagesTest, HugeFontSizesInAFileAreHeld) {
  Store.AddPage(T.Page.get());
  T.Cell->Font()->SetSize(15);
  T.PrintRow(Store, 40, u"x");
  TMemoryStream Saved;
  Store.SaveToStream(&Saved);
  const std::string Text = StreamText(Saved);
  const int Max = static_cast<int>(kMaxDrawingValue);
  // On the printed object, and on its source object, which the printed ones are built from.
  const std::pair<std::string, std::string> kCases[] = {
      {"Font.Size=\"15\"", "Font.Height=\"-2147483648\""},
      {"Font.Size=\"15\"", "Font.Size=\"2147483647\""},
      {"Name=\"Memo4\"", "Name=\"Memo4\" Font.Height=\"-2147483648\""},
  };
  for (const auto& [Written, Pair] : kCases) {
    std::string Bad = Text;
    const size_t At = Bad.find(Written);
    ASSERT_NE(At, std::string::npos) << Text;
    Bad.replace(At, Written.size(), Pair);
    if (Written[0] == 'N') Bad.replace(Bad.find("Font.Size=\"15\" "), 15, "");
    TMemoryStream S;
    S.WriteBuffer(Bad.data(), static_cast<Int64>(Bad.size()));
    S.SetPosition(0);
    TvqrPreviewPages Loaded(nullptr);
    Loaded.LoadFromStream(&S);
    TvqrReportPage* Page = Loaded.Page(0);
    ASSERT_NE(Page, nullptr) << Pair;
    auto* Memo = dynamic_cast<TvqrMemoView*>(Page->Objects()[0]->Objects()[0]);
    ASSERT_NE(Memo, nullptr) << Pair;
    EXPECT_GE(Memo->Font()->Height(), -Max) << Pair;
    EXPECT_LT(Memo->Font()->Height(), -Max + 2) << Pair;
  }
}

// Outline items and anchors in a file give their places held: the top within the drawing's
// range, the page where the preview and the anchor lookup may add to it.
TEST_F(PreviewPagesTest, HugePlacesOfOutlineAndAnchorsInAFileAreHeld) {
  Store.AddPage(T.Page.get());
  Store.AddAnchor(u"end");
  Store.Outline()->LevelRoot();
  Store.Outline()->AddItem(u"Part", 5);
  TMemoryStream Saved;
  Store.SaveToStream(&Saved);
  std::string Text = StreamText(Saved);
  for (const std::string& Place : {std::string("page=\"0\" top=\"0\""), std::string("page=\"0\" top=\"5\"")}) {
    const size_t At = Text.find(Place);
    ASSERT_NE(At, std::string::npos) << Text;
    Text.replace(At, Place.size(), "page=\"2147483647\" top=\"-2147483648\"");
  }
  TMemoryStream S;
  S.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
  S.SetPosition(0);
  TvqrPreviewPages Loaded(nullptr);
  Loaded.LoadFromStream(&S);
  const int MaxPage = INT_MAX / 2;
  EXPECT_EQ(Loaded.GetAnchorPage(u"end"), MaxPage + 1);
  String Name;
  int Page = 0, Top = 0;
  Loaded.Outline()->LevelRoot();
  Loaded.Outline()->GetItem(0, Name, Page, Top);
  EXPECT_EQ(Name, u"Part");
  EXPECT_EQ(Page, MaxPage);
  EXPECT_EQ(Top, -static_cast<int>(kMaxDrawingValue));
}

TEST_F(PreviewPagesTest, BadFilesRaiseAndLeaveNoDanglingEntries) {
  Store.AddPage(T.Page.get());
  T.PrintRow(Store, 40, u"x");
  TMemoryStream Good;
  Store.SaveToStream(&Good);
  const std::string Text = StreamText(Good);
  auto Replace = [&](const std::string& From, const std::string& To) {
    std::string S = Text;
    size_t At = S.find(From);
    EXPECT_NE(At, std::string::npos) << From;
    if (At != std::string::npos) S.replace(At, From.size(), To);
    return S;
  };
  struct Case {
    const char* Name;
    std::string Data;
    bool RaisesOnLoad;
  } Cases[] = {
      {"truncated", Text.substr(0, Text.size() / 2), false},
      {"not xml", "hello", true},
      {"missing object", Replace("Page0.Memo4", "Page0.Nothing"), true},
      {"missing page", Replace("Page0.Memo4", "Page7.Memo4"), true},
      {"bad page number", Replace("Page0.Memo4", "PageX.Memo4"), true},
      {"page without source", Replace("<page0>", "<page5>"), true},
      {"unknown class", Replace("<m4 ", "<TNoSuchClass "), true},
      {"bad hex", Replace("</preparedreport>", "<picturecache><item stream=\"ZZ\"/></picturecache></preparedreport>"), false},
  };
  for (const Case& C : Cases) {
    TvqrPreviewPages Loaded(nullptr);
    TMemoryStream S;
    S.WriteBuffer(C.Data.data(), static_cast<Int64>(C.Data.size()));
    S.SetPosition(0);
    bool Raised = false;
    try {
      Loaded.LoadFromStream(&S);
      for (int I = 0; I < Loaded.Count(); ++I) {
        Loaded.Page(I);
        Loaded.PageSize(I);
      }
    } catch (const Exception&) {
      Raised = true;
    }
    if (C.RaisesOnLoad) {
      EXPECT_TRUE(Raised) << C.Name;
    }
    for (const auto& [Alias, Index] : Loaded.Dictionary()->Names()) {
      EXPECT_NE(Loaded.Dictionary()->SourceNames()[static_cast<size_t>(Index)].Obj, nullptr) << C.Name;
    }
  }
}

// A file that cannot be read whole, wherever it was cut or however it fails to hold together,
// raises and leaves the store as it was: its pages, source pages, dictionary and pictures.
TEST_F(PreviewPagesTest, ADamagedFileLeavesTheStoreAsItWas) {
  Store.AddPage(T.Page.get());
  T.PrintRow(Store, 40, u"из файла");
  Store.AddPage(T.Page.get());
  T.PrintRow(Store, 0, u"вторая");
  Store.PictureCache()->AddBytes("\x89PNG");
  TMemoryStream Good;
  Store.SaveToStream(&Good);
  const std::string Text = StreamText(Good);
  const size_t End = Text.rfind('>');
  std::vector<std::pair<std::string, std::string>> Cases;
  for (size_t Cut : {size_t(0), size_t(1), size_t(30), Text.find("<sourcepages"), Text.find("<dictionary"),
                     Text.find("<previewpages") + 20, Text.find("<picturecache") + 30, End - 10, End})
    Cases.push_back({"cut at " + std::to_string(Cut), Text.substr(0, Cut)});
  for (size_t Cut = 7; Cut < End; Cut += End / 13) Cases.push_back({"cut at " + std::to_string(Cut), Text.substr(0, Cut)});
  std::string NoSource = Text;
  NoSource.replace(NoSource.find("<page0>"), 7, "<page5>");
  Cases.push_back({"a page without its source page", NoSource});
  std::string BadNumber = Text;
  BadNumber.replace(BadNumber.find("<page0>"), 7, "<pageX>");
  Cases.push_back({"a page numbered in letters", BadNumber});

  TvqrPreviewPages Shown(nullptr);
  TemplateFixture Other;
  Other.Cell->SetText(u"показано");
  Shown.AddSourcePage(Other.Page.get());
  Shown.AddPageAction = apAdd;
  Shown.CurPage = -1;
  Shown.AddPage(Other.Page.get());
  Shown.AddObject(Other.Data);
  TMemoryStream Before;
  Shown.SaveToStream(&Before);
  for (const auto& [Name, Data] : Cases) {
    TMemoryStream S;
    S.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
    S.SetPosition(0);
    EXPECT_THROW(Shown.LoadFromStream(&S), Exception) << Name;
    EXPECT_EQ(Shown.Count(), 1) << Name;
    ASSERT_NE(Shown.Page(0), nullptr) << Name;
    TMemoryStream After;
    Shown.SaveToStream(&After);
    EXPECT_EQ(StreamText(After), StreamText(Before)) << Name;
  }
  // The whole file is taken.
  Good.SetPosition(0);
  Shown.LoadFromStream(&Good);
  EXPECT_EQ(Shown.Count(), 2);
  EXPECT_EQ(Shown.PictureCache()->PictureBytes(1), "\x89PNG");
}

// A file read whole sets the report properties it carries, whatever the report held before:
// the outline shown or hidden, its width, the name and the dot-matrix flag.
TEST_F(PreviewPagesTest, AFileReadSetsTheReportPropertiesItCarries) {
  const struct {
    bool Outline;
    int Width;
    const char16_t* Name;
    bool DotMatrix;
  } Cases[] = {{true, 210, u"Заказ 7", true}, {false, 90, u"", false}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Outline);
    TvqrReport Saved(nullptr), Shown(nullptr);
    Saved.PreviewOptions()->SetOutlineVisible(C.Outline);
    Saved.PreviewOptions()->SetOutlineWidth(C.Width);
    Saved.ReportOptions()->SetName(C.Name);
    Saved.SetDotMatrixReport(C.DotMatrix);
    Shown.PreviewOptions()->SetOutlineVisible(!C.Outline);
    Shown.PreviewOptions()->SetOutlineWidth(150);
    Shown.ReportOptions()->SetName(u"Прайс");
    Shown.SetDotMatrixReport(!C.DotMatrix);
    TvqrPreviewPages From(&Saved), Into(&Shown);
    From.AddSourcePage(T.Page.get());
    From.AddPageAction = apAdd;
    From.CurPage = -1;
    From.AddPage(T.Page.get());
    T.PrintRow(From, 40, u"x");
    TMemoryStream File;
    From.SaveToStream(&File);
    File.SetPosition(0);
    Into.LoadFromStream(&File);
    EXPECT_EQ(Shown.PreviewOptions()->OutlineVisible(), C.Outline);
    EXPECT_EQ(Shown.PreviewOptions()->OutlineWidth(), C.Width);
    EXPECT_EQ(Shown.ReportOptions()->Name(), String(C.Name));
    EXPECT_EQ(Shown.DotMatrixReport(), C.DotMatrix);
  }
}

// A page whose objects cannot be rebuilt (a file refuses such a page, so the store's own item
// is spoilt here) draws nothing and answers the mouse with nothing on the screen's paths;
// asking for the page itself (printing, export) still raises.
TEST_F(PreviewPagesTest, APageThatCannotBeRebuiltIsEmptyOnTheScreen) {
  Store.AddPage(T.Page.get());
  T.PrintRow(Store, 40, u"x");
  TMemoryStream Good;
  Store.SaveToStream(&Good);
  Good.SetPosition(0);
  TvqrPreviewPages Loaded(nullptr);
  Loaded.LoadFromStream(&Good);
  ASSERT_EQ(Loaded.Count(), 1);
  TvqrXMLItem* Band = Loaded.PagesItem()->Items(0)->Items(0);
  Band->Items(0)->SetName(u"TNoSuchClass");
  Loaded.ClearPageCache();
  TBitmap Bitmap;
  Bitmap.SetSize(200, 200);
  int Cursor = 0;
  EXPECT_NO_THROW(Loaded.DrawPage(0, Bitmap.Canvas(), 1, 1, 0, 0));
  EXPECT_NO_THROW(Loaded.ObjectOver(0, 10, 50, 0, 0, 1, 0, 0, false, Cursor, false));
  EXPECT_NO_THROW(Loaded.ObjectOver(0, 10, 50, 0, 0, 1, 0, 0, true, Cursor, false));
  EXPECT_GT(Loaded.PageSize(0).X, 0);
  EXPECT_EQ(Loaded.ShowablePage(0), nullptr);
  EXPECT_THROW(Loaded.Page(0), Exception);
  // A page written whole (as an edited page is) that cannot be read back: the same.
  Store.ModifyPage(0, Store.Page(0));
  TMemoryStream Whole;
  Store.SaveToStream(&Whole);
  Whole.SetPosition(0);
  TvqrPreviewPages Edited(nullptr);
  Edited.LoadFromStream(&Whole);
  TvqrXMLItem* Memo = Edited.PagesItem()->Items(0)->Items(0)->Items(0);
  ASSERT_EQ(Memo->Name(), u"TvqrMemoView");
  Memo->SetName(u"TNoSuchClass");
  Edited.ClearPageCache();
  EXPECT_NO_THROW(Edited.DrawPage(0, Bitmap.Canvas(), 1, 1, 0, 0));
  EXPECT_NO_THROW(Edited.PageSize(0));
}

TEST_F(PreviewPagesTest, OnlyWebAndMailLinksOpen) {
  struct Case {
    const char* URL;
    bool Opens;
  } Cases[] = {{"http://example.org", true}, {"HTTPS://x.ru/a", true}, {"mailto:a@b.c", true},
               {"file:///bin/sh", false},    {"/usr/bin/xterm", false}, {"javascript:x", false},
               {"http://", false}};
  String Opened;
  SetOpenURLHandler([&](const String& URL) { Opened = URL; });
  for (const Case& C : Cases) {
    Opened.clear();
    Store.OpenViewURL(Utf8ToString(C.URL));
    EXPECT_EQ(!Opened.empty(), C.Opens) << C.URL;
  }
  SetOpenURLHandler(nullptr);

  for (int I = 0; I < 4; ++I) Store.AddPage(T.Page.get());
  Store.CurPage = 2;
  Store.AddAnchor(u"anchor");
  int NavPage = 0;
  Store.SetOnNavigate([&](int PageNo, int) { NavPage = PageNo; });
  Store.OpenViewURL(u"@3");
  EXPECT_EQ(NavPage, 3);
  NavPage = 0;
  Store.OpenViewURL(u"@x");
  EXPECT_EQ(NavPage, 0);
  Store.OpenViewURL(u"#anchor");
  EXPECT_EQ(NavPage, 3);
  NavPage = 0;
  Store.OpenViewURL(u"#unknown");
  EXPECT_EQ(NavPage, 0);
}

// --- Files of another kind and damaged names ------------------------------------------------

std::string LoadedText(TvqrPreviewPages& Store) {
  TMemoryStream Out;
  Store.SaveToStream(&Out);
  return StreamText(Out);
}

// What the preview tells for a file loaded into Into ("" when the file was taken).
String ToldLoading(TvqrPreviewPages& Into, const std::string& Data, const String& File) {
  TMemoryStream S;
  if (!Data.empty()) S.WriteBuffer(Data.data(), static_cast<Int64>(Data.size()));
  S.SetPosition(0);
  try {
    Into.LoadFromStream(&S);
  } catch (const Exception& E) {
    return FileReadErrorText(File, E);
  }
  return String();
}

// A store holding one page of its own, shown before each file is read.
struct TShownStore {
  explicit TShownStore(TvqrReport* Report = nullptr) : Store(Report) {
    Other.Cell->SetText(u"показано");
    Store.AddSourcePage(Other.Page.get());
    Store.AddPageAction = apAdd;
    Store.CurPage = -1;
    Store.AddPage(Other.Page.get());
    Store.AddObject(Other.Data);
  }
  TemplateFixture Other;
  TvqrPreviewPages Store;
};

// Two pages on a source page, the second written whole (as an edited page is), an outline.
std::string TwoPageFile(TvqrPreviewPages& Store, TemplateFixture& T) {
  Store.AddPage(T.Page.get());
  Store.AddObject(T.Header);
  T.PrintRow(Store, 40, u"первая");
  Store.AddPage(T.Page.get());
  T.PrintRow(Store, 0, u"вторая");
  Store.ModifyPage(1, Store.Page(1));
  Store.Outline()->LevelRoot();
  Store.Outline()->AddItem(u"Раздел", 5);
  TMemoryStream S;
  Store.SaveToStream(&S);
  return StreamText(S);
}

// A well-formed file that is not a prepared report, or one whose names were damaged, is
// refused with what is wrong and the page where it is; the pages shown stay as they were.
TEST_F(PreviewPagesTest, AFileOfAnotherKindOrWithDamagedNamesIsRefused) {
  const std::string Text = TwoPageFile(Store, T);
  const std::string Header = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>";
  ASSERT_EQ(Text.compare(0, Header.size(), Header), 0) << Text;
  const size_t Whole = Text.find("<TvqrReportPage", Text.find("<previewpages"));
  const size_t Source = Text.find("<TvqrReportPage", Text.find("<sourcepages"));
  ASSERT_NE(Whole, std::string::npos) << Text;
  ASSERT_NE(Source, std::string::npos) << Text;
  // Text with From replaced by To at the first place from At on.
  auto Replace = [&Text](const std::string& From, const std::string& To, size_t At = 0) {
    std::string S = Text;
    const size_t P = S.find(From, At);
    EXPECT_NE(P, std::string::npos) << From;
    if (P != std::string::npos) S.replace(P, From.size(), To);
    return S;
  };
  // The element Name starting at or after At named To, its end tag too.
  auto Rename = [&Text](const std::string& Name, const std::string& To, size_t At = 0) {
    std::string S = Text;
    const size_t P = S.find("<" + Name, At), End = S.find("</" + Name + ">", P);
    EXPECT_NE(End, std::string::npos) << Name;
    if (End == std::string::npos) return S;
    S.replace(End + 2, Name.size(), To);
    S.replace(P + 1, Name.size(), To);
    return S;
  };
  const std::string End = "</preparedreport>";
  std::string Deep = "<page0>";
  for (int I = 0; I < 66; ++I) Deep += "<m4>";
  for (int I = 0; I < 66; ++I) Deep += "</m4>";
  std::string EmptyPages = Text;
  EmptyPages.erase(EmptyPages.find("<previewpages>") + 14,
                   EmptyPages.find("</previewpages>") - EmptyPages.find("<previewpages>") - 14);
  std::string NoPages = EmptyPages;
  NoPages.erase(NoPages.find("<previewpages>"), 29);
  const struct {
    const char* Name;
    std::string Data;
    const char16_t* Told;
  } Cases[] = {
      {"cut after the header", Header, u"это не готовый отчёт"},
      {"cut after the header and a line break", Header + "\n", u"это не готовый отчёт"},
      {"an empty file", "", u"файл повреждён или обрезан"},
      {"a picture", Header + "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\"/></svg>",
       u"это не готовый отчёт"},
      {"a report template", Header + "<TvqrReport Name=\"Report\"><TvqrReportPage Name=\"Page1\">"
                            "<TvqrMemoView Name=\"Memo1\"/></TvqrReportPage></TvqrReport>",
       u"это не готовый отчёт"},
      {"an empty page list", EmptyPages, u"в файле нет ни одной страницы"},
      {"no page list", NoPages, u"в файле нет ни одной страницы"},
      {"a page item that lost a byte", Rename("page0", "pagf0"), u"страница 1 записана под неизвестным именем «pagf0»"},
      {"a page numbered in hexadecimal", Rename("page0", "page$0"),
       u"страница 1 записана под неизвестным именем «page$0»"},
      {"a page without its source page", Rename("page0", "page5"),
       u"страница 1 ссылается на исходную страницу «5», которой в файле нет"},
      {"an unknown class on a page", Replace("<m4 ", "<zz77 "),
       u"на странице 1 объект неизвестного класса «zz77»"},
      {"a page as an object", Replace("<m4 ", "<TvqrReportPage "),
       u"на странице 1 объект неизвестного класса «TvqrReportPage»"},
      {"an unknown class on a page written whole", Replace("<TvqrMemoView ", "<zz77 ", Whole),
       u"на странице 2 объект неизвестного класса «zz77»"},
      {"a page inside a source page", Replace("<TvqrMemoView ", "<TvqrDMPPage ", Source),
       u"на исходной странице 1 объект неизвестного класса «TvqrDMPPage»"},
      {"an unknown class on a source page", Replace("<TvqrMemoView ", "<zz77 ", Source),
       u"на исходной странице 1 объект неизвестного класса «zz77»"},
      {"a source page of no page class", Rename("TvqrReportPage", "TvqrMemoView", Source),
       u"исходная страница 1 записана под неизвестным именем «TvqrMemoView»"},
      {"objects nested too deep", Replace("<page0>", Deep), u"на странице 1 объекты вложены глубже 64 уровней"},
      {"an unknown part", Replace(End, "<zz77/>" + End), u"часть «zz77» неизвестна или повторяется"},
      {"a part twice", Replace(End, "<outline/>" + End), u"часть «outline» неизвестна или повторяется"},
      {"an outline entry renamed", Replace("<item text=\"Раздел\"", "<itex text=\"Раздел\""),
       u"в части «outline» неизвестный элемент «itex»"},
      {"an outline entry's entry renamed", Replace("/></outline>", "><itex/></item></outline>"),
       u"в части «outline» неизвестный элемент «itex»"},
      {"a report element of another class", Replace(End, "<report><TvqrMemoView Name=\"R\"/></report>" + End),
       u"в части «report» неизвестный элемент «TvqrMemoView»"},
  };
  TShownStore Shown;
  const std::string Before = LoadedText(Shown.Store);
  const String File = u"/tmp/заказ.vt3";
  for (const auto& C : Cases) {
    EXPECT_EQ(ToldLoading(Shown.Store, C.Data, File), u"Не удалось прочитать файл \"" + File + u"\": " + C.Told + u".")
        << C.Name;
    EXPECT_EQ(LoadedText(Shown.Store), Before) << C.Name;
  }
  // A page whose name differs from its writer's only in case is one.
  EXPECT_EQ(ToldLoading(Shown.Store, Rename("page0", "PAGE0"), File), String());
  EXPECT_EQ(Shown.Store.Count(), 2);
  // A page on the eleventh of eleven source pages is taken; one on a twelfth is not.
  const size_t SourceEnd = Text.find("</TvqrReportPage>", Source) + 17;
  std::string Eleven = Rename("page0", "page10");
  for (int I = 0; I < 10; ++I) Eleven.insert(Eleven.find("</sourcepages>"), Text.substr(Source, SourceEnd - Source));
  EXPECT_EQ(ToldLoading(Shown.Store, Eleven, File), String());
  EXPECT_EQ(Shown.Store.SourcePages().size(), 11u);
  EXPECT_NE(Shown.Store.Page(0), nullptr);
  std::string Twelfth = Eleven;
  Twelfth.replace(Twelfth.find("<page10>"), 8, "<page11>");
  Twelfth.replace(Twelfth.find("</page10>"), 9, "</page11>");
  EXPECT_EQ(ToldLoading(Shown.Store, Twelfth, File),
            u"Не удалось прочитать файл \"" + File + u"\": страница 1 ссылается на исходную страницу «11», которой в файле нет.");
}

// A file read for a report keeps its pictures in files, and swaps the pages of a file read
// in part out, in that report's temporary folder, as a run of the report does.
TEST_F(PreviewPagesTest, AFileReadKeepsItsPicturesAndPagesInTheReportsTemporaryFolder) {
  for (int I = 0; I < 4; ++I) {
    Store.AddPage(T.Page.get());
    T.PrintRow(Store, 40, u"строка " + IntToStr(I));
  }
  Store.PictureCache()->AddBytes("\x89PNG");
  TMemoryStream File;
  Store.SaveToStream(&File);
  const std::string Dir = ::testing::TempDir() + "vqr-report-temp-" + std::to_string(::getpid());
  std::filesystem::create_directories(Dir);
  TvqrReport Report(nullptr);
  Report.PreviewOptions()->SetPictureCacheInFile(true);
  Report.PreviewOptions()->SetPagesInCache(1);
  Report.EngineOptions()->SetUseFileCache(true);
  Report.EngineOptions()->SetTempDir(Utf8ToString(Dir));
  {
    TvqrPreviewPages Whole(&Report), Partly(&Report);
    File.SetPosition(0);
    Whole.LoadFromStream(&File);
    ASSERT_EQ(Whole.PictureCache()->FileNames().size(), 1u);
    EXPECT_EQ(ExtractFileDir(Whole.PictureCache()->FileNames()[0]), Utf8ToString(Dir));
    EXPECT_EQ(Whole.PictureCache()->PictureBytes(1), "\x89PNG");
    // The fourth page, read from the file when it is asked for, leaves the cache of one page
    // when the first is rebuilt.
    auto* Kept = new TMemoryStream;
    Kept->WriteBuffer(File.Memory(), File.Size());
    Kept->SetPosition(0);
    Partly.LoadFromStream(Kept, true);
    Partly.Page(3);
    Partly.Page(0);
    ASSERT_FALSE(Partly.XMLDocument()->SwapFileName().empty());
    EXPECT_EQ(ExtractFileDir(Partly.XMLDocument()->SwapFileName()), Utf8ToString(Dir));
    EXPECT_EQ(Partly.Page(3)->AllObjects().size(), 2u);
  }
  EXPECT_TRUE(std::filesystem::is_empty(Dir));
  std::filesystem::remove_all(Dir);
}

// --- Reading: a generator over damaged files ----------------------------------------------

// The seed of a generator run: VORENTA_PREPARED_FILE_SEED, or one drawn and printed.
unsigned GeneratorSeed() {
  if (const char* Set = std::getenv("VORENTA_PREPARED_FILE_SEED")) return static_cast<unsigned>(std::stoul(Set));
  return std::random_device{}();
}

int GeneratorCases(int Default) {
  const char* Set = std::getenv("VORENTA_PREPARED_FILE_CASES");
  return Set ? std::stoi(Set) : Default;
}

// The tags of a compact document: where each begins and ends, its name, and the tag that
// closes it (-1 for one closed by "/>").
struct TTag {
  size_t Start = 0, End = 0, NameStart = 0, NameEnd = 0;
  bool Closing = false;
  int Match = -1;
};

std::vector<TTag> TagsOf(const std::string& Text) {
  std::vector<TTag> Tags;
  std::vector<int> Open;
  for (size_t P = Text.find('<'); P != std::string::npos; P = Text.find('<', P + 1)) {
    if (Text[P + 1] == '?') continue;
    TTag Tag;
    Tag.Start = P;
    Tag.End = Text.find('>', P) + 1;
    Tag.Closing = Text[P + 1] == '/';
    Tag.NameStart = P + 1 + (Tag.Closing ? 1 : 0);
    Tag.NameEnd = Text.find_first_of(" />", Tag.NameStart);
    const int Index = static_cast<int>(Tags.size());
    if (Tag.Closing && Open.empty()) break;
    if (Tag.Closing) {
      Tag.Match = Open.back();
      Tags[static_cast<size_t>(Open.back())].Match = Index;
      Open.pop_back();
    } else if (Text[Tag.End - 2] != '/') {
      Open.push_back(Index);
    }
    Tags.push_back(Tag);
  }
  return Tags;
}

// A valid file changed the ways a file of another kind or a damaged one differs from it.
class TFileMutator {
public:
  TFileMutator(std::mt19937& Random, std::vector<std::string> Aliases)
      : FRandom(Random), FAliases(std::move(Aliases)) {}

  std::string Mutate(std::string Text, std::string& Done) {
    const int Count = Draw(3) + 1;
    for (int I = 0; I < Count; ++I) {
      const std::vector<TTag> Tags = TagsOf(Text);
      switch (Draw(8)) {
        case 0: Done += " cut"; return Cut(Text);
        case 1: Done += " root"; Text = Rename(Text, Tags, 0); break;
        case 2: Done += " remove"; Text = Remove(Text, Tags); break;
        case 3: Done += " double"; Text = Double(Text, Tags); break;
        default: Done += " rename"; Text = Rename(Text, Tags, Element(Tags)); break;
      }
    }
    return Text;
  }

private:
  int Draw(int N) { return static_cast<int>(FRandom() % static_cast<unsigned>(N)); }

  // An element's start tag, never the header.
  int Element(const std::vector<TTag>& Tags) {
    for (;;) {
      const int I = Draw(static_cast<int>(Tags.size()));
      if (!Tags[static_cast<size_t>(I)].Closing) return I;
    }
  }

  std::string Cut(const std::string& Text) {
    const size_t Header = Text.find("?>") + 2;
    switch (Draw(3)) {
      case 0: return Text.substr(0, Header);
      case 1: return Text.substr(0, Header) + "\n";
      default: return Text.substr(0, static_cast<size_t>(Draw(static_cast<int>(Text.size()))));
    }
  }

  std::string NewName(const std::string& Old) {
    static const char* const kNames[] = {
        "zz77", "TvqrMemoView", "TvqrReportPage", "TvqrDMPPage", "TvqrMasterData", "TvqrPageHeader",
        "TvqrPictureView", "TvqrReport", "TStringList", "TvqrComponent", "inherited", "page0",
        "page1", "page00000", "page$0", "page", "item", "preparedreport", "previewpages",
        "sourcepages", "dictionary", "outline", "anchors", "picturecache", "svg", "report"};
    switch (Draw(4)) {
      case 0: {
        std::string Name = Old;
        Name[static_cast<size_t>(Draw(static_cast<int>(Name.size())))] ^= static_cast<char>(1 << Draw(5));
        return Name;
      }
      case 1: return FAliases[static_cast<size_t>(Draw(static_cast<int>(FAliases.size())))];
      default: return kNames[Draw(static_cast<int>(std::size(kNames)))];
    }
  }

  // The element's start and end tags named anew, the document still well formed.
  std::string Rename(std::string Text, const std::vector<TTag>& Tags, int I) {
    const TTag& Tag = Tags[static_cast<size_t>(I)];
    std::string Name = NewName(Text.substr(Tag.NameStart, Tag.NameEnd - Tag.NameStart));
    // Whatever would end the name or the tag becomes a letter.
    for (char& C : Name)
      if (static_cast<unsigned char>(C) < 0x80 && !std::isalnum(static_cast<unsigned char>(C)) && C != '$' && C != '_')
        C = 'q';
    if (Tag.Match >= 0) {
      const TTag& Close = Tags[static_cast<size_t>(Tag.Match)];
      Text.replace(Close.NameStart, Close.NameEnd - Close.NameStart, Name);
    }
    Text.replace(Tag.NameStart, Tag.NameEnd - Tag.NameStart, Name);
    return Text;
  }

  size_t ElementEnd(const std::vector<TTag>& Tags, int I) {
    const TTag& Tag = Tags[static_cast<size_t>(I)];
    return Tag.Match >= 0 ? Tags[static_cast<size_t>(Tag.Match)].End : Tag.End;
  }

  std::string Remove(std::string Text, const std::vector<TTag>& Tags) {
    const int I = Element(Tags);
    if (I == 0) return Text;
    Text.erase(Tags[static_cast<size_t>(I)].Start, ElementEnd(Tags, I) - Tags[static_cast<size_t>(I)].Start);
    return Text;
  }

  std::string Double(std::string Text, const std::vector<TTag>& Tags) {
    const int I = Element(Tags);
    if (I == 0) return Text;
    const size_t Start = Tags[static_cast<size_t>(I)].Start, End = ElementEnd(Tags, I);
    Text.insert(End, Text.substr(Start, End - Start));
    return Text;
  }

  std::mt19937& FRandom;
  std::vector<std::string> FAliases;
};

// A stream over a file's bytes that hands them out a few at a time and fails its Nth read:
// it raises the stream's read error, or ends there as a file cut short does.
class TFailingReadStream : public TStream {
public:
  TFailingReadStream(const std::string& Bytes, int FailAt, bool Raise)
      : FBytes(Bytes), FFailAt(FailAt), FRaise(Raise) {}
  Int64 Read(void* Buffer, Int64 Count) override {
    if (++FReads == FFailAt) {
      FHit = true;
      if (FRaise) throw EReadError(u"Stream read error");
      return 0;
    }
    // 1 to 61 bytes a read, varying with the read's number.
    const Int64 Left = static_cast<Int64>(FBytes.size()) - FPosition;
    const Int64 N = std::min({Count, Left, static_cast<Int64>(1 + (FReads * 37) % 61)});
    if (N <= 0) return 0;
    std::memcpy(Buffer, FBytes.data() + FPosition, static_cast<size_t>(N));
    FPosition += N;
    return N;
  }
  Int64 Write(const void*, Int64) override { return 0; }
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
    const Int64 Base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPosition : static_cast<Int64>(FBytes.size());
    FPosition = std::clamp<Int64>(Base + Offset, 0, static_cast<Int64>(FBytes.size()));
    return FPosition;
  }
  bool Hit() const { return FHit; }
  int Reads() const { return FReads; }

private:
  const std::string& FBytes;
  int FFailAt;
  bool FRaise;
  int FReads = 0;
  Int64 FPosition = 0;
  bool FHit = false;
};

// The reason a box gives, with what it quotes (the file's name, a name read from the file)
// left out: the user's language only.
bool ToldInRussian(const String& Box) {
  String Rest;
  char16_t Until = 0;
  for (char16_t C : Box) {
    if (Until) {
      if (C == Until) Until = 0;
    } else if (C == u'"' || C == u'«') {
      Until = C == u'"' ? u'"' : u'»';
    } else {
      Rest += C;
    }
  }
  return Rest.rfind(u"Не удалось прочитать файл ", 0) == 0 &&
         std::none_of(Rest.begin(), Rest.end(), [](char16_t C) { return (C | 0x20) >= u'a' && (C | 0x20) <= u'z'; });
}

// Reading Data into a store that shows a page of its own: either the whole file is taken
// (every page rebuilt, the store saved and read again unchanged), or one Russian message
// comes and the store is as it was; nothing but the project's exceptions leaves the reader.
// Returns whether the file was taken; a broken rule is reported with What.
bool CheckRead(TStream& Stream, const std::string& What) {
  TShownStore Shown;
  const std::string Before = LoadedText(Shown.Store);
  try {
    Shown.Store.LoadFromStream(&Stream);
  } catch (const Exception& E) {
    const String Box = FileReadErrorText(u"/tmp/файл.vt3", E);
    EXPECT_TRUE(ToldInRussian(Box)) << What << ": " << ToUtf8(Box);
    EXPECT_EQ(LoadedText(Shown.Store), Before) << What;
    return false;
  } catch (const std::exception& E) {
    ADD_FAILURE() << What << ": " << E.what();
    return false;
  }
  for (int I = 0; I < Shown.Store.Count(); ++I) {
    try {
      EXPECT_NE(Shown.Store.Page(I), nullptr) << What << ", page " << I + 1;
    } catch (const Exception& E) {
      ADD_FAILURE() << What << ", page " << I + 1 << ": " << ToUtf8(E.Message());
    }
  }
  const std::string Taken = LoadedText(Shown.Store);
  TvqrPreviewPages Again(nullptr);
  TMemoryStream S;
  S.WriteBuffer(Taken.data(), static_cast<Int64>(Taken.size()));
  S.SetPosition(0);
  EXPECT_NO_THROW(Again.LoadFromStream(&S)) << What;
  EXPECT_EQ(LoadedText(Again), Taken) << What;
  return true;
}

// Random files of another kind and damaged copies of a valid one (cuts, renamed elements and
// roots, unknown classes, elements removed or doubled), and the valid file through a stream
// failing at each of its reads in turn.
TEST_F(PreviewPagesTest, ReadingAnyFileTakesItWholeOrTellsAndKeepsThePagesShown) {
  const std::string Text = TwoPageFile(Store, T);
  std::vector<std::string> Aliases;
  for (const auto& [Alias, Index] : Store.Dictionary()->Names()) Aliases.push_back(ToUtf8(Alias));
  const unsigned Seed = GeneratorSeed();
  std::cout << "VORENTA_PREPARED_FILE_SEED=" << Seed << '\n';
  std::mt19937 Random(Seed);
  TFileMutator Mutator(Random, Aliases);
  const int Cases = GeneratorCases(3000);
  int Taken = 0;
  for (int I = 0; I < Cases && !HasFailure(); ++I) {
    std::string Done;
    const std::string Data = Mutator.Mutate(Text, Done);
    TStringStream S{std::string_view(Data)};
    Taken += CheckRead(S, "case " + std::to_string(I) + Done + "\n" + Data) ? 1 : 0;
  }
  std::cout << Cases << " damaged files, " << Taken << " taken\n";

  for (bool Raise : {true, false}) {
    for (int FailAt = 1;; ++FailAt) {
      TFailingReadStream S(Text, FailAt, Raise);
      const std::string What = "read " + std::to_string(FailAt) + (Raise ? " raises" : " ends");
      const bool Read = CheckRead(S, What);
      EXPECT_EQ(Read, !S.Hit()) << What;
      if (Read || HasFailure()) break;
    }
  }
}

}  // namespace
