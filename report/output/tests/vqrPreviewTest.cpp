// vqrPreviewTest.cpp - the preview without a screen: the page list's rows and page finding,
// the control's page numbers, zoom, wheel, page deletion and text search, and the preview
// window's buttons, zoom box, status line and menus, all driven through their calls and
// messages on the offscreen platform.
#include "report/output/vqrPreview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/TreeView.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysLocale.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClassBands.h"
#include "report/core/vqrClassMemo.h"
#include "report/core/vqrDsgnIntf.h"
#include "report/core/vqrPreviewPages.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrUtils.h"
#include "report/output/vqrCtrls.h"
#include "report/output/vqrDock.h"
#include "report/output/vqrOutputModule.h"
#include "report/output/vqrPreviewForm.h"
#include "report/output/vqrPreviewPageSettings.h"
#include "report/output/vqrPrintDialog.h"
#include "report/output/tests/PreviewFixture.h"

namespace {

std::string PreviewTempFile(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / Name).string();
}

TEST(vqrPageList, RowsAreCentredAndAWidePageHasItsOwnRow) {
  TvqrPageList L;
  for (int I = 0; I < 3; ++I) L.AddPage(800, 1000, 1);
  L.AddPage(2000, 500, 1);
  L.CalcBounds(1700);
  // Two 800-pixel pages fill 1620 of 1700: shift (1700 - 1620 + 10) / 2 + 10 = 55.
  EXPECT_EQ(L.Items(0).OffsetX, 55);
  EXPECT_EQ(L.Items(1).OffsetX, 865);
  EXPECT_EQ(L.Items(0).OffsetY, 10);
  EXPECT_EQ(L.Items(2).OffsetY, 1020);
  EXPECT_EQ(L.Items(2).OffsetX, 10 + (1700 - 810 + 10) / 2);
  EXPECT_EQ(L.Items(3).OffsetX, 10);
  EXPECT_EQ(L.Items(3).OffsetY, 2030);
  EXPECT_EQ(L.GetMaxBounds().X, 2010);
  // Outside the list: the A4 placeholder, centred, or at 10 in a narrow view.
  EXPECT_EQ(L.GetPageBounds(9, 1000, 0.5, false), Rect(302, 5, 699, 567));
  EXPECT_EQ(L.GetPageBounds(-1, 300, 1, false).Left, 10);
  EXPECT_EQ(L.GetPageBounds(0, 1700, 1, true).Left, 1700 - 800 - 55);
}

TEST(vqrPageList, FindPageToleratesAFifthOfThePageAndHitsPointsExactly) {
  TvqrPageList L;
  for (int I = 0; I < 4; ++I) L.AddPage(800, 1000, 1);
  L.CalcBounds(900);  // one page a row, tops 10, 1020, 2030, 3040
  struct Case { int Y, X, Page; };
  for (const Case& C : {Case{1020 - 150, 0, 1}, Case{1020 - 250, 0, 0}, Case{0, 0, 0}, Case{5, 20, -1},
                        Case{2500, 0, 2}, Case{2500, 60, 2}, Case{9000, 0, 3}})
    EXPECT_EQ(L.FindPage(C.Y, C.X), C.Page) << C.Y << "," << C.X;
}

TEST(vqrPreview, PageNumbersAreClampedAndDeletionKeepsAPage) {
  PreviewFixture F({{u"a"}, {u"b"}, {u"c"}, {u"d"}, {u"e"}});
  TvqrPreview* P = F.Open()->PreviewControl();
  ASSERT_EQ(P->PageCount(), 5);
  P->SetPageNo(0);
  EXPECT_EQ(P->PageNo(), 1);
  P->SetPageNo(10);
  EXPECT_EQ(P->PageNo(), 5);
  EXPECT_EQ(F.Form->StatusBar->Panel(0)->Text(), u"Страница 5 из 5");
  EXPECT_EQ(F.Form->PageE->Text(), u"5");
  P->SetPageNo(4);
  P->DeletePage();
  EXPECT_EQ(P->PageCount(), 4);
  EXPECT_EQ(P->PageNo(), 3);
  P->SetPageNo(2);
  P->DeletePage();
  EXPECT_EQ(P->PageNo(), 2);
  P->Clear();
  EXPECT_EQ(P->PageCount(), 0);
  P->SetPageNo(3);
  EXPECT_EQ(P->PageNo(), 0);  // with no pages the upper bound wins
}

TEST(vqrPreview, ZoomBoundsWheelAndTheZoomBox) {
  PreviewFixture F({{u"a"}, {u"b"}});
  TvqrPreviewForm* W = F.Open();
  TvqrPreview* P = W->PreviewControl();
  P->SetZoom(0.1);
  EXPECT_DOUBLE_EQ(double(P->Zoom()), 0.25);
  P->SetZoom(0.35);
  P->MouseWheelScroll(-120, false, true);
  EXPECT_NEAR(double(P->Zoom()), 0.3, 1e-9);
  P->MouseWheelScroll(120, false, true);
  EXPECT_NEAR(double(P->Zoom()), 0.4, 1e-9);
  EXPECT_EQ(P->ZoomMode(), zmDefault);
  P->SetZoom(1);
  const int Top = P->Workspace->VertPosition();
  P->MouseWheelScroll(-120, false, false);
  EXPECT_EQ(P->Workspace->VertPosition(), Top + 20);
  struct Case { const char16_t* Typed; double Zoom; const char16_t* Shown; };
  for (const Case& C : {Case{u"150 %", 1.5, u"150%"}, Case{u"12", 0.25, u"25%"}, Case{u"75,5", 0.755, u"76%"}}) {
    W->ZoomCB->SetText(C.Typed);
    W->ZoomCBClick();
    Application->ProcessMessages();
    EXPECT_NEAR(double(P->Zoom()), C.Zoom, 1e-9) << StringToUtf8(C.Typed);
    EXPECT_EQ(W->ZoomCB->Text(), C.Shown);
  }
  W->ZoomCB->SetItemIndex(7);
  W->ZoomCBClick();
  EXPECT_EQ(P->ZoomMode(), zmWholePage);
  W->ZoomCB->SetText(u"abc");
  EXPECT_THROW(W->ZoomCBClick(), Exception);
}

// The zoom list is as wide as its longest text needs: "Страница целиком" is shown whole.
TEST(vqrPreview, TheZoomListShowsEveryChoiceWhole) {
  PreviewFixture F({{u"a"}});
  TvqrPreviewForm* W = F.Open();
  W->ZoomCB->SetDroppedDown(true);
  Application->ProcessMessages();
  TControl* List = nullptr;
  for (int I = 0; I < W->ZoomCB->ComponentCount(); ++I)
    if (auto* C = dynamic_cast<TControl*>(W->ZoomCB->Components(I))) List = C;
  ASSERT_NE(List, nullptr);
  TBitmap Measure(1, 1);
  Measure.Canvas()->Font()->Assign(W->ZoomCB->Font());
  const String Whole = W->ZoomCB->Items()->Strings(7);
  EXPECT_EQ(Whole, u"Страница целиком");
  // The text from the item's left margin, two pixels in, inside the list's one-pixel frame.
  EXPECT_GE(List->Width(), Measure.Canvas()->TextWidth(Whole) + 2 + 2 + 2);
  W->ZoomCB->SetDroppedDown(false);
}

TEST(vqrPreview, SearchWalksEveryPlaceThenSaysTextNotFound) {
  PreviewFixture F({{u"Охра жёлтая", u"белила", u"охра красная"}, {u"умбра"}, {u"Сиена", u"ОХРА"}});
  TvqrPreview* P = F.Open()->PreviewControl();
  auto Previous = SetDialogService(std::make_unique<TTestDialogAnswerer>());
  auto& Answers = static_cast<TTestDialogAnswerer&>(DialogService());
  Answers.MessageAnswers.push_back(mrOk);
  EXPECT_TRUE(P->FindText(u"охра", true, false));
  EXPECT_EQ(P->Workspace->FLastFoundPage, 0);
  const TRect First = vqrSearch().FoundRect;
  P->FindNext();
  EXPECT_TRUE(P->FindTextFound());
  EXPECT_EQ(P->Workspace->FLastFoundPage, 0);
  EXPECT_GT(vqrSearch().FoundRect.Top, First.Top);
  P->FindNext();
  EXPECT_EQ(P->Workspace->FLastFoundPage, 2);
  EXPECT_TRUE(Answers.Messages.empty());
  P->FindNext();
  EXPECT_FALSE(P->FindTextFound());
  ASSERT_EQ(Answers.Messages.size(), 1u);
  EXPECT_EQ(Answers.Messages[0].Text, u"Текст не найден");
  EXPECT_TRUE(P->FindText(u"ОХРА", true, true));  // case-sensitive: only the third page
  EXPECT_EQ(P->Workspace->FLastFoundPage, 2);
  SetDialogService(std::move(Previous));
}

// A filter of the export registry with a description.
class TNamedFilter : public TvqrCustomExportFilter {
public:
  TNamedFilter(TComponent* Owner, const String& Name) : TvqrCustomExportFilter(Owner), FName(Name) {}
  String GetDescription() override { return FName; }

private:
  String FName;
};

TEST(vqrPreviewForm, ButtonsFollowTheOptionsAndTheMenusListFilters) {
  PreviewFixture F({{u"a"}, {u"b"}, {u"c"}});
  TvqrPreviewButtons B = TvqrPreviewOptions::DefaultButtons();
  B = B - TvqrPreviewButtons{pbZoom};
  F.Report->PreviewOptions()->SetButtons(B);
  TNamedFilter Sheet(nullptr, u"Документ Excel (OLE)"), Pdf(nullptr, u"Документ PDF");
  TvqrPreviewForm* W = F.Open();
  for (TControl* C : std::initializer_list<TControl*>{W->ZoomPlusB, W->ZoomMinusB, W->Sep3, W->FullScreenBtn, W->Sep1})
    EXPECT_FALSE(C->Visible());
  EXPECT_TRUE(W->PrintB->Visible());
  EXPECT_TRUE(W->PrintB->Enabled());
  ASSERT_EQ(W->ExportPopup->Items()->Count(), 2);
  EXPECT_EQ(W->ExportPopup->Items()->Items(0)->Caption(), u"Документ Excel (OLE)...");
  EXPECT_EQ(W->ExportPopup->Items()->Items(1)->Caption(), u"Документ PDF...");
  EXPECT_EQ(W->Caption(), u"Предварительный просмотр");
  // No drill-down group: the collapse and expand items are hidden; then the buttons.
  EXPECT_FALSE(W->CollapseMI->Visible());
  TMenuItem* Items = W->RightMenu->Items();
  ASSERT_GE(Items->Count(), 5);
  EXPECT_EQ(Items->Items(3)->Caption(), u"Печать");
  bool ExportSub = false;
  for (int I = 0; I < Items->Count(); ++I)
    if (Items->Items(I)->Caption() == u"Экспорт") ExportSub = Items->Items(I)->Count() == 2;
  EXPECT_TRUE(ExportSub);
  EXPECT_EQ(W->StatusBar->Panel(0)->Text(), u"Страница 1 из 3");
}

// A right click on the edit button drops the hidden menu at the button's corner, and only that
// menu; its "Show
// template" hands the source pages to the designer and takes them back whole. The outline
// colour colours the tree.
TEST(vqrPreviewForm, ShowTemplateFromTheEditButtonAndTheOutlineColour) {
  PreviewFixture F({{u"a"}, {u"b"}});
  TvqrPreviewForm* W = F.Open();
  const auto& Pages = F.Store()->SourcePages();
  ASSERT_EQ(Pages.size(), 1u);
  TvqrReportPage* Page = Pages[0].get();
  TvqrComponent* Parent = Page->Parent();
  const std::size_t Objects = Page->AllObjects().size();
  TPopupMenu* Dropped = nullptr;
  TPoint At;
  TPopupMenu::SetChooser([&](TPopupMenu* Menu, TPoint ScreenPos) {
    EXPECT_EQ(Dropped, nullptr) << "one menu only";
    Dropped = Menu;
    At = ScreenPos;
    return Menu->Items()->Items(0);
  });
  SimulateClick(W->DesignerB, {5, 5}, mbRight);
  TPopupMenu::SetChooser(nullptr);
  EXPECT_EQ(Dropped, W->HiddenMenu);
  EXPECT_EQ(At, W->DesignerB->ClientToScreen({0, 0}));
  EXPECT_EQ(W->Showtemplate1->Caption(), u"Show template");
  ASSERT_EQ(Pages.size(), 1u);
  EXPECT_EQ(Pages[0].get(), Page);
  EXPECT_EQ(Page->Parent(), Parent);
  EXPECT_EQ(Page->AllObjects().size(), Objects);
  EXPECT_EQ(F.Store()->Count(), 2);

  TvqrPreview* P = W->PreviewControl();
  EXPECT_EQ(P->OutlineColor(), clWindow);
  P->SetOutlineColor(clInfoBk);
  EXPECT_EQ(P->OutlineTree->Color(), clInfoBk);
}

// F1 opens the help in the window and both dialogs; minimising a modal preview minimises the
// program, and coming back to it restores the program.
// Opened while the application reads right to left, the preview mirrors: the outline at the
// right edge with its splitter to its left, the pages left of them, the tool bar's buttons
// running from the right.
TEST(vqrPreviewForm, RightToLeftApplicationMirrorsThePreview) {
  for (bool RightToLeft : {false, true}) {
    SCOPED_TRACE(RightToLeft);
    PreviewFixture F({{u"a"}});
    SetMiddleEastLocaleForTests(true);
    Application->SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
    F.Report->PreviewOptions()->SetOutlineVisible(true);
    TvqrPreview* P = F.Open()->PreviewControl();
    const TRect Tree = P->OutlineTree->BoundsRect(), Split = P->Splitter->BoundsRect();
    const TRect Pages = P->Workspace->BoundsRect();
    if (RightToLeft) {
      EXPECT_EQ(Tree.Right, P->ClientWidth());
      EXPECT_EQ(Split.Right, Tree.Left);
      EXPECT_LE(Pages.Right, Split.Left);
      EXPECT_GT(F.Form->PrintB->Left(), F.Form->LastB->Left());
    } else {
      EXPECT_EQ(Tree.Left, 0);
      EXPECT_EQ(Split.Left, Tree.Right);
      EXPECT_GE(Pages.Left, Split.Right);
      EXPECT_LT(F.Form->PrintB->Left(), F.Form->LastB->Left());
    }
    Application->SetBiDiMode(bdLeftToRight);
    SetMiddleEastLocaleForTests(std::nullopt);
  }
}

// With the preview's right-to-left option the pages of a row run from the right: a click on a
// page shown at the right finds the first page, one at the left the last; the mouse over the
// last page's text, at the left, finds that text (its cursor).
TEST(vqrPreview, RightToLeftRowsRunFromTheRightForClicksAndHovering) {
  PreviewFixture F({{u"a"}, {u"b"}});
  F.Memo->SetCursor(crHandPoint);
  F.Store()->AddPageAction = apAdd;
  F.Store()->AddPage(F.Source.get());
  F.Band->SetTop(0);
  F.Memo->SetText(u"c");
  F.Store()->AddObject(F.Band);
  F.Report->PreviewOptions()->SetRTLPreview(true);
  TvqrPreview* P = F.Open()->PreviewControl();
  P->SetZoom(0.3);
  Application->ProcessMessages();
  TvqrPreviewWorkspace* W = P->Workspace;
  ASSERT_TRUE(W->RTLLanguage);
  const TvqrPageList& L = W->PageList();
  ASSERT_EQ(L.Count(), 3);
  ASSERT_EQ(L.Items(0).OffsetY, L.Items(2).OffsetY) << "one row";
  const int Top = L.Items(0).OffsetY - W->Offset().Y;
  const int PageWidth = L.Items(0).Width;
  struct Case {
    int X, Page;
  } Cases[] = {{W->ClientWidth() - L.Items(0).OffsetX - PageWidth / 2, 1},
               {L.Items(0).OffsetX + PageWidth / 2, 3}};
  for (const Case& C : Cases) {
    P->SetPageNo(2);
    W->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(C.X, Top + 20));
    W->Perform(WM_LBUTTONUP, 0, MAKELPARAM(C.X, Top + 20));
    EXPECT_EQ(P->PageNo(), C.Page) << C.X;
  }
  const TRect Last = L.GetPageBounds(2, W->ClientWidth(), W->Zoom, true);
  ASSERT_LT(Last.Right, W->ClientWidth() / 2);
  const double Scale = double(W->Zoom) * vq01cm;
  const int X = Last.Left - W->Offset().X + int(F.Source->LeftMargin() * Scale) + 10;
  const int Y = Last.Top - W->Offset().Y + int(F.Source->TopMargin() * Scale) + 3;
  W->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(X, Y));
  EXPECT_EQ(W->Cursor(), crHandPoint);
}

TEST(vqrPreviewForm, HelpKeyAndMinimisingAModalPreview) {
  PreviewFixture F({{u"a"}});
  int Helps = 0;
  SetHelpViewer([&](const String& Path) {
    Helps += ExtractFileName(Path) == u"VQUser.chm";
    return true;
  });
  TvqrPreviewForm* W = F.Open();
  Word F1 = VK_F1;
  W->Perform(WM_KEYDOWN, F1, 0);
  TvqrPrintDialog Print(nullptr);
  Print.Perform(WM_KEYDOWN, F1, 0);
  TvqrPageSettingsForm Settings(nullptr);
  Settings.Perform(WM_KEYDOWN, F1, 0);
  EXPECT_EQ(Helps, 3);
  SetHelpViewer(nullptr);

  TForm Main(nullptr);
  Application->SetMainForm(&Main);
  Main.Show();
  F.Report->PreviewOptions()->SetModal(true);
  W->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(Main.WindowState(), wsMinimized);
  W->Perform(WM_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(Main.WindowState(), wsNormal);
  F.Report->PreviewOptions()->SetModal(false);   // a modeless preview minimises alone
  W->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_EQ(Main.WindowState(), wsNormal);
  Application->SetMainForm(nullptr);
}

// "Во весь экран": the window without its bars over its whole screen; Esc leaves the mode (the
// window as it was, with its bars), and only the next Esc closes it.
TEST(vqrPreviewForm, FullScreenCoversTheScreenAndEscLeavesIt) {
  PreviewFixture F({{u"a"}});
  TvqrPreviewForm* W = F.Open();
  const TRect Normal = W->BoundsRect();
  W->FullScreenBtn->Click();
  ASSERT_TRUE(W->FullScreen());
  EXPECT_EQ(W->BoundsRect(), W->Monitor()->BoundsRect());
  EXPECT_FALSE(W->ToolBar->Visible());
  EXPECT_FALSE(W->StatusBar->Visible());
  Word Esc = VK_ESCAPE;
  W->Perform(WM_KEYDOWN, Esc, 0);
  EXPECT_FALSE(W->FullScreen());
  EXPECT_EQ(W->BoundsRect(), Normal);
  EXPECT_TRUE(W->ToolBar->Visible());
  EXPECT_TRUE(W->Visible()) << "the first Esc only leaves the full screen";
  W->Perform(WM_KEYDOWN, Esc, 0);
  EXPECT_FALSE(W->Visible());
}

TEST(vqrPreviewForm, CloseIsRefusedWhileARunFeedsThePreviewAndEscCancels) {
  PreviewFixture F({{u"a"}});
  TvqrPreviewForm* W = F.Open();
  TvqrPreview* P = W->PreviewControl();
  P->InternalOnProgressStart(F.Report.get(), ptRunning, 0);
  EXPECT_TRUE(P->Running());
  EXPECT_FALSE(W->PrintB->Enabled());
  W->Close();
  EXPECT_TRUE(W->Visible());
  Word Esc = VK_ESCAPE;
  W->Perform(WM_KEYDOWN, Esc, 0);
  EXPECT_TRUE(F.Report->Terminated());
  P->InternalOnProgressStop(F.Report.get(), ptRunning, 0);
  EXPECT_TRUE(W->PrintB->Enabled() == (P->PageCount() > 0));
  EXPECT_EQ(W->CancelB->Caption(), u"Закрыть");
}

TEST(vqrCtrls, ScrollWindowPositionsMixColorsAndListHeight) {
  InitControls();
  TvqrScrollWin W(nullptr);
  W.SetVertPage(800);
  W.SetVertRange(500);
  W.SetVertPosition(100);
  EXPECT_EQ(W.VertPosition(), 0);
  W.SetHorzPage(300);
  W.SetHorzRange(1200);
  W.SetHorzPosition(5000);
  EXPECT_EQ(W.HorzPosition(), 900);
  const TColor Mix = MixColors(TColor(RGB(255, 0, 0)), TColor(RGB(0, 0, 255)), 30);
  EXPECT_EQ(GetRValue(Mix), 77);
  EXPECT_EQ(GetBValue(Mix), 179);
  EXPECT_EQ(MixColors(TColor(RGB(255, 0, 0)), TColor(RGB(0, 0, 255)), 300), Mix);
  TvqrComboBox Box(nullptr);
  EXPECT_EQ(Box.DropDownHeight(), 15);
  for (int I = 0; I < 10; ++I) Box.Items()->Add(IntToStr(I));
  EXPECT_EQ(Box.DropDownHeight(), 106);
  EXPECT_EQ(MinWord(0x10005, 7), 0x10005);
}

// The flat zoom box: its frame and button light up under the mouse and while dropped down, and
// it drops a list ListWidth wide.
TEST(vqrCtrls, FlatComboBoxLightsUpAndDropsItsListWidth) {
  InitControls();
  TForm Form(nullptr);
  Form.SetBounds(0, 0, 200, 100);
  auto* Focus = new TEdit(&Form);   // takes the focus, so the box is highlighted by the mouse only
  Focus->SetParent(&Form);
  Focus->SetTop(40);
  auto* Box = new TvqrComboBox(&Form);
  Box->SetParent(&Form);
  Box->SetBounds(4, 2, 49, 19);
  Box->SetListWidth(100);
  for (const char16_t* Z : {u"50%", u"100%", u"200%"}) Box->Items()->Add(Z);
  Form.Show();
  Focus->SetFocus();
  auto Corner = [&] {
    TBitmap Face(49, 19);
    Box->PaintTo(Face.Canvas(), 0, 0);
    return std::make_pair(Face.PixelRGB(0, 0), Face.PixelRGB(49 - 5, 9));   // frame, button
  };
  const auto Normal = Corner();
  EXPECT_EQ(Box->ButtonState(), 0);
  EXPECT_EQ(Normal.first, ColorToRGB(clBtnFace));
  EXPECT_EQ(Normal.second, ColorToRGB(clBtnFace));
  Box->Perform(CM_MOUSEENTER);
  EXPECT_EQ(Box->ButtonState(), 1);
  EXPECT_EQ(Corner().first, ColorToRGB(clHighlight));
  EXPECT_EQ(Corner().second, ColorToRGB(MixColors(clHighlight, clWindow, 30)));
  Box->SetDroppedDown(true);
  EXPECT_EQ(Box->ButtonState(), 2);
  auto* List = dynamic_cast<TWinControl*>(Box->Components(0));
  ASSERT_NE(List, nullptr);
  EXPECT_EQ(List->Width(), 100);
  EXPECT_EQ(List->Height(), Box->DropDownHeight());
  Box->SetDroppedDown(false);
  Box->Perform(CM_MOUSELEAVE);
  EXPECT_EQ(Corner(), Normal);
  Box->SetEnabled(false);
  EXPECT_EQ(Corner().first, ColorToRGB(clBtnShadow));
}

// The items are a line of the box's font high, also after a font change; a descendant's image
// area left of the text is painted by its hook and the text starts right of it.
TEST(vqrCtrls, FlatComboBoxItemsFollowItsFontAndAnImageAreaPrecedesTheText) {
  InitControls();
  struct TImageBox : TvqrComboBox {
    using TvqrComboBox::TvqrComboBox;
    using TvqrComboBox::SetEditOffset;
    void PaintItemImage(TCanvas* C, int Index, const TRect& R) override {
      Painted = Index;
      FillColorRect(C, R, clRed);
    }
    int Painted = -2;
  };
  TForm Form(nullptr);
  auto* Box = new TImageBox(&Form);
  Box->SetParent(&Form);
  Box->SetBounds(4, 2, 80, 19);
  EXPECT_EQ(Box->ItemHeight(), FontLineHeight(Box->Font()));
  Box->Font()->SetHeight(-24);
  EXPECT_EQ(Box->ItemHeight(), FontLineHeight(Box->Font()));
  EXPECT_GT(Box->ItemHeight(), 24);
  Box->Items()->Add(u"100%");
  Box->SetItemIndex(0);
  Box->SetEditOffset(16);
  TRect Text;
  Box->Perform(EM_GETRECT, 0, LPARAM(&Text));
  EXPECT_EQ(Text.Left, 19);
  Form.Show();
  TBitmap Face(80, 19);
  Box->PaintTo(Face.Canvas(), 0, 0);
  EXPECT_EQ(Box->Painted, 0);
  EXPECT_EQ(Face.PixelRGB(10, 9), ColorToRGB(clRed));
}

}  // namespace

namespace {

TEST(vqrPreview, ARunFeedsFiftyPagesAndRefusesCommandsUntilItEnds) {
  PreviewFixture F({{u"x"}});
  TvqrPreviewForm* W = F.Open();
  TvqrPreview* P = W->PreviewControl();
  // A run in its final pass filling the store, page by page.
  P->InternalOnProgressStart(F.Report.get(), ptRunning, 0);
  EXPECT_TRUE(P->Running());
  EXPECT_EQ(F.Store()->Count(), 0);  // the start empties the preview
  F.Store()->AddSourcePage(F.Source.get());
  for (int I = 0; I < 60; ++I) {
    F.Store()->AddPageAction = apAdd;
    F.Store()->AddPage(F.Source.get());
    P->InternalOnProgress(F.Report.get(), ptRunning, I);
  }
  EXPECT_EQ(P->Workspace->PageList().Count(), 50);  // only the first 50 while running
  EXPECT_EQ(W->CancelB->Caption(), u"Отмена");
  EXPECT_EQ(P->Thumbnail->PageList().Count(), 0);  // the strip waits for the end
  P->DeletePage();
  P->AddPage();
  EXPECT_EQ(F.Store()->Count(), 60);  // refused while running
  P->InternalOnProgressStop(F.Report.get(), ptRunning, 0);
  EXPECT_FALSE(P->Running());
  EXPECT_EQ(P->Workspace->PageList().Count(), 60);
  EXPECT_EQ(P->Thumbnail->PageList().Count(), 60);
  P->DeletePage();
  EXPECT_EQ(F.Store()->Count(), 59);
}

// Closing the window while a report runs in it is refused, and cancels the run as the Cancel
// button does; once the run has ended the window closes.
TEST(vqrPreview, ClosingDuringARunIsRefusedAndCancelsTheRun) {
  PreviewFixture F({{u"x"}});
  TvqrPreviewForm* W = F.Open();
  TvqrPreview* P = W->PreviewControl();
  P->InternalOnProgressStart(F.Report.get(), ptRunning, 0);
  F.Report->SetTerminated(false);
  W->Close();
  EXPECT_TRUE(W->Visible());
  EXPECT_TRUE(F.Report->Terminated());
  P->InternalOnProgressStop(F.Report.get(), ptRunning, 0);
  W->Close();
  EXPECT_FALSE(W->Visible());
}

std::string FileText(const std::string& Name) {
  std::string Text;
  if (FILE* File = fopen(Name.c_str(), "rb")) {
    char Buffer[4096];
    for (size_t N; (N = fread(Buffer, 1, sizeof Buffer, File)) > 0;) Text.append(Buffer, N);
    fclose(File);
  }
  return Text;
}

void WriteFile(const std::string& Name, const std::string& Text) {
  FILE* File = fopen(Name.c_str(), "wb");
  fwrite(Text.data(), 1, Text.size(), File);
  fclose(File);
}

// A file that cannot be read, cut anywhere, naming a source page it lacks, of another kind
// though well formed, or with a damaged name or an unknown class, is told in one box naming
// it; the preview keeps the pages, page number and outline it showed.
TEST(vqrPreview, ADamagedFileIsToldOnceAndThePagesShownStay) {
  PreviewFixture F({{u"a"}, {u"b"}});
  TvqrPreview* P = F.Open()->PreviewControl();
  const std::string Saved = PreviewTempFile("vorenta-preview-saved.vt3");
  const std::string Name = PreviewTempFile("vorenta-damaged.vt3");
  const String Told = u"Не удалось прочитать файл \"" + Utf8ToString(Name) + u"\"";
  P->SaveToFile(Utf8ToString(Saved));
  const std::string Text = FileText(Saved);
  // The first page's item named for a source page the file does not hold, its tags matching.
  std::string NoSource = Text;
  NoSource.replace(NoSource.find("</page0>"), 8, "</page3>");
  NoSource.replace(NoSource.find("<page0>"), 7, "<page3>");
  const std::string Header = Text.substr(0, Text.find("?>") + 2);
  std::string EmptyPages = Text;
  EmptyPages.erase(EmptyPages.find("<previewpages>") + 14,
                   EmptyPages.find("</previewpages>") - EmptyPages.find("<previewpages>") - 14);
  std::string LostByte = Text;
  LostByte.replace(LostByte.find("<page0>"), 7, "<pagf0>");
  LostByte.replace(LostByte.find("</page0>"), 8, "</pagf0>");
  std::string UnknownClass = Text;
  UnknownClass.replace(UnknownClass.find("<m1 "), 4, "<zz77 ");
  std::vector<std::string> Files{"\x1f\x8b not a prepared report", NoSource, Header, Header + "\n",
                                 Header + "<svg><rect/></svg>",
                                 Header + "<TvqrReport><TvqrReportPage Name=\"Page1\"/></TvqrReport>",
                                 EmptyPages, LostByte, UnknownClass};
  for (size_t Cut = 0; Cut + 1 < Text.size(); Cut += Text.size() / 7) Files.push_back(Text.substr(0, Cut));
  P->SetPageNo(2);
  std::vector<String> Boxes;
  SetErrorBoxHandler([&Boxes](const String&, const String& Box) { Boxes.push_back(Box); });
  for (const std::string& Data : Files) {
    WriteFile(Name, Data);
    Boxes.clear();
    P->LoadFromFile(Utf8ToString(Name));
    ASSERT_EQ(Boxes.size(), 1u) << Data.size();
    EXPECT_NE(Boxes[0].find(Told), String::npos) << ToUtf8(Boxes[0]);
    EXPECT_EQ(P->PageCount(), 2);
    EXPECT_EQ(P->PageNo(), 2);
    EXPECT_EQ(P->Workspace->PageList().Count(), 2);
    EXPECT_FALSE(P->Locked());
  }
  EXPECT_NE(Boxes[0].find(u"файл повреждён или обрезан"), String::npos) << ToUtf8(Boxes[0]);
  Boxes.clear();
  P->LoadFromFile(Utf8ToString(PreviewTempFile("vorenta-no-such-file.vt3")));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find(u"файл не удаётся открыть"), String::npos) << ToUtf8(Boxes[0]);
  WriteFile(Name, NoSource);
  Boxes.clear();
  P->LoadFromFile(Utf8ToString(Name));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find(u"страница 1 ссылается на исходную страницу «3», которой в файле нет"), String::npos)
      << ToUtf8(Boxes[0]);
  WriteFile(Name, UnknownClass);
  Boxes.clear();
  P->LoadFromFile(Utf8ToString(Name));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], Told + u": на странице 1 объект неизвестного класса «zz77».");
  SetErrorBoxHandler(nullptr);
  remove(Name.c_str());
  remove(Saved.c_str());
}

// A file read whole is shown from its first page, with its own outline and pages, whatever
// page was shown before.
TEST(vqrPreview, AFileOpenedIsShownFromItsFirstPageWithItsOutline) {
  PreviewFixture F({{u"a"}, {u"b"}, {u"c"}, {u"d"}});
  TvqrPreview* P = F.Open()->PreviewControl();
  const std::string Name = PreviewTempFile("vorenta-opened.vt3");
  // The file holds an outline entry the tree shown does not (it was filled before).
  F.Store()->Outline()->LevelRoot();
  F.Store()->Outline()->AddItem(u"Итоги", 2);
  P->SaveToFile(Utf8ToString(Name));
  P->SetPageNo(3);
  ASSERT_EQ(P->PageNo(), 3);
  ASSERT_EQ(P->OutlineTree->Items()->Count(), 0);
  std::vector<String> Boxes;
  SetErrorBoxHandler([&Boxes](const String&, const String& Box) { Boxes.push_back(Box); });
  P->LoadFromFile(Utf8ToString(Name));
  SetErrorBoxHandler(nullptr);
  EXPECT_TRUE(Boxes.empty());
  EXPECT_EQ(P->PageCount(), 4);
  EXPECT_EQ(P->PageNo(), 1);
  EXPECT_EQ(P->Workspace->PageNo, 1);
  EXPECT_EQ(P->Workspace->PageList().Count(), 4);
  ASSERT_EQ(P->OutlineTree->Items()->Count(), 1);
  EXPECT_EQ(P->OutlineTree->Items()->GetFirstNode()->Text(), u"Итоги");
  EXPECT_FALSE(P->Locked());
  remove(Name.c_str());
}

// Painting and the mouse over a page whose objects cannot be rebuilt (a file refuses such a
// page, so the store's own item is spoilt here) draw nothing and raise nothing; every other
// page is shown.
TEST(vqrPreview, APageThatCannotBeRebuiltIsPaintedEmpty) {
  PreviewFixture F({{u"a"}, {u"b"}});
  TvqrPreview* P = F.Open()->PreviewControl();
  TvqrXMLItem* Object = F.Store()->PagesItem()->Items(1)->Items(0)->Items(0);
  Object->SetName(u"TNoSuchClass");
  F.Store()->ClearPageCache();
  ASSERT_EQ(P->PageCount(), 2);
  TvqrPreviewWorkspace* W = P->Workspace;
  TBitmap Face;
  Face.SetSize(W->Width(), W->Height());
  for (int Page : {2, 1, 2}) {
    P->SetPageNo(Page);
    const TRect B = W->PageList().GetPageBounds(Page - 1, W->ClientWidth(), W->Zoom, false);
    const int X = B.Left - W->Offset().X + 40, Y = B.Top - W->Offset().Y + 60;
    EXPECT_NO_THROW(W->PaintTo(Face.Canvas(), 0, 0)) << Page;
    EXPECT_NO_THROW(W->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(X, Y))) << Page;
    EXPECT_NO_THROW(W->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(X, Y))) << Page;
    EXPECT_NO_THROW(W->Perform(WM_LBUTTONUP, 0, MAKELPARAM(X, Y))) << Page;
    EXPECT_NO_THROW(P->SetPosition(Page, 10)) << Page;
    EXPECT_NO_THROW(P->GetTopPosition()) << Page;
  }
  EXPECT_NE(F.Store()->ShowablePage(0), nullptr);
  EXPECT_EQ(F.Store()->ShowablePage(1), nullptr);
}

}  // namespace
