// vqrDialogPageTest.cpp - dialog pages with a platform button and edit wrapped by test
// subclasses: captions that follow names, client sizes, the modal showing with the bounds the
// user left, and a cancelled page stopping the report's run.
#include "report/core/vqrDialogPage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Variants.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrClassRTTI.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrDMPClass.h"
#include "script/ks_iinterpreter.h"

// A dialog control a template can name.
class TTestDialogButton : public TvqrDialogControl {
  VORENTA_CLASS(TTestDialogButton, TvqrDialogControl)
public:
  explicit TTestDialogButton(TComponent* AOwner) : TvqrDialogControl(AOwner) { SetControl(new TButton(nullptr)); }
};
REGISTER_CLASS(TTestDialogButton) {}

namespace {

class TTestButtonControl : public TvqrDialogControl {
public:
  explicit TTestButtonControl(TComponent* AOwner) : TvqrDialogControl(AOwner) {
    SetControl(new TButton(nullptr));
  }
};

class TTestEditControl : public TvqrDialogControl {
public:
  explicit TTestEditControl(TComponent* AOwner) : TvqrDialogControl(AOwner) {
    SetControl(new TEdit(nullptr));
  }
};

class TTestLabelControl : public TvqrDialogControl {
public:
  explicit TTestLabelControl(TComponent* AOwner) : TvqrDialogControl(AOwner) {
    SetControl(new TLabel(nullptr));
  }
};

struct DialogPageTest : ::testing::Test {
  void SetUp() override {
    InitControls();
    vqrModuleInitialize();
  }
  void TearDown() override {
    TCustomForm::SetModalHookForTests(nullptr);
    vqrModuleFinalize();
  }
};

TEST_F(DialogPageTest, ControlsSitOnThePageWindowAndCaptionsFollowNames) {
  TvqrDialogPage Page(nullptr);
  auto* Button = new TTestButtonControl(&Page);
  Button->SetName(u"Button1");
  Button->SetCaption(u"Button1");
  Button->SetParent(&Page);
  Button->SetBounds(10.4, 20, 75, 25);
  EXPECT_EQ(Button->Control()->Parent(), Page.DialogForm());
  EXPECT_EQ(Button->Control()->Left(), 10);
  Button->SetName(u"OkButton");
  EXPECT_EQ(Button->Caption(), u"OkButton");
  auto* Edit = new TTestEditControl(&Page);
  Edit->SetParent(&Page);
  Edit->SetCaption(u"Охра");
  Edit->SetName(u"Edit1");
  EXPECT_EQ(Edit->Caption(), u"Охра");
  Page.SetClientWidth(300);
  EXPECT_EQ(Page.DialogForm()->ClientWidth(), 300);
  EXPECT_EQ(Page.Width(), Page.DialogForm()->Width());
}

// Drawn into a picture of the report, each control looks as on its window, at its place.
TEST_F(DialogPageTest, ControlsAreDrawnAtTheirPlaceAsTheyLook) {
  TvqrDialogPage Page(nullptr);
  auto* Button = new TTestButtonControl(&Page);
  Button->SetParent(&Page);
  Button->SetCaption(u"ОК");
  Button->SetBounds(10, 20, 75, 25);
  auto* Label = new TTestLabelControl(&Page);
  Label->SetParent(&Page);
  Label->SetCaption(u"Цвет");
  Label->SetBounds(100, 60, 40, 16);
  TBitmap Picture(200, 100);
  Picture.Canvas()->Brush()->SetColor(clWhite);
  Picture.Canvas()->FillRect(Rect(0, 0, 200, 100));
  for (TvqrComponent* C : Page.Objects())
    static_cast<TvqrReportComponent*>(C)->Draw(Picture.Canvas(), 1, 1, 0, 0);
  EXPECT_EQ(Picture.PixelRGB(9, 19), ColorToRGB(clWhite));
  EXPECT_EQ(Picture.PixelRGB(10 + 74, 20 + 24), ColorToRGB(cl3DDkShadow));   // the button's edge
  EXPECT_EQ(Picture.PixelRGB(10 + 5, 20 + 12), ColorToRGB(clBtnFace));
  bool Text = false;
  for (int X = 100; X < 140; ++X)
    for (int Y = 60; Y < 76; ++Y) Text = Text || Picture.PixelRGB(X, Y) == ColorToRGB(clWindowText);
  EXPECT_TRUE(Text);
  EXPECT_EQ(Picture.PixelRGB(139, 61), ColorToRGB(clBtnFace));
  EXPECT_EQ(Picture.PixelRGB(141, 61), ColorToRGB(clWhite));
}

// A page's controls are freed under the loading lock: another thread loading a report waits.
TEST_F(DialogPageTest, ControlsAreFreedUnderTheLoadingLock) {
  std::future<void> Loader;
  bool LoaderWaited = false;
  struct TWatchedControl : TTestButtonControl {
    TWatchedControl(TComponent* AOwner, std::future<void>& L, bool& W)
        : TTestButtonControl(AOwner), Loader(L), Waited(W) {}
    ~TWatchedControl() override {
      Loader = std::async(std::launch::async, [] {
        vqrLockXMLLoading();
        vqrUnlockXMLLoading();
      });
      Waited = Loader.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout;
    }
    std::future<void>& Loader;
    bool& Waited;
  };
  auto* Page = new TvqrDialogPage(nullptr);
  (new TWatchedControl(Page, Loader, LoaderWaited))->SetParent(Page);
  delete Page;
  Loader.get();   // the lock was let go
  EXPECT_TRUE(LoaderWaited);
}

// Saved with the report and loaded again, a dialog page keeps its colour, place and event
// names, and its controls their properties.
TEST_F(DialogPageTest, PagesAndControlsKeepTheirPropertiesThroughSaveAndLoad) {
  RegisterClass(TTestDialogButton::ClassInfo());
  TvqrReport Report(nullptr);
  auto* Page = new TvqrDialogPage(&Report);
  Page->SetParent(&Report);
  Page->SetName(u"Dialog1");
  Page->SetColor(clWindow);
  Page->SetLeft(30);
  Page->SetTop(40);
  Page->OnShow = u"Dialog1OnShow";
  Page->OnCloseQuery = u"Dialog1OnCloseQuery";
  auto* Button = new TTestDialogButton(Page);
  Button->SetParent(Page);
  Button->SetName(u"Button1");
  Button->SetBounds(8, 16, 90, 24);
  Button->SetEnabled(false);
  Button->SetHint(u"Подсказка");
  Button->SetShowHint(true);
  Button->SetGroupIndex(3);
  Button->SetVisible(false);
  Button->Font()->SetSize(12);
  TMemoryStream Stream;
  Report.SaveToStream(&Stream);
  Stream.SetPosition(0);
  TvqrReport Loaded(nullptr);
  Loaded.LoadFromStream(&Stream);
  auto* P = dynamic_cast<TvqrDialogPage*>(Loaded.FindObject(u"Dialog1"));
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(P->Color(), clWindow);
  EXPECT_EQ(P->DialogForm()->Color(), clWindow);
  EXPECT_EQ(P->Left(), 30);
  EXPECT_EQ(P->Top(), 40);
  EXPECT_EQ(P->DialogForm()->Left(), 30);
  EXPECT_EQ(P->OnShow, u"Dialog1OnShow");
  EXPECT_EQ(P->OnCloseQuery, u"Dialog1OnCloseQuery");
  auto* B = dynamic_cast<TTestDialogButton*>(Loaded.FindObject(u"Button1"));
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->Control()->Parent(), P->DialogForm());
  EXPECT_EQ(B->Control()->BoundsRect(), Rect(8, 16, 98, 40));
  EXPECT_FALSE(B->Enabled());
  EXPECT_EQ(B->Hint(), u"Подсказка");
  EXPECT_TRUE(B->ShowHint());
  EXPECT_EQ(B->GroupIndex(), 3);
  EXPECT_FALSE(B->Visible());
  EXPECT_FALSE(B->Control()->Visible());
  EXPECT_FALSE(B->ParentFont());
  EXPECT_EQ(B->Control()->Font()->Size(), 12);
}

// A control takes the page's font while it follows it, and forwards its look to the control.
TEST_F(DialogPageTest, AControlFollowsThePageFontAndForwardsItsLook) {
  TvqrDialogPage Page(nullptr);
  auto* Button = new TTestButtonControl(&Page);
  Button->SetParent(&Page);
  auto* Label = new TTestLabelControl(&Page);
  Label->SetParent(&Page);
  Page.Font()->SetSize(14);
  EXPECT_TRUE(Button->ParentFont());
  EXPECT_EQ(Button->Control()->Font()->Size(), 14);
  Button->Font()->SetSize(9);
  EXPECT_FALSE(Button->ParentFont());
  EXPECT_EQ(Button->Control()->Font()->Size(), 9);
  Button->SetParentFont(true);
  EXPECT_EQ(Button->Control()->Font()->Size(), 14);
  EXPECT_TRUE(Button->Control()->ParentFont());
  Button->SetColor(clYellow);
  Button->SetHint(u"h");
  Button->SetShowHint(true);
  Button->SetTabStop(false);
  EXPECT_EQ(Button->Control()->Color(), clYellow);
  EXPECT_EQ(Button->Control()->Hint(), u"h");
  EXPECT_TRUE(Button->Control()->ShowHint());
  EXPECT_FALSE(Button->TabStop());
  Label->SetTabStop(false);
  EXPECT_TRUE(Label->TabStop());
}

// A control whose parent is no dialog page sits on the module's hidden form; the module's end
// takes it off before freeing the form, and the control lives on.
TEST_F(DialogPageTest, ControlsWithoutAPageSitOnTheSharedFormUntilTheModuleEnds) {
  TvqrReportPage Page(nullptr);
  auto Button = std::make_unique<TTestButtonControl>(nullptr);
  Button->SetParent(&Page);
  TForm* Shared = vqrSharedParentForm();
  EXPECT_EQ(Button->Control()->Parent(), Shared);
  EXPECT_EQ(vqrSharedParentForm(), Shared);
  Button->SetParent(nullptr);
  vqrModuleFinalize();
  EXPECT_EQ(Button->Control()->Parent(), nullptr);
  vqrModuleInitialize();
}

// The module's start installs the preview's hand pointer; the zoom and format pointers have
// no picture and stay the platform's default.
TEST_F(DialogPageTest, TheModuleInstallsTheHandCursor) {
  ASSERT_NE(Screen, nullptr);
  EXPECT_NE(Screen->Cursors(crHand), nullptr);
  EXPECT_EQ(Screen->Cursors(crZoom), nullptr);
  EXPECT_EQ(Screen->Cursors(crFormat), nullptr);
}

TEST_F(DialogPageTest, ShownModallyItKeepsWhereTheUserLeftIt) {
  TvqrDialogPage Page(nullptr);
  auto* Button = new TTestButtonControl(&Page);
  Button->SetParent(&Page);
  Page.SetCaption(u"Параметры");
  TCustomForm::SetModalHookForTests([](TCustomForm* Form) {
    Form->SetBounds(40, 50, 320, 200);
    Form->SetOnCloseQuery(nullptr);
    Form->SetModalResult(mrOk);
  });
  EXPECT_EQ(Page.ShowModal(), mrOk);
  EXPECT_EQ(Page.DialogForm()->Caption(), u"Параметры");
  Page.UpdateBounds();
  EXPECT_EQ(Page.Left(), 40);
  EXPECT_EQ(Page.Top(), 50);
  EXPECT_EQ(Page.Width(), 320);
  EXPECT_EQ(Page.DialogForm()->FormStyle(), fsStayOnTop);
}

TEST_F(DialogPageTest, ACancelledPageStopsTheRunAndAnEmptyPageIsNotShown) {
  TvqrReport Report(nullptr);
  auto* Empty = new TvqrDialogPage(&Report);
  Empty->SetParent(&Report);
  EXPECT_TRUE(vqrRunDialogPages(&Report));  // no controls: not shown
  auto* Page = new TvqrDialogPage(&Report);
  Page->SetParent(&Report);
  (new TTestButtonControl(Page))->SetParent(Page);
  int Shown = 0;
  TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
    ++Shown;
    Form->SetOnCloseQuery(nullptr);
    Form->SetModalResult(mrCancel);
  });
  EXPECT_FALSE(vqrRunDialogPages(&Report));
  EXPECT_EQ(Shown, 1);
  EXPECT_FALSE(Report.PrepareReport(true));
  EXPECT_EQ(Shown, 2);
}

// A report script shows a dialog page, reads and sets its modal result and focuses a control
// on it; the dot-matrix classes are known by name.
TEST_F(DialogPageTest, ScriptsShowDialogPagesAndFocusTheirControls) {
  vqrRegisterClassRTTI();
  TvqrDialogPage Page(nullptr);
  auto* Edit = new TTestEditControl(&Page);
  Edit->SetParent(&Page);
  auto* Button = new TTestButtonControl(&Page);
  Button->SetParent(&Page);
  TWinControl* FocusedWhenShown = nullptr;
  TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
    FocusedWhenShown = Form->ActiveControl();
    Form->SetOnCloseQuery(nullptr);
    Form->SetModalResult(mrOk);
  });
  TksScript S;
  S.AddRTTI();
  String Output;
  S.AddMethod(u"procedure Out(v: Variant)", [&](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
    Output += VarToStr(H->GetParam(0)) + u" ";
    return Variant(0);
  });
  S.AddObject(u"Page1", &Page);
  S.AddObject(u"Button1", Button);
  S.SetText(u"var d: TvqrDMPPage; m: TvqrDMPMemoView; c: TvqrDMPCommand; l: TvqrDMPLineView;\r\n"
            u"begin Button1.SetFocus; Out(Page1.ShowModal); Out(Page1.ModalResult);\r\n"
            u"  Page1.ModalResult := 2; Out(Page1.ModalResult) end.");
  ASSERT_TRUE(S.Compile()) << StringToUtf8(S.ErrorPos() + u" " + S.ErrorMsg());
  S.Execute();
  EXPECT_EQ(Output, u"1 1 2 ");  // mrOk, mrOk, mrCancel
  EXPECT_EQ(FocusedWhenShown, Button->Control());  // not the first control, which has focus by default
}

}  // namespace
