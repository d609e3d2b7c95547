// vqrPreviewToolCommandsScreenTest.cpp - the preview's keys after every command of its window:
// each tool button clicked (the export button's drop-down menu too), each entry of the
// right-click menu chosen and each shortcut pressed through X input, its dialog answered every
// way it can end (a file chosen, cancelled, a file that cannot be read or written, a text not
// found, no printer), then every key of the preview's table pressed through X input in a drawn
// order. After the command the focus is where the keys work; after every key the page moved as
// the table says and the focus stayed; after the keys the page area shows what a full paint
// shows. The file dialogs and message boxes are the system's own, answered by keys once the
// window manager has made them active, as the preview's own forms are: the preview window loses
// the activation and gets it back as a user's does.
// Runs under Xvfb (ctest label "xserver") in parts side by side, each on a server of its own:
// part P takes the cases whose place in the table is P modulo the parts. PREVIEW_TOOL_KEYS_SEED
// and _CASES repeat or widen a part's run (every case of the part once in a drawn order, then
// drawn cases of it).
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/controls/Dialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/TreeView.h"
#include "platform/controls/tests/support/ShownOnScreen.h"
#include "platform/controls/tests/support/UnderWindowManager.h"
#include "platform/controls/tests/support/XInput.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/GeneratorRun.h"
#include "report/core/vqrPrinter.h"
#include "report/core/vqrUtils.h"
#include "report/output/vqrExportPDF.h"
#include "report/output/vqrExportPDFDialogForm.h"
#include "report/output/vqrPreviewPageSettings.h"
#include "report/output/vqrSearchDialog.h"
#include "report/output/tests/PreviewKeyTable.h"

namespace fs = std::filesystem;

namespace {

// How a dialog is answered: taken (with a file or a search text typed) or cancelled.
struct TReply {
  bool Accept = false;
  String Text;
};

// The system's own dialogs (file dialogs, message boxes), shown as they are and answered
// through X as a user answers them once one has the window manager's focus: a path typed and
// Return, or Escape; a box taken with Return. Every box's text is kept.
class TAnsweredDialogs : public IDialogService {
public:
  explicit TAnsweredDialogs(std::unique_ptr<IDialogService> System) : FSystem(std::move(System)) {}
  std::deque<TReply> FileReplies;
  std::vector<String> Boxes;

  TModalResult MessageBox(const TMessageBoxRequest& R) override {
    Boxes.push_back(R.Text);
    xinput::TWhenReady Answer(xinput::ModalWindowActive, UntilClosed([] { xinput::Key("Return"); }));
    return FSystem->MessageBox(R);
  }
  bool FileDialog(TFileDialogRequest& R) override {
    if (FileReplies.empty()) {
      ADD_FAILURE() << "a file dialog nobody expected";
      return false;
    }
    const TReply Reply = FileReplies.front();
    FileReplies.pop_front();
    xinput::TWhenReady Answer(xinput::ModalWindowActive, UntilClosed([&] {
      if (Reply.Accept) {
        xinput::Key("ctrl+a");
        xinput::Type(ToUtf8(Reply.Text));
      }
      xinput::Key(Reply.Accept ? "Return" : "Escape");
    }));
    return FSystem->FileDialog(R);
  }
  bool FontDialog(TFontDialogRequest&) override { return Unexpected("font"); }
  bool ColorDialog(TColorDialogRequest&) override { return Unexpected("colour"); }
  bool PrintDialog(TPrintDialogRequest&) override { return Unexpected("print"); }
  bool InputQuery(TInputQueryRequest&) override { return Unexpected("input"); }

private:
  // The answer given again while the dialog stays: on a loaded machine the window manager may
  // call a dialog active before its own focus is set, and keys sent then are lost. Whether it
  // stays is the dialog's own word: the window manager may call the window behind it active
  // for a moment (the one a form just closed handed the activation back to) before the dialog
  // has it. A dialog still open after the last try is closed and fails the case.
  static std::function<void()> UntilClosed(std::function<void()> Keys) {
    return [Keys] {
      for (int Try = 0; Try < 5 && xinput::AnsweredWindowShows(); ++Try) {
        Keys();
        xinput::WaitFor([] { return !xinput::AnsweredWindowShows(); }, 4000);
      }
    };
  }
  static bool Unexpected(const char* What) {
    ADD_FAILURE() << "a " << What << " dialog nobody expected";
    return false;
  }
  std::unique_ptr<IDialogService> FSystem;
};

enum TOutcome { oNone, oChosen, oCancelled, oFailed, oNoPrinter };
const char* OutcomeName(TOutcome O) {
  static const char* Names[] = {"no dialog", "chosen", "cancelled", "failed", "no printer"};
  return Names[O];
}
enum TWay { wButton, wMenu, wShortcut };
const char* WayName(TWay W) {
  static const char* Names[] = {"tool button", "right-click menu", "shortcut"};
  return Names[W];
}

// One command of the window, each way it is given, each way its dialog can end.
struct TCommand {
  std::string Name;
  TToolButton* Button = nullptr;   // null: none
  String MenuCaption;              // empty: not in the right-click menu
  std::string Shortcut;            // empty: none
  std::vector<TOutcome> Outcomes;
};

struct TCase {
  const TCommand* Command;
  TWay Way;
  TOutcome Outcome;
};

constexpr int PreviewToolParts = 4;

class PreviewToolCommandsScreen : public xinput::UnderWindowManager, public ::testing::WithParamInterface<int> {
protected:
  void SetUpWindows() override {
    F = std::make_unique<PreviewFixture>(LinedPages(u"row"));
    OutlineEveryPage(*F, 6);
    F->Report->PreviewOptions()->SetAllowEdit(true);
    PrinterList()->SetPrintersForTests({});
    PrintDialog = PrintDialogHook();
    SetErrorBoxHandler([](const String& Caption, const String& Text) { MessageBox(nullptr, Text, Caption, MB_ICONERROR); });
    Pdf = std::make_unique<TvqrPDFExport>(nullptr);
    Pdf->SetShowProgress(false);
    Pdf->SetOpenAfterExport(false);
    fs::create_directories(Folder);
    fs::create_directories(Blocked);
    W = F->Open();
    W->SetBounds(0, 0, 820, 620);
    P = W->PreviewControl();
    OldService = SetDialogService(nullptr);
    auto Service = std::make_unique<TAnsweredDialogs>(SetDialogService(nullptr));
    Dialogs = Service.get();
    SetDialogService(std::move(Service));
    xinput::FocusWindowOf(W);
    ASSERT_TRUE(xinput::WaitForWindowFocus(W));
    // A file to open, and one cut short that cannot be read.
    P->SaveToFile(Utf8ToString(GoodFile.string()));
    const auto Whole = fs::file_size(GoodFile);
    fs::copy_file(GoodFile, CutFile, fs::copy_options::overwrite_existing);
    fs::resize_file(CutFile, Whole / 2);
    P->SetZoom(2);
    xinput::WaitPainted();
  }
  void TearDown() override {
    if (!F) return;
    SetErrorBoxHandler(nullptr);
    SetPrintDialogHook(PrintDialog);
    SetDialogService(std::move(OldService));
    F.reset();
    Pdf.reset();
    fs::remove_all(Folder);
  }

  std::vector<TCommand> Commands() {
    return {
        {"print", W->PrintB, u"Печать", "ctrl+p", {oNoPrinter}},
        {"open", W->OpenB, u"Открыть", "ctrl+o", {oChosen, oCancelled, oFailed}},
        {"save", W->SaveB, u"Сохранить", "ctrl+s", {oChosen, oCancelled, oFailed}},
        {"export", W->ExportB, String(), "", {oChosen, oCancelled}},
        {"PDF", W->PdfB, u"Сохранить в PDF", "", {oChosen, oCancelled}},
        {"find", W->FindB, u"Найти", "ctrl+f", {oChosen, oCancelled, oFailed}},
        {"zoom in", W->ZoomPlusB, u"Увеличить", "", {oNone}},
        {"zoom out", W->ZoomMinusB, u"Уменьшить", "", {oNone}},
        {"full screen", W->FullScreenBtn, u"Во весь экран", "F11", {oNone}},
        {"outline", W->OutlineB, String(), "", {oNone}},
        {"thumbnails", W->ThumbB, String(), "", {oNone}},
        {"page settings", W->PageSettingsB, String(), "", {oChosen, oCancelled}},
        {"edit", W->DesignerB, String(), "", {oNone}},
        {"first", W->FirstB, String(), "", {oNone}},
        {"prior", W->PriorB, String(), "", {oNone}},
        {"next", W->NextB, String(), "", {oNone}},
        {"last", W->LastB, String(), "", {oNone}},
    };
  }

  // Whether the focus is where the preview's keys work.
  bool KeysWork() const {
    TWinControl* C = W->ActiveControl();
    return C == P || C == P->Workspace || C == P->OutlineTree || C == P->Thumbnail;
  }
  std::string FocusName() const {
    TWinControl* C = W->ActiveControl();
    if (!C) return "nothing";
    if (C == P) return "the preview";
    if (C == P->Workspace) return "the page";
    if (C == P->OutlineTree) return "the outline";
    if (C == P->Thumbnail) return "the thumbnails";
    if (C == W->ToolBar) return "the tool bar";
    if (C == W->StatusBar) return "the status bar";
    if (C == W) return "the window";
    return ToUtf8(C->ClassName());
  }

  // What the command's dialogs will be answered, and how its end is recognised.
  std::function<bool()> Arrange(const TCommand& C, TOutcome O, std::deque<TReply>& Forms) {
    const bool Accept = O == oChosen || O == oFailed;
    const size_t Boxes = Dialogs->Boxes.size();
    auto Quiet = [this] { return Dialogs->FileReplies.empty() && !AModalFormShows(); };
    auto BoxesMore = [this, Boxes, Quiet](size_t N) { return Quiet() && Dialogs->Boxes.size() == Boxes + N; };
    if (C.Name == "print")
      return [=, this] { return BoxesMore(1) && Dialogs->Boxes.back() == StringTable()->Get(u"clNoPrinters"); };
    if (C.Name == "open") {
      Dialogs->FileReplies.push_back({Accept, Utf8ToString((O == oFailed ? CutFile : GoodFile).string())});
      return [=] { return BoxesMore(O == oFailed ? 1 : 0); };
    }
    if (C.Name == "save") {
      // The file is written with the extension ".vt3": where a folder has that name, it fails.
      const fs::path To = O == oFailed ? Folder / "blocked.txt" : SavedFile;
      fs::remove(SavedFile);
      Dialogs->FileReplies.push_back({Accept, Utf8ToString(To.string())});
      return [=, this] { return BoxesMore(O == oFailed ? 1 : 0) && fs::exists(SavedFile) == (O == oChosen); };
    }
    if (C.Name == "export" || C.Name == "PDF") {
      fs::remove(PdfFile);
      Pdf->SetDefaultPath(Utf8ToString(Folder.string()) + u"/");
      Pdf->SetFileName(u"out.pdf");
      Forms.push_back({Accept, String()});
      if (Accept) Dialogs->FileReplies.push_back({true, Utf8ToString(PdfFile.string())});
      return [=, this] { return BoxesMore(0) && fs::exists(PdfFile) == Accept; };
    }
    if (C.Name == "find") {
      Forms.push_back({Accept, O == oFailed ? u"zzz" : u"row"});
      return [=] { return BoxesMore(O == oFailed ? 1 : 0); };
    }
    if (C.Name == "page settings") {
      Forms.push_back({Accept, String()});
      return [=] { return BoxesMore(0); };
    }
    // The commands without a dialog, by what they did.
    const double Zoom = P->Zoom();
    const bool Outline = P->OutlineTree->Visible(), Thumbnails = P->Thumbnail->Visible();
    P->SetPageNo(3);
    if (C.Name == "zoom in") return [=, this] { return P->Zoom() == Zoom + 0.25; };
    if (C.Name == "zoom out") return [=, this] { return P->Zoom() == Zoom - 0.25; };
    if (C.Name == "full screen") return [this] { return W->FullScreen(); };
    if (C.Name == "outline") return [=, this] { return P->OutlineTree->Visible() != Outline; };
    if (C.Name == "thumbnails") return [=, this] { return P->Thumbnail->Visible() != Thumbnails; };
    if (C.Name == "first") return [this] { return P->PageNo() == 1; };
    if (C.Name == "prior") return [this] { return P->PageNo() == 2; };
    if (C.Name == "next") return [this] { return P->PageNo() == 4; };
    if (C.Name == "last") return [this] { return P->PageNo() == 6; };
    // Nothing to see of "edit" (no designer in this program): the click's release is in once
    // a round trip to the server behind it is done.
    return [] {
      xinput::WaitPainted();
      return true;
    };
  }

  static bool AModalFormShows() {
    for (int I = 0; I < Screen->FormCount(); ++I)
      if (Screen->Forms(I)->Modal() && Screen->Forms(I)->Visible()) return true;
    return false;
  }

  // The command given through X input the way asked.
  void Give(const TCommand& C, TWay Way) {
    if (Way == wShortcut) return xinput::Key(C.Shortcut);
    if (Way == wMenu) return ChooseFromMenu(Centre(P->Workspace), C.MenuCaption);
    if (C.Name == "export") {
      const std::string Item = ToUtf8(Pdf->GetDescription()) + "...";
      return ChooseFromMenu(C.Button->ClientToScreen({C.Button->Width() - 5, C.Button->Height() / 2}),
                            Utf8ToString(Item), 1);
    }
    xinput::Click(Centre(C.Button));
  }
  void ChooseFromMenu(TPoint At, const String& Caption, int Button = 3) {
    xinput::TWhenReady Choose([] { return xinput::ShownMenu() != nullptr; }, [&] {
      TPoint Item;
      ASSERT_TRUE(xinput::MenuItemPoint(xinput::ShownMenu(), ToUtf8(Caption), Item)) << ToUtf8(Caption);
      xinput::Click(Item);
    });
    xinput::Click(At, Button);
    ASSERT_TRUE(xinput::WaitFor([&] { return Choose.Ran(); }, 10000)) << "no menu for " << ToUtf8(Caption);
  }

  TvqrPrintDialogHook PrintDialog;
  std::unique_ptr<PreviewFixture> F;
  std::unique_ptr<TvqrPDFExport> Pdf;
  std::unique_ptr<IDialogService> OldService;
  TAnsweredDialogs* Dialogs = nullptr;
  // Under the test's own temporary folder: what a crash leaves goes with that folder.
  const fs::path Folder = fs::temp_directory_path() / "preview-tools";
  const fs::path GoodFile = Folder / "good.vt3";
  const fs::path CutFile = Folder / "cut.vt3";
  const fs::path SavedFile = Folder / "saved.vt3";
  const fs::path PdfFile = Folder / "out.pdf";
  const fs::path Blocked = Folder / "blocked.vt3";
  TvqrPreviewForm* W = nullptr;
  TvqrPreview* P = nullptr;
};

TEST_P(PreviewToolCommandsScreen, EveryKeyAnswersAfterEveryCommandWhateverItsDialogDid) {
  const std::vector<TCommand> Commands = this->Commands();
  std::vector<TCase> All;
  for (const TCommand& C : Commands)
    for (TOutcome O : C.Outcomes) {
      if (C.Button) All.push_back({&C, wButton, O});
      if (!C.MenuCaption.empty()) All.push_back({&C, wMenu, O});
      if (!C.Shortcut.empty()) All.push_back({&C, wShortcut, O});
    }
  std::vector<TCase> Cases;
  for (size_t I = size_t(GetParam()); I < All.size(); I += PreviewToolParts) Cases.push_back(All[I]);
  const TGeneratorRun Run = GeneratorRun("PREVIEW_TOOL_KEYS", int(Cases.size()));
  std::mt19937 Rng(Run.Seed);
  // Every case once in a drawn order, then drawn ones as far as the run asks.
  std::shuffle(Cases.begin(), Cases.end(), Rng);
  TPreviewKeyTable KeyTable(P, u"row");
  const std::vector<TPreviewKey> Table = KeyTable.Keys();
  for (int N = 0; N < Run.Cases; ++N) {
    const TCase Case = N < int(Cases.size()) ? Cases[N] : Cases[Rng() % Cases.size()];
    const std::string What = Case.Command->Name + " by " + WayName(Case.Way) + ", " + OutcomeName(Case.Outcome);
    SCOPED_TRACE("case " + std::to_string(N) + ": " + What);
    // The preview's own modal forms (search, page settings, PDF options) answered through X
    // once they show.
    std::deque<TReply> Forms;
    std::vector<std::unique_ptr<xinput::TModalAnswer>> Answers;
    const std::function<bool()> Ended = Arrange(*Case.Command, Case.Outcome, Forms);
    for (const TReply& Reply : Forms)
      Answers.push_back(std::make_unique<xinput::TModalAnswer>(
          [](TCustomForm* Form) {
            return dynamic_cast<TvqrSearchDialog*>(Form) || dynamic_cast<TvqrPageSettingsForm*>(Form) ||
                   dynamic_cast<TvqrPDFExportDialog*>(Form);
          },
          [Reply](TCustomForm* Form) {
            if (auto* Search = dynamic_cast<TvqrSearchDialog*>(Form); Search && Reply.Accept) {
              Search->TextE->SetText(String());
              xinput::Type(ToUtf8(Reply.Text));
            }
            xinput::Key(Reply.Accept ? "Return" : "Escape");
            xinput::WaitFor([Form] { return Form->ModalResult() != mrNone; });
          }));
    ASSERT_TRUE(xinput::WaitFor([&] { return xinput::ActiveWindow() == xinput::WindowOf(W); }))
        << "the preview's window is not the active one";
    // A tool button or a shortcut leaves the focus where it was; the menu's right click puts it
    // on the page.
    TWinControl* Had = Case.Way == wMenu ? P->Workspace : W->ActiveControl();
    Give(*Case.Command, Case.Way);
    if (HasFatalFailure()) return;
    const auto FormsAnswered = [&] {
      return std::all_of(Answers.begin(), Answers.end(), [](auto& A) { return A->Ran(); });
    };
    ASSERT_TRUE(xinput::WaitFor([&] { return FormsAnswered() && Ended(); }, 15000))
        << "the command did not end as arranged: its forms " << (FormsAnswered() ? "" : "not ")
        << "answered, boxes " << Dialogs->Boxes.size() << ", page " << P->PageNo() << ", zoom " << P->Zoom();
    // The window active again (a dialog gone), the focus is where the keys work.
    EXPECT_TRUE(xinput::WaitFor([&] { return xinput::ActiveWindow() == xinput::WindowOf(W); }))
        << "the preview's window is not the active one after the command";
    xinput::WaitPainted();
    EXPECT_TRUE(xinput::WaitFor([&] { return KeysWork(); })) << "the focus stays on " << FocusName();
    EXPECT_EQ(W->ActiveControl(), Had) << "the focus went to " << FocusName() << ", not back where it was";
    // Every key of the table, in a drawn order.
    std::vector<size_t> Order(Table.size());
    for (size_t I = 0; I < Order.size(); ++I) Order[I] = I;
    std::shuffle(Order.begin(), Order.end(), Rng);
    for (size_t K : Order) {
      const TPreviewKey& Key = Table[K];
      Key.Before();
      xinput::WaitPainted();
      TWinControl* Focus = W->ActiveControl();
      xinput::Key(Key.Name);
      EXPECT_TRUE(xinput::WaitFor(Key.Done)) << Key.Name << " did nothing with the focus on " << FocusName()
                                              << ": page " << P->PageNo();
      EXPECT_EQ(W->ActiveControl(), Focus) << Key.Name << " moved the focus to " << FocusName();
    }
    EXPECT_EQ(PictureDifference(ShownOnScreen(P->Workspace), ShownAfterFullPaint(P->Workspace)), "")
        << "the page shown is not the page's full paint";
    if (W->FullScreen()) {
      // Back in its frame, where the window manager put it again.
      xinput::Key("F11");
      ASSERT_TRUE(xinput::WaitFor([&] {
        const TRect R = xinput::WindowScreenRect(W);
        return !W->FullScreen() && xinput::IsFramed(W) && R.Width() == W->Width() && R.Height() == W->Height();
      }));
      xinput::WaitPainted();
    }
    if (HasFailure()) return;   // one failing case tells; the rest would repeat it
  }
}

INSTANTIATE_TEST_SUITE_P(Parts, PreviewToolCommandsScreen, ::testing::Range(0, PreviewToolParts));

}  // namespace
