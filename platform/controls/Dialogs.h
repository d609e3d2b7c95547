// Dialogs.h - message boxes and the common dialogs, behind one service that tests can answer.
//
// Every message box (MessageBox, MessageDlg, Application->MessageBox) and every common dialog
// (open and save file, font, colour, print, printer setup) is a request to the dialog service.
// The default service shows Qt dialogs with the Russian button captions "ОК", "Отмена", "Да",
// "Нет", ...; tests install a TTestDialogAnswerer that records each request and answers from
// a script, so no test ever waits for a person.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Strings.h"
#include "platform/controls/Controls.h"

// --- message box flags and answers (Win32 values) ------------------------------------------------
enum : unsigned {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF,
  MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
  MB_ICONINFORMATION = 0x40, MB_ICONMASK = 0xF0,
  MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFMASK = 0xF00,
  MB_APPLMODAL = 0x0, MB_TASKMODAL = 0x2000
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

VORENTA_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom);
VORENTA_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll,
             mbNoToAll, mbYesToAll, mbHelp);
VORENTA_SET(TMsgDlgButtons, TMsgDlgBtn);
constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// The caption of a button ("ОК", "Отмена", "Да", "Нет", ...) and the modal result it gives.
String MsgDlgButtonCaption(TMsgDlgBtn Button);
TModalResult MsgDlgButtonResult(TMsgDlgBtn Button);
// The caption of a message dialog of a type ("Предупреждение", "Ошибка", "Информация",
// "Подтверждение"; empty for mtCustom: the application's title).
String MsgDlgTypeCaption(TMsgDlgType Type);

// One message box as the service receives it.
struct TMessageBoxRequest {
  String Text;
  String Caption;
  TMsgDlgType Type = mtCustom;
  std::vector<TMsgDlgBtn> Buttons;   // in display order
  int DefaultIndex = 0;              // index into Buttons
};

// --- common dialogs ------------------------------------------------------------------------------

VORENTA_ENUM(TFileDialogKind, fdOpen, fdSave);
VORENTA_ENUM(TOpenOption, ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir,
             ofShowHelp, ofNoValidate, ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist,
             ofFileMustExist, ofCreatePrompt, ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate,
             ofNoNetworkButton, ofNoLongNames, ofOldStyleDialog, ofNoDereferenceLinks,
             ofEnableIncludeNotify, ofEnableSizing, ofDontAddToRecent, ofForceShowHidden);
VORENTA_SET(TOpenOptions, TOpenOption);

struct TFileDialogRequest {
  TFileDialogKind Kind = fdOpen;
  String Title;
  String InitialDir;
  String FileName;
  String Filter;        // "Описание|*.ext|..." pairs
  int FilterIndex = 1;  // 1-based
  String DefaultExt;
  TOpenOptions Options;
  // The answer.
  std::vector<String> Files;
  // Told while the dialog runs (each may be empty): the folder shown (also when it opens), the
  // file the cursor is on, the filter chosen (1-based). IncludeItem, when set, decides for
  // each entry of the folder whether it is listed.
  std::function<void(const String& Folder)> FolderChanged;
  std::function<void(const String& File)> SelectionChanged;
  std::function<void(int FilterIndex)> TypeChanged;
  std::function<bool(const String& Path)> IncludeItem;
};

struct TFontDialogRequest {
  TFont* Font = nullptr;   // in: the current font; out: the chosen one
  // With ApplyButton the dialog has an Apply button: it puts the font shown into Font and
  // calls Apply, the dialog staying open.
  bool ApplyButton = false;
  std::function<void()> Apply;
};

struct TColorDialogRequest {
  TColor Color = clBlack;
};

struct TPrintDialogRequest {
  bool Setup = false;     // the printer setup dialog rather than the print dialog
  String PrinterName;
  int Copies = 1;
  int FromPage = 0, ToPage = 0, MinPage = 0, MaxPage = 0;
  bool PrintRange = false;   // pages From..To chosen
};

// One line of text asked for (InputBox, InputQuery): Value is the text shown and the answer.
struct TInputQueryRequest {
  String Caption;
  String Prompt;
  String Value;
};

// The service. Each call shows the dialog and answers: a modal result for message boxes,
// true (accepted) or false (cancelled) for the common dialogs, which fill in their request.
class IDialogService {
public:
  virtual ~IDialogService() = default;
  virtual TModalResult MessageBox(const TMessageBoxRequest& Request) = 0;
  virtual bool FileDialog(TFileDialogRequest& Request) = 0;
  virtual bool FontDialog(TFontDialogRequest& Request) = 0;
  virtual bool ColorDialog(TColorDialogRequest& Request) = 0;
  virtual bool PrintDialog(TPrintDialogRequest& Request) = 0;
  virtual bool InputQuery(TInputQueryRequest& Request) = 0;
};

IDialogService& DialogService();
// Installs a service (nullptr: the default one); returns the previous one, which the caller
// then owns.
std::unique_ptr<IDialogService> SetDialogService(std::unique_ptr<IDialogService> Service);

// --- message boxes -------------------------------------------------------------------------------

// Every message box's text passes through Filter before it is shown (a program tells the
// libraries' texts in its users' language); without one texts are shown as they stand.
void SetMessageBoxTextFilter(std::function<String(const String&)> Filter);

// MessageBox with MB_* flags; answers IDOK, IDCANCEL, IDYES, ...
int MessageBox(HWND Wnd, const String& Text, const String& Caption, unsigned Flags);
TModalResult MessageDlg(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                        int HelpContext = 0);
TModalResult MessageDlg(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons,
                        int HelpContext, TMsgDlgBtn DefaultButton);
void ShowMessage(const String& Msg);
// Asks for one line of text: true with Value changed when accepted, false (Value kept) when
// cancelled. InputBox gives the answer, or Default when cancelled.
bool InputQuery(const String& Caption, const String& Prompt, String& Value);
String InputBox(const String& Caption, const String& Prompt, const String& Default);

// --- the common dialog components ----------------------------------------------------------------

VORENTA_ENUM(TFileEditStyle, fsEdit, fsComboBox);
VORENTA_ENUM(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor);
VORENTA_SET(TColorDialogOptions, TColorDialogOption);
VORENTA_ENUM(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly,
             fdForceFontExist, fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel,
             fdNoStyleSel, fdNoVectorFonts, fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly,
             fdApplyButton);
VORENTA_SET(TFontDialogOptions, TFontDialogOption);
VORENTA_ENUM(TFontDialogDevice, fdScreen, fdPrinter, fdBoth);
VORENTA_ENUM(TPrintDialogOption, poPrintToFile, poPageNums, poSelection, poWarning, poHelp,
             poDisablePrintToFile);
VORENTA_SET(TPrintDialogOptions, TPrintDialogOption);
VORENTA_ENUM(TPrintRange, prAllPages, prSelection, prPageNums);

// The base of the common dialogs: Execute shows the dialog and says whether it was accepted;
// OnShow and OnClose fire around the dialog.
class TCommonDialog : public TComponent {
  VORENTA_CLASS(TCommonDialog, TComponent)
public:
  using TComponent::TComponent;
  virtual bool Execute() = 0;

  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value) { FCtl3D = Value; }
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  const TNotifyEvent& OnShow() const { return FOnShow; }
  void SetOnShow(TNotifyEvent Value) { FOnShow = std::move(Value); }
  const TNotifyEvent& OnClose() const { return FOnClose; }
  void SetOnClose(TNotifyEvent Value) { FOnClose = std::move(Value); }

protected:
  // Runs Show (the service's dialog) between OnShow and OnClose; OnClose fires also when the
  // dialog fails.
  bool Shown(const std::function<bool()>& Show);

private:
  bool FCtl3D = true;
  int FHelpContext = 0;
  TNotifyEvent FOnShow, FOnClose;
};

using TCanCloseEvent = std::function<void(TObject* Sender, bool& CanClose)>;
// An entry of the folder an open dialog shows: its dialog and its full path.
struct TOFNotifyEx {
  TObject* Dialog = nullptr;
  String Path;
};
using TIncludeItemEvent = std::function<void(const TOFNotifyEx& OFNotifyEx, bool& Include)>;

class TOpenDialog : public TCommonDialog {
  VORENTA_CLASS(TOpenDialog, TCommonDialog)
public:
  explicit TOpenDialog(TComponent* AOwner);
  ~TOpenDialog() override;
  bool Execute() override;
  const String& FileName() const { return FFileName; }
  void SetFileName(const String& Value) { FFileName = Value; }
  const std::vector<String>& Files() const { return FFiles; }
  const String& Filter() const { return FFilter; }
  void SetFilter(const String& Value) { FFilter = Value; }
  int FilterIndex() const { return FFilterIndex; }
  void SetFilterIndex(int Value) { FFilterIndex = Value; }
  const String& InitialDir() const { return FInitialDir; }
  void SetInitialDir(const String& Value) { FInitialDir = Value; }
  const String& DefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const String& Value) { FDefaultExt = Value; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  TOpenOptions Options() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { FOptions = Value; }
  TFileEditStyle FileEditStyle() const { return FFileEditStyle; }
  void SetFileEditStyle(TFileEditStyle Value) { FFileEditStyle = Value; }
  // Names offered in the file name's drop-down list.
  TStrings* HistoryList() const { return FHistoryList.get(); }
  void SetHistoryList(TStrings* Value);
  // Asked when the user accepts: a handler that clears CanClose makes Execute answer false.
  const TCanCloseEvent& OnCanClose() const { return FOnCanClose; }
  void SetOnCanClose(TCanCloseEvent Value) { FOnCanClose = std::move(Value); }
  // While the dialog runs: FileName holds the folder entered (OnFolderChange) or the file the
  // cursor is on (OnSelectionChange), FilterIndex the filter chosen (OnTypeChange); they go
  // back to their values when the dialog is cancelled. OnIncludeItem, asked for each entry
  // with ofEnableIncludeNotify in Options, may leave it out of the list.
  const TNotifyEvent& OnFolderChange() const { return FOnFolderChange; }
  void SetOnFolderChange(TNotifyEvent Value) { FOnFolderChange = std::move(Value); }
  const TNotifyEvent& OnSelectionChange() const { return FOnSelectionChange; }
  void SetOnSelectionChange(TNotifyEvent Value) { FOnSelectionChange = std::move(Value); }
  const TNotifyEvent& OnTypeChange() const { return FOnTypeChange; }
  void SetOnTypeChange(TNotifyEvent Value) { FOnTypeChange = std::move(Value); }
  const TIncludeItemEvent& OnIncludeItem() const { return FOnIncludeItem; }
  void SetOnIncludeItem(TIncludeItemEvent Value) { FOnIncludeItem = std::move(Value); }

protected:
  bool DoExecute(TFileDialogKind Kind);

private:
  String FFileName, FFilter, FInitialDir, FDefaultExt, FTitle;
  std::vector<String> FFiles;
  int FFilterIndex = 1;
  TOpenOptions FOptions{ofHideReadOnly, ofEnableSizing};
  TFileEditStyle FFileEditStyle = fsEdit;
  std::unique_ptr<TStrings> FHistoryList;
  TCanCloseEvent FOnCanClose;
  TNotifyEvent FOnFolderChange, FOnSelectionChange, FOnTypeChange;
  TIncludeItemEvent FOnIncludeItem;
};

class TSaveDialog : public TOpenDialog {
  VORENTA_CLASS(TSaveDialog, TOpenDialog)
public:
  using TOpenDialog::TOpenDialog;
  bool Execute() override;
};

using TFDApplyEvent = std::function<void(TObject* Sender, HWND Wnd)>;

class TFontDialog : public TCommonDialog {
  VORENTA_CLASS(TFontDialog, TCommonDialog)
public:
  explicit TFontDialog(TComponent* AOwner);
  ~TFontDialog() override;
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TFontDialogDevice Device() const { return FDevice; }
  void SetDevice(TFontDialogDevice Value) { FDevice = Value; }
  // Sizes the dialog offers (0: no limit); with fdLimitSize a chosen size is kept within them.
  int MinFontSize() const { return FMinFontSize; }
  void SetMinFontSize(int Value) { FMinFontSize = Value; }
  int MaxFontSize() const { return FMaxFontSize; }
  void SetMaxFontSize(int Value) { FMaxFontSize = Value; }
  TFontDialogOptions Options() const { return FOptions; }
  void SetOptions(TFontDialogOptions Value) { FOptions = Value; }
  // The dialog's Apply button (shown with fdApplyButton or a handler): Font holds the font
  // shown, and Wnd is nullptr (the dialog is the service's window, not a control).
  const TFDApplyEvent& OnApply() const { return FOnApply; }
  void SetOnApply(TFDApplyEvent Value) { FOnApply = std::move(Value); }
  bool Execute() override;

private:
  // The font the dialog shows, with fdLimitSize's bounds applied.
  void TakeFont(TFont& Shown);
  std::unique_ptr<TFont> FFont;
  TFDApplyEvent FOnApply;
  TFontDialogDevice FDevice = fdScreen;
  int FMinFontSize = 0, FMaxFontSize = 0;
  TFontDialogOptions FOptions{fdEffects};
};

class TColorDialog : public TCommonDialog {
  VORENTA_CLASS(TColorDialog, TCommonDialog)
public:
  explicit TColorDialog(TComponent* AOwner);
  ~TColorDialog() override;
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  // Lines "ColorA=RRGGBB" .. "ColorP=RRGGBB": the dialog's custom colours.
  TStrings* CustomColors() const { return FCustomColors.get(); }
  void SetCustomColors(TStrings* Value);
  TColorDialogOptions Options() const { return FOptions; }
  void SetOptions(TColorDialogOptions Value) { FOptions = Value; }
  bool Execute() override;

private:
  TColor FColor = clBlack;
  std::unique_ptr<TStrings> FCustomColors;
  TColorDialogOptions FOptions;
};

class TPrintDialog : public TCommonDialog {
  VORENTA_CLASS(TPrintDialog, TCommonDialog)
public:
  using TCommonDialog::TCommonDialog;
  bool Execute() override;
  int Copies() const { return FRequest.Copies; }
  void SetCopies(int Value) { FRequest.Copies = Value; }
  int FromPage() const { return FRequest.FromPage; }
  void SetFromPage(int Value) { FRequest.FromPage = Value; }
  int ToPage() const { return FRequest.ToPage; }
  void SetToPage(int Value) { FRequest.ToPage = Value; }
  int MinPage() const { return FRequest.MinPage; }
  void SetMinPage(int Value) { FRequest.MinPage = Value; }
  int MaxPage() const { return FRequest.MaxPage; }
  void SetMaxPage(int Value) { FRequest.MaxPage = Value; }
  // prPageNums when the pages From..To were chosen.
  TPrintRange PrintRange() const { return FPrintRange; }
  void SetPrintRange(TPrintRange Value) { FPrintRange = Value; }
  bool Collate() const { return FCollate; }
  void SetCollate(bool Value) { FCollate = Value; }
  bool PrintToFile() const { return FPrintToFile; }
  void SetPrintToFile(bool Value) { FPrintToFile = Value; }
  TPrintDialogOptions Options() const { return FOptions; }
  void SetOptions(TPrintDialogOptions Value) { FOptions = Value; }
  const String& PrinterName() const { return FRequest.PrinterName; }
  void SetPrinterName(const String& Value) { FRequest.PrinterName = Value; }

protected:
  // The service's dialog over FRequest: Setup for the printer setup dialog.
  bool Run(bool Setup);

  TPrintDialogRequest FRequest;

private:
  TPrintRange FPrintRange = prAllPages;
  bool FCollate = false, FPrintToFile = false;
  TPrintDialogOptions FOptions;
};

class TPrinterSetupDialog : public TPrintDialog {
  VORENTA_CLASS(TPrinterSetupDialog, TPrintDialog)
public:
  using TPrintDialog::TPrintDialog;
  bool Execute() override;
};

// Makes the common dialogs known by name to form texts.
void RegisterDialogsClasses();

// --- for tests -----------------------------------------------------------------------------------

// Records every request and answers from queues; an unexpected dialog (empty queue) raises
// EInvalidOperation naming the text, so a test never hangs on a dialog nobody expected.
class TTestDialogAnswerer : public IDialogService {
public:
  std::deque<TModalResult> MessageAnswers;
  // Each common-dialog answer fills the request and returns accepted or not.
  std::deque<std::function<bool(TFileDialogRequest&)>> FileAnswers;
  std::deque<std::function<bool(TFontDialogRequest&)>> FontAnswers;
  std::deque<std::function<bool(TColorDialogRequest&)>> ColorAnswers;
  std::deque<std::function<bool(TPrintDialogRequest&)>> PrintAnswers;
  std::deque<std::function<bool(TInputQueryRequest&)>> InputAnswers;
  std::vector<TMessageBoxRequest> Messages;   // every message box shown, in order

  TModalResult MessageBox(const TMessageBoxRequest& Request) override;
  bool FileDialog(TFileDialogRequest& Request) override;
  bool FontDialog(TFontDialogRequest& Request) override;
  bool ColorDialog(TColorDialogRequest& Request) override;
  bool PrintDialog(TPrintDialogRequest& Request) override;
  bool InputQuery(TInputQueryRequest& Request) override;
};
