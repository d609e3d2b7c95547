// vqrPreviewPagesTest.cpp - the prepared-page store: aliases, page and object items, keep-block
// cut and paste, outline, anchors, logical page numbers, rebuilding and the .vt3 file.
#include "report/core/vqrPreviewPages.h"

#include <gtest/gtest.h>

#include <climits>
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
      {"unknown class", Replace("<m4 ", "<TNoSuchClass "), false},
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

// A page whose objects cannot be rebuilt draws nothing and answers the mouse with nothing on
// the screen's paths; asking for the page itself (printing, export) still raises.
TEST_F(PreviewPagesTest, APageThatCannotBeRebuiltIsEmptyOnTheScreen) {
  Store.AddPage(T.Page.get());
  T.PrintRow(Store, 40, u"x");
  TMemoryStream Good;
  Store.SaveToStream(&Good);
  std::string Text = StreamText(Good);
  Text.replace(Text.find("<m4 "), 4, "<TNoSuchClass ");
  TMemoryStream S;
  S.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
  S.SetPosition(0);
  TvqrPreviewPages Loaded(nullptr);
  Loaded.LoadFromStream(&S);
  ASSERT_EQ(Loaded.Count(), 1);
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
  Text = StreamText(Whole);
  const size_t Memo = Text.find("<TvqrMemoView", Text.find("<previewpages"));
  ASSERT_NE(Memo, std::string::npos) << Text;
  Text.replace(Memo, 13, "<TNoSuchClass");
  TMemoryStream W;
  W.WriteBuffer(Text.data(), static_cast<Int64>(Text.size()));
  W.SetPosition(0);
  TvqrPreviewPages Edited(nullptr);
  Edited.LoadFromStream(&W);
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

}  // namespace
