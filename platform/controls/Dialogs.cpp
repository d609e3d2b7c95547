// Dialogs.cpp - message boxes, the common dialog components, the test answerer and the default
// dialog service over Qt dialogs.
#include "platform/controls/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QSortFilterProxyModel>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPushButton>
#include <QScreen>
#include <QLabel>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/BoxTextWrap_p.h"
#include "platform/controls/Forms.h"
#include "platform/controls/GuardedSlot.h"

REGISTER_CLASS(TCommonDialog) {
  Class.Property("Ctl3D", &TCommonDialog::Ctl3D, &TCommonDialog::SetCtl3D, true)
      .Property("HelpContext", &TCommonDialog::HelpContext, &TCommonDialog::SetHelpContext, 0)
      .Property("OnClose", &TCommonDialog::OnClose, &TCommonDialog::SetOnClose)
      .Property("OnShow", &TCommonDialog::OnShow, &TCommonDialog::SetOnShow);
}
REGISTER_CLASS(TOpenDialog) {
  Class.Property("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt)
      .Property("FileEditStyle", &TOpenDialog::FileEditStyle, &TOpenDialog::SetFileEditStyle, fsEdit)
      .Property("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName)
      .Property("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter)
      .Property("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex, 1)
      .Property("HistoryList", &TOpenDialog::HistoryList, &TOpenDialog::SetHistoryList)
      .Property("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir)
      .Property("Options", &TOpenDialog::Options, &TOpenDialog::SetOptions,
                TOpenOptions{ofHideReadOnly, ofEnableSizing})
      .Property("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle)
      .Property("OnCanClose", &TOpenDialog::OnCanClose, &TOpenDialog::SetOnCanClose)
      .Property("OnFolderChange", &TOpenDialog::OnFolderChange, &TOpenDialog::SetOnFolderChange)
      .Property("OnIncludeItem", &TOpenDialog::OnIncludeItem, &TOpenDialog::SetOnIncludeItem)
      .Property("OnSelectionChange", &TOpenDialog::OnSelectionChange, &TOpenDialog::SetOnSelectionChange)
      .Property("OnTypeChange", &TOpenDialog::OnTypeChange, &TOpenDialog::SetOnTypeChange);
}
REGISTER_CLASS(TSaveDialog) {}
REGISTER_CLASS(TFontDialog) {
  Class.Property("Font", &TFontDialog::Font, &TFontDialog::SetFont)
      .Property("Device", &TFontDialog::Device, &TFontDialog::SetDevice, fdScreen)
      .Property("MinFontSize", &TFontDialog::MinFontSize, &TFontDialog::SetMinFontSize, 0)
      .Property("MaxFontSize", &TFontDialog::MaxFontSize, &TFontDialog::SetMaxFontSize, 0)
      .Property("Options", &TFontDialog::Options, &TFontDialog::SetOptions, TFontDialogOptions{fdEffects})
      .Property("OnApply", &TFontDialog::OnApply, &TFontDialog::SetOnApply);
}
REGISTER_CLASS(TColorDialog) {
  Class.Property("Color", &TColorDialog::Color, &TColorDialog::SetColor, clBlack)
      .Idents(ColorIdents())
      .Property("CustomColors", &TColorDialog::CustomColors, &TColorDialog::SetCustomColors)
      .Property("Options", &TColorDialog::Options, &TColorDialog::SetOptions, TColorDialogOptions{});
}
REGISTER_CLASS(TPrintDialog) {
  Class.Property("Collate", &TPrintDialog::Collate, &TPrintDialog::SetCollate, false)
      .Property("Copies", &TPrintDialog::Copies, &TPrintDialog::SetCopies, 1)
      .Property("FromPage", &TPrintDialog::FromPage, &TPrintDialog::SetFromPage, 0)
      .Property("MinPage", &TPrintDialog::MinPage, &TPrintDialog::SetMinPage, 0)
      .Property("MaxPage", &TPrintDialog::MaxPage, &TPrintDialog::SetMaxPage, 0)
      .Property("Options", &TPrintDialog::Options, &TPrintDialog::SetOptions, TPrintDialogOptions{})
      .Property("PrintToFile", &TPrintDialog::PrintToFile, &TPrintDialog::SetPrintToFile, false)
      .Property("PrintRange", &TPrintDialog::PrintRange, &TPrintDialog::SetPrintRange, prAllPages)
      .Property("ToPage", &TPrintDialog::ToPage, &TPrintDialog::SetToPage, 0);
}
REGISTER_CLASS(TPrinterSetupDialog) {}

void RegisterDialogsClasses() {
  RegisterClasses({TOpenDialog::ClassInfo(), TSaveDialog::ClassInfo(), TFontDialog::ClassInfo(),
                   TColorDialog::ClassInfo(), TPrintDialog::ClassInfo(),
                   TPrinterSetupDialog::ClassInfo()});
}

// ORDER MSGDLGBTN: the tables follow TMsgDlgBtn.
String MsgDlgButtonCaption(TMsgDlgBtn Button) {
  // Captions are indexed by the TMsgDlgBtn value itself, so this array must keep the enum's order
  // from mbYes to mbHelp, eleven entries.
  static const char16_t* const Captions[] = {u"Да", u"Нет", u"ОК", u"Отмена", u"Прервать",
                                             u"Повтор", u"Пропустить", u"Все", u"Нет для всех",
                                             u"Да для всех", u"Справка"};
  return Captions[Button];
}

TModalResult MsgDlgButtonResult(TMsgDlgBtn Button) {
  // These are the modal results in TMsgDlgBtn order. mbHelp maps to mrNone, so a box closed by its
  // help button reports no result.
  static const TModalResult Results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry,
                                         mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
  return Results[Button];
}

// Only the four standard types get a caption. mtCustom and any other value get an empty string,
// which MessageDlg then replaces with the application's title.
String MsgDlgTypeCaption(TMsgDlgType Type) {
  switch (Type) {
    case mtWarning: return u"Предупреждение";
    case mtError: return u"Ошибка";
    case mtInformation: return u"Информация";
    case mtConfirmation: return u"Подтверждение";
    default: return String();
  }
}

namespace {

// String holds char16_t code units, and QString holds UTF-16. Q and S convert unit for unit, with
// no change of encoding, in each direction.
QString Q(const String& S) { return QString::fromUtf16(S.data(), qsizetype(S.size())); }
String S(const QString& Q) { return String(reinterpret_cast<const char16_t*>(Q.utf16()), size_t(Q.size())); }

// The widest a box's text may be: half the screen the box shows on, so that the box with its
// icon, margins and frame stays on the screen.
int BoxTextLimit(const QWidget& Box) {
  // A box not yet placed on a screen measures against the primary screen. With no screen at all,
  // the limit is a fixed 512 pixels. A 1920-pixel-wide screen gives 960.
  const QScreen* Screen = Box.screen() ? Box.screen() : QGuiApplication::primaryScreen();
  return Screen ? Screen->availableGeometry().width() / 2 : 512;
}

// A box as wide as its caption: the window manager cuts a title wider than the title bar, which
// also holds the window's buttons (a short question cut "V o r e n t a" to "V...t a"). The
// caption's font is the window manager's; the margin allows for a larger, bold one. A caption
// too long for the screen is cut by the title bar: the box stays on the screen.
void KeepCaptionWhole(QMessageBox& Box, const String& Caption) {
  constexpr int TitleBarButtons = 96;
  // For a caption 200 pixels wide in the box's font: 200*5/4+96 = 346. That is capped at 1.5 times
  // the text limit, which is 1440 on a 1920 screen, so 346 is kept. The spacer spans every column
  // in a new bottom row, which holds the grid at least that wide.
  const int Width = std::min(QFontMetrics(Box.font()).horizontalAdvance(Q(Caption)) * 5 / 4 + TitleBarButtons,
                             BoxTextLimit(Box) * 3 / 2);
  if (auto* Grid = qobject_cast<QGridLayout*>(Box.layout()))
    Grid->addItem(new QSpacerItem(Width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  Grid->rowCount(), 0, 1, Grid->columnCount());
}

// Ctrl+C puts the box on the clipboard, its caption, text and buttons between lines of dashes,
// as the message boxes of the system the program's users came from do: a box's text can be
// pasted into a mail or a note as it stands. The text is shown plain and wrapped to fit the
// screen (WrappedBoxText); the copy holds it as it was given.
class TCopyableMessageBox : public QMessageBox {
public:
  // FText keeps the unwrapped text for the clipboard, and the label shows the wrapped copy. The
  // text is wrapped with the label's own font, found by the object name QMessageBox gives it. If
  // that label is not found, the text is shown unwrapped.
  void SetBoxText(const QString& Text) {
    FText = Text;
    setTextFormat(Qt::PlainText);
    const auto* Label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    setText(Label ? WrappedBoxText(Text, QFontMetrics(Label->font()), BoxTextLimit(*this)) : Text);
  }

protected:
  void keyPressEvent(QKeyEvent* E) override {
    // Any key other than the platform's copy shortcut gets QMessageBox's usual handling.
    if (!E->matches(QKeySequence::Copy)) return QMessageBox::keyPressEvent(E);
    const QString Line = QStringLiteral("---------------------------\n");
    QString Buttons;
    for (QAbstractButton* Button : buttons()) Buttons += Button->text() + QStringLiteral("   ");
    // A box without a caption is titled with the application's name, as its title bar shows.
    const QString Title =
        windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : windowTitle();
    // For the caption "Error", the text "Disk full" and one OK button, this gives the dashed line,
    // then "Error", the dashed line, "Disk full", the dashed line, "OK" followed by three spaces,
    // and a final dashed line, each on its own line.
    QGuiApplication::clipboard()->setText(Line + Title + u'\n' + Line + FText + u'\n' + Line +
                                          Buttons + u'\n' + Line);
  }

private:
  QString FText;
};

// Lists only the entries the request's IncludeItem keeps.
class TIncludeItemFilter : public QSortFilterProxyModel {
public:
  TIncludeItemFilter(std::function<bool(const String&)> Include, QObject* Parent)
      : QSortFilterProxyModel(Parent), FInclude(std::move(Include)) {}

protected:
  // A source model that is not a QFileSystemModel lets every row through. Otherwise the hook
  // receives the entry's full path, and its answer decides whether the row is listed.
  bool filterAcceptsRow(int Row, const QModelIndex& Parent) const override {
    auto* Files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!Files) return true;
    return FInclude(S(Files->filePath(Files->index(Row, 0, Parent))));
  }

private:
  std::function<bool(const String&)> FInclude;
};

// Icons and type names by the entry's kind and name alone. Qt's own provider asks the MIME
// database, which reads a file whose name says nothing of its type: listing or completing /proc
// read /proc/kmsg, which blocks until the kernel logs something, and a FIFO or a device may
// block the same way. A file dialog reads no file's contents.
class TNameOnlyIconProvider : public QFileIconProvider {
public:
  // Overriding one icon overload would hide the other by C++ name hiding, so this one forwards to
  // the base unchanged.
  QIcon icon(IconType Type) const override { return QFileIconProvider::icon(Type); }
  QIcon icon(const QFileInfo& Info) const override {
    // Folders and roots get the stock folder or drive icon without any MIME lookup.
    if (Info.isDir()) return QFileIconProvider::icon(Info.isRoot() ? Drive : Folder);
    const QMimeType Mime = ByName(Info);
    // Only regular files with a type known from their extension try the icon theme, first the
    // type's own icon and then its generic one. Devices, pipes and unknown names fall back to the
    // plain file icon.
    if (Info.isFile() && !Mime.isDefault()) {
      const QIcon Themed = QIcon::fromTheme(Mime.iconName(), QIcon::fromTheme(Mime.genericIconName()));
      if (!Themed.isNull()) return Themed;
    }
    return QFileIconProvider::icon(File);
  }
  // The MIME database's comment, in the user's language: Qt's own names of a folder, a link or
  // a device have no Russian translation.
  QString type(const QFileInfo& Info) const override {
    // Regular files are typed by name and anything else by kind. When the type has no comment, its
    // MIME name is shown instead.
    const QMimeType Mime = Info.isFile() ? ByName(Info) : ByKind(Info);
    return Mime.comment().isEmpty() ? Mime.name() : Mime.comment();
  }

private:
  static QMimeType ByName(const QFileInfo& Info) {
    // MatchExtension makes the database judge by the file name's extension only, never by opening
    // the file.
    return QMimeDatabase().mimeTypeForFile(Info.fileName(), QMimeDatabase::MatchExtension);
  }
  // A folder, device, pipe or socket by what the system says of the entry, not by its contents.
  static QMimeType ByKind(const QFileInfo& Info) {
    // A directory is named as inode/directory outright. Other non-files are still matched by
    // extension only, so no content is read.
    if (Info.isDir()) return QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory"));
    return QMimeDatabase().mimeTypeForFile(Info, QMimeDatabase::MatchExtension);
  }
};

// The dialog tells the request of the folder it shows (at once, and on each change), of the
// file under its cursor and of the filter chosen.
void ReportFileDialogChanges(QFileDialog& Dialog, const QStringList& Filters, TFileDialogRequest& R) {
  // Qt applies a proxy model only in its own file dialog, so an include filter turns off the
  // native one.
  if (R.IncludeItem) {
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setProxyModel(new TIncludeItemFilter(R.IncludeItem, &Dialog));
  }
  if (R.FolderChanged) {
    // A folder typed, double-clicked, gone back to: the list's model follows each.
    auto Shown = std::make_shared<QString>(Dialog.directory().absolutePath());
    R.FolderChanged(S(*Shown));
    const auto Report = Guarded([&R, Shown](const QString& Folder) {
      if (Folder == *Shown) return;
      *Shown = Folder;
      R.FolderChanged(S(Folder));
    });
    QObject::connect(&Dialog, &QFileDialog::directoryEntered, &Dialog, Report);
    if (auto* Files = Dialog.findChild<QFileSystemModel*>())
      QObject::connect(Files, &QFileSystemModel::rootPathChanged, &Dialog, Report);
  }
  // R is captured by reference. The connections belong to Dialog, which is a local of FileDialog
  // and ends before FileDialog returns.
  if (R.SelectionChanged)
    QObject::connect(&Dialog, &QFileDialog::currentChanged, &Dialog,
                     Guarded([&R](const QString& File) { R.SelectionChanged(S(File)); }));
  if (R.TypeChanged)
    QObject::connect(&Dialog, &QFileDialog::filterSelected, &Dialog,
                     Guarded([&R, Filters](const QString& Filter) {
                       // The reported index is 1-based in Filters. A filter text not in the list
                       // gives indexOf's -1, so 0 is reported.
                       R.TypeChanged(int(Filters.indexOf(Filter)) + 1);
                     }));
}

// The default service: Qt's dialogs, parented to the active form's window when there is one.
class TQtDialogService : public IDialogService {
public:
  // The role decides how the box treats a button. Only Cancel is made the escape button, so a box
  // without Cancel has no escape button set.
  TModalResult MessageBox(const TMessageBoxRequest& R) override {
    RequireApplication();
    TCopyableMessageBox Box;
    Box.setWindowTitle(Q(R.Caption));
    Box.SetBoxText(Q(R.Text));
    switch (R.Type) {
      case mtWarning: Box.setIcon(QMessageBox::Warning); break;
      case mtError: Box.setIcon(QMessageBox::Critical); break;
      case mtInformation: Box.setIcon(QMessageBox::Information); break;
      case mtConfirmation: Box.setIcon(QMessageBox::Question); break;
      default: break;
    }
    std::vector<std::pair<QAbstractButton*, TMsgDlgBtn>> Buttons;
    for (size_t I = 0; I < R.Buttons.size(); ++I) {
      const TMsgDlgBtn B = R.Buttons[I];
      auto Role = (B == mbCancel || B == mbNo || B == mbAbort) ? QMessageBox::RejectRole
                                                               : QMessageBox::AcceptRole;
      QPushButton* Button = Box.addButton(Q(MsgDlgButtonCaption(B)), Role);
      // DefaultIndex counts positions in R.Buttons, not TMsgDlgBtn values.
      if (int(I) == R.DefaultIndex) Box.setDefaultButton(Button);
      if (B == mbCancel) Box.setEscapeButton(Button);
      Buttons.emplace_back(Button, B);
    }
    KeepCaptionWhole(Box, R.Caption);
    Box.exec();
    // Closing the box without clicking any of its buttons falls through to mrCancel.
    for (auto& [Button, B] : Buttons)
      if (Box.clickedButton() == Button) return MsgDlgButtonResult(B);
    return mrCancel;
  }

  static void TakeQtFont(const QFont& Chosen, TFont* Font) {
    Font->SetName(S(Chosen.family()));
    Font->SetSize(Chosen.pointSize());
    TFontStyles Style;
    if (Chosen.bold()) Style << fsBold;
    if (Chosen.italic()) Style << fsItalic;
    if (Chosen.underline()) Style << fsUnderline;
    if (Chosen.strikeOut()) Style << fsStrikeOut;
    Font->SetStyle(Style);
  }

  // The filter string alternates descriptions and patterns, separated by bars. For
  // "Text|*.txt;*.log|All|*" the parts are Text, *.txt;*.log, All and *. Filters then become "Text
  // (*.txt *.log)" and "All (*)". An odd last part, as from a trailing bar, has no pattern and is
  // dropped. An empty filter gives no filters.
  bool FileDialog(TFileDialogRequest& R) override {
    RequireApplication();
    QString Filter;
    String Source = R.Filter;
    std::vector<String> Parts;
    size_t Start = 0;
    while (Start <= Source.size()) {
      size_t Bar = Source.find(u'|', Start);
      if (Bar == String::npos) Bar = Source.size();
      Parts.push_back(Source.substr(Start, Bar - Start));
      Start = Bar + 1;
    }
    QStringList Filters;
    for (size_t I = 0; I + 1 < Parts.size(); I += 2) {
      QString Patterns = Q(Parts[I + 1]).replace(u';', u' ');
      Filters << Q(Parts[I]) + " (" + Patterns + ")";
    }
    TNameOnlyIconProvider Icons;
    QFileDialog Dialog(nullptr, Q(R.Title), Q(R.InitialDir));
    Dialog.setIconProvider(&Icons);
    Dialog.setNameFilters(Filters);
    // FilterIndex is 1-based. Out of range, including 0, it leaves Qt's own choice of filter.
    if (R.FilterIndex >= 1 && R.FilterIndex <= Filters.size()) Dialog.selectNameFilter(Filters[R.FilterIndex - 1]);
    Dialog.setAcceptMode(R.Kind == fdSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Only open mode sets a file mode. Save mode keeps the dialog's default, which lets a new name
    // be typed.
    if (R.Kind == fdOpen)
      Dialog.setFileMode(R.Options.Contains(ofAllowMultiSelect) ? QFileDialog::ExistingFiles
                                                                : QFileDialog::ExistingFile);
    if (!R.DefaultExt.empty()) Dialog.setDefaultSuffix(Q(R.DefaultExt));
    if (!R.FileName.empty()) Dialog.selectFile(Q(R.FileName));
    ReportFileDialogChanges(Dialog, Filters, R);
    if (Dialog.exec() != QDialog::Accepted) return false;
    R.Files.clear();
    for (const QString& F : Dialog.selectedFiles()) R.Files.push_back(S(F));
    // A selected filter not in Filters gives 0 here, as with TypeChanged.
    R.FilterIndex = int(Filters.indexOf(Dialog.selectedNameFilter())) + 1;
    return !R.Files.empty();
  }

  bool FontDialog(TFontDialogRequest& R) override {
    RequireApplication();
    // The initial font carries the name, the size, and bold and italic from the request's font.
    QFont Initial(Q(R.Font->Name()), R.Font->Size());
    Initial.setBold(R.Font->Style().Contains(fsBold));
    Initial.setItalic(R.Font->Style().Contains(fsItalic));
    QFontDialog Dialog(Initial);
    Dialog.setOption(QFontDialog::DontUseNativeDialog);
    auto* Buttons = Dialog.findChild<QDialogButtonBox*>();
    if (R.ApplyButton && Buttons) {
      QPushButton* Apply = Buttons->addButton(QDialogButtonBox::Apply);
      // The Apply button writes the font currently shown into R.Font before calling the request's
      // Apply, so Apply sees what is on screen without the dialog closing.
      QObject::connect(Apply, &QPushButton::clicked, &Dialog, Guarded([&] {
        TakeQtFont(Dialog.currentFont(), R.Font);
        if (R.Apply) R.Apply();
      }));
    }
    if (Dialog.exec() != QDialog::Accepted) return false;
    TakeQtFont(Dialog.selectedFont(), R.Font);
    return true;
  }

  bool ColorDialog(TColorDialogRequest& R) override {
    RequireApplication();
    const TColorRef C = ColorToRGB(R.Color);
    // getColor returns an invalid colour when the user cancels, which is how a refusal is detected
    // here. Only the RGB channels travel back.
    QColor Chosen = QColorDialog::getColor(QColor(GetRValue(C), GetGValue(C), GetBValue(C)));
    if (!Chosen.isValid()) return false;
    R.Color = TColor(RGB(Chosen.red(), Chosen.green(), Chosen.blue()));
    return true;
  }

  // This always throws. TCommonDialog::Shown still fires OnClose before the EPrinter propagates to
  // the caller of Execute.
  bool PrintDialog(TPrintDialogRequest&) override {
    // The printing layer installs a service that knows the printers; without it there are none.
    throw EPrinter(u"There is no default printer currently selected");
  }

  bool InputQuery(TInputQueryRequest& R) override {
    RequireApplication();
    bool Ok = false;
    // Ok stays false on cancel, and R.Value is then left as it was.
    QString Text = QInputDialog::getText(nullptr, Q(R.Caption), Q(R.Prompt), QLineEdit::Normal, Q(R.Value), &Ok);
    if (Ok) R.Value = Text.toStdU16String();
    return Ok;
  }

private:
  // Every dialog call here except PrintDialog checks for this first. Without a QApplication, it
  // raises EInvalidOperation instead of creating a widget.
  static void RequireApplication() {
    if (!QApplication::instance())
      throw EInvalidOperation(u"Dialogs need the application's window system (Application->Initialize)");
  }
};

std::unique_ptr<IDialogService>& ServiceSlot() {
  // The slot is a function-local static, so the Qt service is created on first use and never stays
  // empty.
  static std::unique_ptr<IDialogService> Service = std::make_unique<TQtDialogService>();
  return Service;
}

std::vector<TMsgDlgBtn> ButtonsInOrder(TMsgDlgButtons Buttons) {
  std::vector<TMsgDlgBtn> Result;
  // Buttons come out in enum order from mbYes to mbHelp, whatever order the set was written in.
  for (int B = mbYes; B <= mbHelp; ++B)
    if (Buttons.Contains(TMsgDlgBtn(B))) Result.push_back(TMsgDlgBtn(B));
  return Result;
}

// This is the test answerer's error for a dialog it had no queued answer for. Detail is the box's
// text, or empty for other dialogs.
[[noreturn]] void Unexpected(const char16_t* What, const String& Detail) {
  throw EInvalidOperation(String(u"Unexpected ") + What + u": " + Detail);
}

}  // namespace

// Dialogs are routed through whatever service is installed, the Qt one by default.
IDialogService& DialogService() { return *ServiceSlot(); }

std::unique_ptr<IDialogService> SetDialogService(std::unique_ptr<IDialogService> Service) {
  auto Old = std::move(ServiceSlot());
  // Passing nullptr reinstalls the Qt service. The old service is returned so that a caller, such
  // as a test, can put it back afterwards.
  ServiceSlot() = Service ? std::move(Service) : std::make_unique<TQtDialogService>();
  return Old;
}

// --- message boxes -------------------------------------------------------------------------------

namespace {

std::function<String(const String&)>& BoxTextFilter() {
  // While no filter is set, box text passes unchanged. The filter applies to the text of
  // MessageBox, MessageDlg and ShowMessage, not to captions.
  static std::function<String(const String&)> Filter;
  return Filter;
}

String BoxText(const String& Text) { return BoxTextFilter() ? BoxTextFilter()(Text) : Text; }

}  // namespace

void SetMessageBoxTextFilter(std::function<String(const String&)> Filter) {
  BoxTextFilter() = std::move(Filter);
}

// The window handle is not used. The icon bits choose the dialog type, and any other icon value
// gives mtCustom.
int MessageBox(HWND, const String& Text, const String& Caption, unsigned Flags) {
  TMessageBoxRequest R;
  R.Text = BoxText(Text);
  R.Caption = Caption;
  switch (Flags & MB_ICONMASK) {
    case MB_ICONERROR: R.Type = mtError; break;
    case MB_ICONQUESTION: R.Type = mtConfirmation; break;
    case MB_ICONWARNING: R.Type = mtWarning; break;
    case MB_ICONINFORMATION: R.Type = mtInformation; break;
    default: R.Type = mtCustom;
  }
  // The button layout comes from the type bits. MB_OK and unknown values give a lone OK.
  switch (Flags & MB_TYPEMASK) {
    case MB_OKCANCEL: R.Buttons = {mbOK, mbCancel}; break;
    case MB_ABORTRETRYIGNORE: R.Buttons = {mbAbort, mbRetry, mbIgnore}; break;
    case MB_YESNOCANCEL: R.Buttons = {mbYes, mbNo, mbCancel}; break;
    case MB_YESNO: R.Buttons = {mbYes, mbNo}; break;
    case MB_RETRYCANCEL: R.Buttons = {mbRetry, mbCancel}; break;
    default: R.Buttons = {mbOK}; break;
  }
  // The default-button bits sit from bit 8 up. MB_DEFBUTTON2 (0x100) gives index 1. MB_DEFBUTTON3
  // (0x200) with MB_YESNO gives min(2, 1) = 1, so the index is clamped to the last button.
  R.DefaultIndex = std::min(int((Flags & MB_DEFMASK) >> 8), int(R.Buttons.size()) - 1);
  // IDOK..IDNO have the values of mrOk..mrNo.
  return DialogService().MessageBox(R);
}

// HelpContext is accepted but not passed on.
TModalResult MessageDlg(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpContext,
                        TMsgDlgBtn DefaultButton) {
  (void)HelpContext;
  TMessageBoxRequest R;
  R.Text = BoxText(Msg);
  R.Type = Type;
  R.Caption = MsgDlgTypeCaption(Type);
  // When the type has no caption of its own, the application's title is used, if there is an
  // application.
  if (R.Caption.empty() && Application) R.Caption = Application->Title();
  R.Buttons = ButtonsInOrder(Buttons);
  // If DefaultButton is not in the set, DefaultIndex keeps the request's initial value.
  for (size_t I = 0; I < R.Buttons.size(); ++I)
    if (R.Buttons[I] == DefaultButton) R.DefaultIndex = int(I);
  return DialogService().MessageBox(R);
}

// mbHelp serves as "not found yet". A set holding only Help still selects Help through the loop.
// An empty set leaves mbHelp, which the five-argument overload then finds in no button.
TModalResult MessageDlg(const String& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpContext) {
  // The default button: OK, else Yes, else the first.
  TMsgDlgBtn Default = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbHelp;
  if (Default == mbHelp)
    for (int B = mbYes; B <= mbHelp; ++B)
      if (Buttons.Contains(TMsgDlgBtn(B))) {
        Default = TMsgDlgBtn(B);
        break;
      }
  return MessageDlg(Msg, Type, Buttons, HelpContext, Default);
}

// The request works on a copy of Value. The caller's string changes only when the service reports
// acceptance.
bool InputQuery(const String& Caption, const String& Prompt, String& Value) {
  TInputQueryRequest Request{Caption, Prompt, Value};
  if (!DialogService().InputQuery(Request)) return false;
  Value = Request.Value;
  return true;
}

String InputBox(const String& Caption, const String& Prompt, const String& Default) {
  String Value = Default;
  // On cancel, Default is returned even though the service may have touched the copy.
  return InputQuery(Caption, Prompt, Value) ? Value : Default;
}

void ShowMessage(const String& Msg) {
  TMessageBoxRequest R;
  R.Text = BoxText(Msg);
  // Without an Application object, the caption is empty.
  R.Caption = Application ? Application->Title() : String();
  R.Buttons = {mbOK};
  DialogService().MessageBox(R);
}

// --- components ----------------------------------------------------------------------------------

bool TCommonDialog::Shown(const std::function<bool()>& Show) {
  // OnShow fires before the service is asked. OnClose fires after it, whether it answered or
  // threw, and the exception is then rethrown.
  RaiseEvent(this, FOnShow, this);
  bool Accepted = false;
  try {
    Accepted = Show();
  } catch (...) {
    RaiseEvent(this, FOnClose, this);
    throw;
  }
  RaiseEvent(this, FOnClose, this);
  return Accepted;
}

TOpenDialog::TOpenDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), FHistoryList(std::make_unique<TStringList>()) {}
TOpenDialog::~TOpenDialog() = default;

// The list is copied into the dialog's own TStringList, which the dialog owns. Value itself is not
// kept.
void TOpenDialog::SetHistoryList(TStrings* Value) { FHistoryList->Assign(Value); }

bool TOpenDialog::DoExecute(TFileDialogKind Kind) {
  TFileDialogRequest R;
  R.Kind = Kind;
  R.Title = FTitle;
  R.InitialDir = FInitialDir;
  R.FileName = FFileName;
  R.Filter = FFilter;
  R.FilterIndex = FFilterIndex;
  R.DefaultExt = FDefaultExt;
  R.Options = FOptions;
  const auto Report = [this](const TNotifyEvent& Event) {
    if (Event) Event(this);
  };
  // During the dialog, FileName follows the folder or file under the cursor, so the OnFolderChange
  // and OnSelectionChange handlers can read it. It is restored below if the dialog is not
  // accepted.
  R.FolderChanged = [&](const String& Folder) {
    FFileName = Folder;
    Report(FOnFolderChange);
  };
  R.SelectionChanged = [&](const String& File) {
    FFileName = File;
    Report(FOnSelectionChange);
  };
  R.TypeChanged = [&](int Index) {
    FFilterIndex = Index;
    Report(FOnTypeChange);
  };
  // The include hook exists only with both a handler and ofEnableIncludeNotify. Its presence makes
  // the Qt dialog use its own, non-native widget.
  if (FOnIncludeItem && FOptions.Contains(ofEnableIncludeNotify))
    R.IncludeItem = [this](const String& Path) {
      bool Include = true;
      RaiseEvent(this, FOnIncludeItem, TOFNotifyEx{this, Path}, Include);
      return Include;
    };
  const String OldFileName = FFileName;
  const int OldFilterIndex = FFilterIndex;
  // Acceptance needs the service's yes, at least one file, and OnCanClose leaving CanClose true.
  // Files, FileName and FilterIndex are updated before OnCanClose runs, so the handler sees the
  // choice.
  const bool Accepted = Shown([&] {
    if (!DialogService().FileDialog(R) || R.Files.empty()) return false;
    FFiles = R.Files;
    FFileName = R.Files.front();
    FFilterIndex = R.FilterIndex;
    bool CanClose = true;
    RaiseEvent(this, FOnCanClose, this, CanClose);
    return CanClose;
  });
  if (!Accepted) {
    FFileName = OldFileName;
    FFilterIndex = OldFilterIndex;
  }
  return Accepted;
}

bool TOpenDialog::Execute() { return DoExecute(fdOpen); }
bool TSaveDialog::Execute() { return DoExecute(fdSave); }

TFontDialog::TFontDialog(TComponent* AOwner) : TCommonDialog(AOwner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

// Size limits apply only with fdLimitSize, and 0 means that side is unbounded. With MinFontSize 8,
// a chosen size of 6 becomes 8.
void TFontDialog::TakeFont(TFont& Shown) {
  FFont->Assign(&Shown);
  if (FOptions.Contains(fdLimitSize)) {
    if (FMinFontSize > 0 && FFont->Size() < FMinFontSize) FFont->SetSize(FMinFontSize);
    if (FMaxFontSize > 0 && FFont->Size() > FMaxFontSize) FFont->SetSize(FMaxFontSize);
  }
}

bool TFontDialog::Execute() {
  // The dialog edits a working copy. Cancelling leaves Font as it was, except for any Apply, which
  // has already copied the working font into it.
  TFont Working;
  Working.Assign(FFont.get());
  TFontDialogRequest R;
  R.Font = &Working;
  // An Apply button appears for fdApplyButton or for a set OnApply handler, either one.
  R.ApplyButton = FOptions.Contains(fdApplyButton) || FOnApply;
  R.Apply = [&] {
    TakeFont(Working);
    RaiseEvent(this, FOnApply, this, nullptr);
  };
  return Shown([&] {
    if (!DialogService().FontDialog(R)) return false;
    TakeFont(Working);
    return true;
  });
}

TColorDialog::TColorDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), FCustomColors(std::make_unique<TStringList>()) {}
TColorDialog::~TColorDialog() = default;

void TColorDialog::SetCustomColors(TStrings* Value) { FCustomColors->Assign(Value); }

bool TColorDialog::Execute() {
  // The request carries only the colour. CustomColors and Options are not passed to the service.
  TColorDialogRequest R{FColor};
  return Shown([&] {
    if (!DialogService().ColorDialog(R)) return false;
    FColor = R.Color;
    return true;
  });
}

bool TPrintDialog::Run(bool Setup) {
  // The request starts from the last accepted one and is stored back only on acceptance. A true
  // PrintRange selects prPageNums. A false one turns prPageNums into prAllPages and leaves any
  // other range as it was.
  TPrintDialogRequest R = FRequest;
  R.Setup = Setup;
  R.PrintRange = FPrintRange == prPageNums;
  return Shown([&] {
    if (!DialogService().PrintDialog(R)) return false;
    FRequest = R;
    if (R.PrintRange) FPrintRange = prPageNums;
    else if (FPrintRange == prPageNums) FPrintRange = prAllPages;
    return true;
  });
}

bool TPrintDialog::Execute() { return Run(false); }
bool TPrinterSetupDialog::Execute() { return Run(true); }

// --- the test answerer ---------------------------------------------------------------------------

TModalResult TTestDialogAnswerer::MessageBox(const TMessageBoxRequest& Request) {
  // Every box is recorded before it is answered, including one that then fails for lack of an
  // answer.
  Messages.push_back(Request);
  if (MessageAnswers.empty()) Unexpected(u"message box", Request.Text);
  TModalResult Answer = MessageAnswers.front();
  MessageAnswers.pop_front();
  return Answer;
}

namespace {
// Answers are consumed first in, first out. Each answer function may edit the request as a user
// would, and its result is the dialog's. An empty queue raises EInvalidOperation naming the
// dialog.
template <class R>
bool Answer(std::deque<std::function<bool(R&)>>& Queue, R& Request, const char16_t* What) {
  if (Queue.empty()) Unexpected(What, String());
  auto F = std::move(Queue.front());
  Queue.pop_front();
  return F(Request);
}
}  // namespace

bool TTestDialogAnswerer::FileDialog(TFileDialogRequest& Request) {
  return Answer(FileAnswers, Request, u"file dialog");
}
bool TTestDialogAnswerer::FontDialog(TFontDialogRequest& Request) {
  return Answer(FontAnswers, Request, u"font dialog");
}
bool TTestDialogAnswerer::ColorDialog(TColorDialogRequest& Request) {
  return Answer(ColorAnswers, Request, u"colour dialog");
}
bool TTestDialogAnswerer::PrintDialog(TPrintDialogRequest& Request) {
  return Answer(PrintAnswers, Request, u"print dialog");
}
bool TTestDialogAnswerer::InputQuery(TInputQueryRequest& Request) {
  return Answer(InputAnswers, Request, u"input query");
}
