// DialogsTest.cpp - input queries through the dialog service, and the common dialogs' base.
#include "platform/controls/Dialogs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include "platform/classes/Filer.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/BoxTextWrap_p.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/DataModule.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/TimeRoom.h"

// A data module whose text names a handler of its own for OnCreate.
class TDialogsModule : public TDataModule {
  VORENTA_CLASS(TDialogsModule, TDataModule)
public:
  using TDataModule::TDataModule;
  void ModuleCreate(TObject*) { Created = static_cast<int>(ComponentCount()); }
  int Created = -1;
};

REGISTER_CLASS(TDialogsModule) { Class.Method("ModuleCreate", &TDialogsModule::ModuleCreate); }

namespace {

struct DialogsTest : ::testing::Test {
  void SetUp() override {
    Answers = new TTestDialogAnswerer;
    Previous = SetDialogService(std::unique_ptr<IDialogService>(Answers));
  }
  void TearDown() override { SetDialogService(std::move(Previous)); }
  TTestDialogAnswerer* Answers = nullptr;
  std::unique_ptr<IDialogService> Previous;
};

}  // namespace

TEST_F(DialogsTest, InputQueryAndInputBoxAskTheService) {
  TInputQueryRequest Seen;
  Answers->InputAnswers.push_back([&](TInputQueryRequest& R) {
    Seen = R;
    R.Value = u"Охра";
    return true;
  });
  Answers->InputAnswers.push_back([](TInputQueryRequest& R) {
    R.Value = u"ignored";
    return false;
  });
  String Value = u"Белила";
  EXPECT_TRUE(InputQuery(u"Краска", u"Название:", Value));
  EXPECT_EQ(Value, u"Охра");
  EXPECT_EQ(Seen.Caption, u"Краска");
  EXPECT_EQ(Seen.Prompt, u"Название:");
  EXPECT_EQ(Seen.Value, u"Белила");
  EXPECT_EQ(InputBox(u"C", u"P", u"default"), u"default");  // cancelled
  EXPECT_THROW(InputBox(u"C", u"P", u"x"), EInvalidOperation);  // nobody expected it
}

TEST_F(DialogsTest, CommonDialogsShareTheirBase) {
  for (TClass C : {TOpenDialog::ClassInfo(), TSaveDialog::ClassInfo(), TColorDialog::ClassInfo(),
                   TFontDialog::ClassInfo(), TPrintDialog::ClassInfo(), TPrinterSetupDialog::ClassInfo()})
    EXPECT_TRUE(C->InheritsFrom(TCommonDialog::ClassInfo())) << StringToUtf8(C->Name());
  EXPECT_FALSE(TCommonDialog::ClassInfo()->CanCreate());
  TColorDialog Dialog(nullptr);
  Answers->ColorAnswers.push_back([](TColorDialogRequest& R) {
    R.Color = clRed;
    return true;
  });
  TCommonDialog& Common = Dialog;
  EXPECT_TRUE(Common.Execute());
  EXPECT_EQ(Dialog.Color(), clRed);
}

// A data module's text with each common dialog: every published member the text names is
// read, OnCreate fires once its components are in place, and the text written back keeps
// what differs from the defaults.
TEST_F(DialogsTest, DialogsAndDataModuleReadAndWriteTheirPublishedMembers) {
  RegisterDialogsClasses();
  RegisterClass(TAction::ClassInfo());
  const String Text =
      u"object Module1: TDialogsModule\r\n"
      u"  OldCreateOrder = True\r\n"
      u"  OnCreate = ModuleCreate\r\n"
      u"  object OpenDialog1: TOpenDialog\r\n"
      u"    DefaultExt = 'xml'\r\n"
      u"    Filter = 'Рецепты|*.xml'\r\n"
      u"    FilterIndex = 2\r\n"
      u"    Options = [ofReadOnly, ofFileMustExist]\r\n"
      u"    Title = 'Открыть'\r\n"
      u"  end\r\n"
      u"  object ColorDialog1: TColorDialog\r\n"
      u"    Color = clRed\r\n"
      u"    Options = [cdFullOpen, cdAnyColor]\r\n"
      u"  end\r\n"
      u"  object FontDialog1: TFontDialog\r\n"
      u"    Font.Name = 'Arial'\r\n"
      u"    Device = fdBoth\r\n"
      u"    MaxFontSize = 20\r\n"
      u"    Options = [fdEffects, fdLimitSize]\r\n"
      u"  end\r\n"
      u"  object Save1: TAction\r\n"
      u"    Caption = 'Сохранить'\r\n"
      u"    Checked = True\r\n"
      u"    ShortCut = 16467\r\n"
      u"    OnExecute = ModuleCreate\r\n"
      u"  end\r\n"
      u"  object PrintDialog1: TPrintDialog\r\n"
      u"    Options = [poPageNums, poWarning]\r\n"
      u"    PrintRange = prPageNums\r\n"
      u"    ToPage = 3\r\n"
      u"  end\r\n"
      u"end\r\n";
  TDialogsModule Module(nullptr);
  TextToComponent(Text, &Module);
  EXPECT_EQ(Module.Created, 5);
  auto* Save = static_cast<TAction*>(Module.FindComponent(u"Save1"));
  ASSERT_NE(Save, nullptr);
  EXPECT_TRUE(Save->Checked());
  EXPECT_EQ(Save->ShortCut(), TShortCut(scCtrl | 'S'));
  Module.Created = -1;
  EXPECT_TRUE(Save->Execute());
  EXPECT_EQ(Module.Created, 5) << "OnExecute ran the module's method";
  EXPECT_TRUE(Module.OldCreateOrder());
  auto* Open = static_cast<TOpenDialog*>(Module.FindComponent(u"OpenDialog1"));
  ASSERT_NE(Open, nullptr);
  EXPECT_EQ(Open->Filter(), u"Рецепты|*.xml");
  EXPECT_EQ(Open->FilterIndex(), 2);
  EXPECT_EQ(Open->Options(), (TOpenOptions{ofReadOnly, ofFileMustExist}));
  auto* Color = static_cast<TColorDialog*>(Module.FindComponent(u"ColorDialog1"));
  EXPECT_EQ(Color->Color(), clRed);
  EXPECT_EQ(Color->Options(), (TColorDialogOptions{cdFullOpen, cdAnyColor}));
  auto* Font = static_cast<TFontDialog*>(Module.FindComponent(u"FontDialog1"));
  EXPECT_EQ(Font->Font()->Name(), u"Arial");
  EXPECT_EQ(Font->Device(), fdBoth);
  auto* Print = static_cast<TPrintDialog*>(Module.FindComponent(u"PrintDialog1"));
  EXPECT_EQ(Print->PrintRange(), prPageNums);
  EXPECT_EQ(Print->Options(), (TPrintDialogOptions{poPageNums, poWarning}));
  EXPECT_EQ(Print->ToPage(), 3);
  const String Written = ComponentToText(&Module);
  for (const char16_t* Line : {u"Options = [ofReadOnly, ofFileMustExist]", u"Color = clRed",
                               u"Device = fdBoth", u"PrintRange = prPageNums", u"OnCreate = ModuleCreate",
                               u"ShortCut = 16467", u"OnExecute = ModuleCreate"})
    EXPECT_NE(Written.find(Line), String::npos) << StringToUtf8(Line) << "\n" << StringToUtf8(Written);
  EXPECT_EQ(Written.find(u"FileEditStyle"), String::npos) << "defaults are not written";

  // The members reach the service's dialogs and come back from them.
  Answers->FontAnswers.push_back([](TFontDialogRequest& R) {
    R.Font->SetSize(48);
    return true;
  });
  Answers->PrintAnswers.push_back([](TPrintDialogRequest& R) {
    EXPECT_TRUE(R.PrintRange);
    R.PrintRange = false;
    return true;
  });
  Answers->FileAnswers.push_back([](TFileDialogRequest& R) {
    EXPECT_EQ(R.Options, (TOpenOptions{ofReadOnly, ofFileMustExist}));
    R.Files = {u"/tmp/a.xml"};
    return true;
  });
  EXPECT_TRUE(Font->Execute());
  EXPECT_EQ(Font->Font()->Size(), 20) << "fdLimitSize keeps the size within MaxFontSize";
  EXPECT_TRUE(Print->Execute());
  EXPECT_EQ(Print->PrintRange(), prAllPages);
  int Shown = 0;
  bool Refuse = true;
  Open->SetOnShow([&](TObject*) { ++Shown; });
  Open->SetOnClose([&](TObject*) { ++Shown; });
  Open->SetOnCanClose([&](TObject*, bool& CanClose) { CanClose = !Refuse; });
  EXPECT_FALSE(Open->Execute()) << "OnCanClose refused";
  EXPECT_EQ(Shown, 2);
}

// A handler of OnDestroy that raises does not leave the module's destructor: the error goes
// to the application's handler (none here), and the owned dialogs still go.
TEST_F(DialogsTest, DataModuleOnDestroyThatRaisesDoesNotEscape) {
  InitControls();
  String Reported;
  Application->SetOnException([&](TObject*, const Exception& E) { Reported = E.Message(); });
  bool Ran = false;
  {
    TDataModule Module(nullptr);
    new TOpenDialog(&Module);
    Module.SetOnDestroy([&](TObject*) {
      Ran = true;
      throw EInvalidOperation(u"bad");
    });
  }
  Application->SetOnException(nullptr);
  EXPECT_TRUE(Ran);
  EXPECT_EQ(Reported, u"bad");
}

namespace {

// Runs Step on the first modal dialog of class D that Qt shows, from inside its loop.
template <class D>
void WhenShown(std::function<void(D*)> Step) {
  auto* Timer = new QTimer;
  QObject::connect(Timer, &QTimer::timeout, [Timer, Step] {
    if (auto* Dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
      Timer->stop();
      Timer->deleteLater();
      Step(Dialog);
    }
  });
  Timer->start(10);
}

// Runs the loop until Done() holds, up to a bound counted as the load goes (TimeRoom.h).
bool WaitUntil(const std::function<bool()>& Done) {
  for (time_room::TBound Bound(5000); !Done() && !Bound.Passed();) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return Done();
}

// Runs the loop for Seconds, to watch what the dialog does meanwhile.
void RunFor(std::chrono::seconds Seconds) {
  const auto End = std::chrono::steady_clock::now() + Seconds;
  while (std::chrono::steady_clock::now() < End) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

// The names the dialog's file list shows.
QStringList Listed(QFileDialog* Dialog) {
  auto* View = Dialog->findChild<QListView*>(u"listView"_qs);
  QStringList Names;
  if (!View || !View->model()) return Names;
  for (int Row = 0; Row < View->model()->rowCount(View->rootIndex()); ++Row)
    Names << View->model()->index(Row, 0, View->rootIndex()).data().toString();
  return Names;
}

}  // namespace

// The Qt file dialog tells the open dialog's handlers of the folders entered, the file under
// the cursor and the filter chosen, and lists only what OnIncludeItem keeps; a cancelled
// dialog leaves FileName and FilterIndex as they were.
TEST(QtDialogs, FileDialogReportsFoldersSelectionTypesAndIncludedItems) {
  InitControls();
  Application->Initialize();
  std::unique_ptr<IDialogService> Previous = SetDialogService(nullptr);
  const std::filesystem::path Root = std::filesystem::temp_directory_path() / "vorenta-open-dialog";
  std::filesystem::remove_all(Root);
  std::filesystem::create_directories(Root / "Рецепты");
  for (const char* Name : {"Рецепты/white.xml", "Рецепты/skip.xml", "Рецепты/notes.txt"})
    std::ofstream(Root / std::filesystem::u8path(Name)) << "x";
  TOpenDialog Dialog(nullptr);
  Dialog.SetInitialDir(Utf8ToString(Root.string()));
  Dialog.SetFilter(u"Рецепты|*.xml|Все файлы|*.*");
  std::vector<std::string> Events;
  const auto Tell = [&](const char* What, const String& Value) {
    Events.push_back(std::string(What) + " " + StringToUtf8(Value));
  };
  Dialog.SetOnFolderChange([&](TObject*) { Tell("folder", Dialog.FileName()); });
  Dialog.SetOnSelectionChange([&](TObject*) { Tell("file", Dialog.FileName()); });
  Dialog.SetOnTypeChange([&](TObject*) { Tell("type", IntToStr(Dialog.FilterIndex())); });
  Dialog.SetOnIncludeItem([](const TOFNotifyEx& Item, bool& Include) {
    Include = Item.Path.find(u"skip") == String::npos;
  });
  Dialog.SetOptions(Dialog.Options() + TOpenOptions{ofEnableIncludeNotify});
  const std::string Folder = Root.string() + "/Рецепты";
  QStringList Shown, ShownAll;
  WhenShown<QFileDialog>([&](QFileDialog* D) {
    auto* Name = D->findChild<QLineEdit*>(u"fileNameEdit"_qs);
    ASSERT_NE(Name, nullptr);
    Name->setText(QString::fromStdString(Folder));   // the folder typed and entered
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Name, &Press);
    WaitUntil([&] { return Listed(D).size() == 1; });
    Shown = Listed(D);
    auto* Types = D->findChild<QComboBox*>(u"fileTypeCombo"_qs);
    ASSERT_NE(Types, nullptr);
    QKeyEvent Down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);   // the next filter
    QApplication::sendEvent(Types, &Down);
    WaitUntil([&] { return Listed(D).size() == 2; });
    ShownAll = Listed(D);
    auto* View = D->findChild<QListView*>(u"listView"_qs);
    for (int Row = 0; Row < View->model()->rowCount(View->rootIndex()); ++Row) {
      const QModelIndex Index = View->model()->index(Row, 0, View->rootIndex());
      if (Index.data().toString() == u"white.xml"_qs) View->setCurrentIndex(Index);
    }
    D->reject();
  });
  EXPECT_FALSE(Dialog.Execute());
  SetDialogService(std::move(Previous));
  std::filesystem::remove_all(Root);
  EXPECT_EQ(Shown, QStringList{u"white.xml"_qs}) << "skip.xml left out by the handler";
  ShownAll.sort();
  EXPECT_EQ(ShownAll, (QStringList{u"notes.txt"_qs, u"white.xml"_qs}));
  const std::vector<std::string> Expected{"folder " + Root.string(), "folder " + Folder, "type 2",
                                          "file " + Folder + "/white.xml"};
  EXPECT_EQ(Events, Expected);
  EXPECT_EQ(Dialog.FileName(), u"") << "cancelled: as before";
  EXPECT_EQ(Dialog.FilterIndex(), 1);
}

// The file dialog names the kind of every entry in the user's language: a folder, a link to it
// and a file of a known type, none of them in English.
TEST(QtDialogs, FileDialogNamesEntryKindsInRussian) {
  InitControls();
  Application->Initialize();
  const QLocale Before;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  std::unique_ptr<IDialogService> Previous = SetDialogService(nullptr);
  const std::filesystem::path Root = std::filesystem::temp_directory_path() / "vorenta-save-kinds";
  std::filesystem::remove_all(Root);
  std::filesystem::create_directories(Root / "Отчёты");
  std::ofstream(Root / "order.pdf") << "%PDF-1.4";
  std::filesystem::create_directory_symlink(Root / "Отчёты", Root / "link");
  TSaveDialog Dialog(nullptr);
  Dialog.SetInitialDir(Utf8ToString(Root.string()));
  Dialog.SetFilter(u"Все файлы|*");
  std::map<QString, QString> Kinds;
  WhenShown<QFileDialog>([&](QFileDialog* D) {
    auto* Model = D->findChild<QFileSystemModel*>();
    ASSERT_NE(Model, nullptr);
    const QModelIndex Folder = Model->index(QString::fromStdString(Root.string()));
    WaitUntil([&] { return Model->rowCount(Folder) == 3; });
    for (int Row = 0; Row < Model->rowCount(Folder); ++Row)
      Kinds[Model->index(Row, 0, Folder).data().toString()] = Model->index(Row, 2, Folder).data().toString();
    D->reject();
  });
  EXPECT_FALSE(Dialog.Execute());
  SetDialogService(std::move(Previous));
  QLocale::setDefault(Before);
  std::filesystem::remove_all(Root);
  ASSERT_EQ(Kinds.size(), 3u);
  EXPECT_EQ(Kinds[u"Отчёты"_qs], u"Папка"_qs);
  EXPECT_EQ(Kinds[u"link"_qs], u"Папка"_qs);
  EXPECT_TRUE(Kinds[u"order.pdf"_qs].contains(u"PDF"_qs)) << Kinds[u"order.pdf"_qs].toStdString();
  for (const auto& [Name, Kind] : Kinds) {
    EXPECT_FALSE(Kind.isEmpty()) << Name.toStdString();
    EXPECT_FALSE(Kind.contains(QRegularExpression(u"[a-z]{3,}"_qs))) << Name.toStdString() << ": " << Kind.toStdString();
  }
}

// A handler the file dialog runs from the window system's signals (here the type chosen)
// that raises: the application's exception display shows its message, the dialog stays open
// and goes on telling the next change, and Execute returns as it would have. The window
// system's plain application object stands here: the guard is the signal's own, not the last
// stop the program's application object keeps for events.
TEST(QtDialogs, FileDialogHandlerThatRaisesIsShownAndTheDialogGoesOn) {
  InitControls();
  static int Argc = 1;
  static char Arg0[] = "DialogsTest";
  static char* Argv[] = {Arg0, nullptr};
  std::unique_ptr<QApplication> App(QApplication::instance() ? nullptr
                                                             : new QApplication(Argc, Argv));
  std::unique_ptr<IDialogService> Previous = SetDialogService(nullptr);
  std::vector<String> Reported;
  Application->SetOnException([&](TObject*, const Exception& E) { Reported.push_back(E.Message()); });
  TOpenDialog Dialog(nullptr);
  Dialog.SetInitialDir(Utf8ToString(std::filesystem::temp_directory_path().string()));
  Dialog.SetFilter(u"Рецепты|*.xml|Все файлы|*.*");
  int Types = 0;
  Dialog.SetOnTypeChange([&](TObject*) {
    ++Types;
    throw EInvalidOperation(u"Тип " + IntToStr(Dialog.FilterIndex()) + u" не подходит");
  });
  bool StillOpen = false;
  WhenShown<QFileDialog>([&](QFileDialog* D) {
    auto* Combo = D->findChild<QComboBox*>(u"fileTypeCombo"_qs);
    ASSERT_NE(Combo, nullptr);
    for (Qt::Key Key : {Qt::Key_Down, Qt::Key_Up}) {
      QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
      QApplication::sendEvent(Combo, &Press);
    }
    StillOpen = D->isVisible();
    D->reject();
  });
  bool Chosen = true;
  EXPECT_NO_THROW(Chosen = Dialog.Execute());
  Application->SetOnException(nullptr);
  SetDialogService(std::move(Previous));
  EXPECT_FALSE(Chosen);
  EXPECT_TRUE(StillOpen);
  EXPECT_EQ(Types, 2);
  EXPECT_EQ(Reported, (std::vector<String>{u"Тип 2 не подходит", u"Тип 1 не подходит"}));
}

// The save dialog lists a folder and completes a name typed in it without opening any of its
// files: "kmsg" stands for /proc/kmsg (no name that tells its type, a read that blocks), "pipe"
// is a FIFO no one writes to. The files' opens are seen through inotify; a reader blocked on the
// FIFO is let go (and told) by a writer that looks in while the dialog runs.
TEST(QtDialogs, FileDialogOpensNoFileItLists) {
  InitControls();
  Application->Initialize();
  std::unique_ptr<IDialogService> Previous = SetDialogService(nullptr);
  const std::filesystem::path Root = std::filesystem::temp_directory_path() / "vorenta-save-dialog";
  std::filesystem::remove_all(Root);
  std::filesystem::create_directories(Root);
  std::ofstream(Root / "kmsg") << "<6>kernel message";
  std::ofstream(Root / "notes.txt") << "x";
  const std::string Pipe = (Root / "pipe").string();
  ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
  const int Watch = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(Watch, 0);
  ASSERT_GE(inotify_add_watch(Watch, Root.c_str(), IN_OPEN | IN_ACCESS), 0);
  std::atomic<bool> Done{false}, PipeRead{false};
  std::thread Writer([&] {
    while (!Done) {
      const int Fd = open(Pipe.c_str(), O_WRONLY | O_NONBLOCK);   // succeeds only with a reader
      if (Fd >= 0) {
        PipeRead = true;
        close(Fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  TSaveDialog Dialog(nullptr);
  Dialog.SetInitialDir(Utf8ToString(Root.string()));
  Dialog.SetFilter(u"Все файлы|*");
  QStringList Shown;
  WhenShown<QFileDialog>([&](QFileDialog* D) {
    auto* Name = D->findChild<QLineEdit*>(u"fileNameEdit"_qs);
    ASSERT_NE(Name, nullptr);
    // A name typed as a user types it: the completer lists the folder's entries.
    for (const char16_t C : {u'k', u'm'}) {
      QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(C)));
      QApplication::sendEvent(Name, &Press);
    }
    WaitUntil([&] { return Listed(D).size() == 2; });
    Shown = Listed(D);
    // Watched as long as before: the types and icons of what is listed come meanwhile.
    RunFor(std::chrono::seconds(4));
    D->reject();
  });
  EXPECT_FALSE(Dialog.Execute());
  Done = true;
  Writer.join();
  std::set<std::string> Opened;
  char Buffer[4096];
  for (ssize_t N; (N = read(Watch, Buffer, sizeof Buffer)) > 0;)
    for (char* P = Buffer; P < Buffer + N;) {
      const auto* Event = reinterpret_cast<const inotify_event*>(P);
      if (Event->len) Opened.insert(Event->name);
      P += sizeof(inotify_event) + Event->len;
    }
  close(Watch);
  SetDialogService(std::move(Previous));
  std::filesystem::remove_all(Root);
  Shown.sort();
  EXPECT_EQ(Shown, (QStringList{u"kmsg"_qs, u"notes.txt"_qs})) << "a FIFO is no file to save into";
  EXPECT_TRUE(Opened.empty()) << "opened: " << *Opened.begin();
  EXPECT_FALSE(PipeRead) << "the dialog read the FIFO";
}

// The font dialog's Apply button puts the font shown into Font and runs OnApply; the dialog
// stays open and what it finally answers still counts.
TEST(QtDialogs, FontDialogApplyButtonRunsOnApply) {
  InitControls();
  Application->Initialize();
  std::unique_ptr<IDialogService> Previous = SetDialogService(nullptr);
  TFontDialog Dialog(nullptr);
  Dialog.Font()->SetName(u"DejaVu Sans");
  Dialog.Font()->SetSize(10);
  Dialog.SetOptions(Dialog.Options() + TFontDialogOptions{fdLimitSize});
  Dialog.SetMaxFontSize(20);
  std::vector<int> Applied;
  Dialog.SetOnApply([&](TObject* Sender, HWND) {
    EXPECT_EQ(Sender, &Dialog);
    Applied.push_back(Dialog.Font()->Size());
  });
  WhenShown<QFontDialog>([&](QFontDialog* D) {
    auto* Buttons = D->findChild<QDialogButtonBox*>();
    ASSERT_NE(Buttons, nullptr);
    QPushButton* Apply = Buttons->button(QDialogButtonBox::Apply);
    ASSERT_NE(Apply, nullptr);
    QFont Big = D->currentFont();
    Big.setPointSize(36);
    D->setCurrentFont(Big);
    Apply->click();
    Big.setPointSize(14);
    D->setCurrentFont(Big);
    D->accept();
  });
  EXPECT_TRUE(Dialog.Execute());
  SetDialogService(std::move(Previous));
  EXPECT_EQ(Applied, std::vector<int>{20}) << "36 kept within MaxFontSize";
  EXPECT_EQ(Dialog.Font()->Size(), 14);
}

// Ctrl+C in a message box copies its caption, text and buttons; other keys keep their meaning
// (Enter still answers it).
TEST(QtDialogs, MessageBoxCopiesItselfOnCtrlC) {
  InitControls();
  Application->Initialize();
  std::unique_ptr<IDialogService> Previous = SetDialogService(nullptr);
  QGuiApplication::clipboard()->clear();
  QString Copied;
  WhenShown<QMessageBox>([&](QMessageBox* Box) {
    QWidget* Focused = Box->focusWidget() ? Box->focusWidget() : Box;
    QKeyEvent Copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, u"c"_qs);
    QApplication::sendEvent(Focused, &Copy);
    Copied = QGuiApplication::clipboard()->text();
    QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Focused, &Enter);
  });
  const int Answer = MessageDlg(u"Файл не найден:\nDATA/vorenta.data", mtError, {mbOK}, 0);
  SetDialogService(std::move(Previous));
  EXPECT_EQ(Answer, mrOk);
  EXPECT_EQ(Copied.toStdString(),
            "---------------------------\nОшибка\n---------------------------\n"
            "Файл не найден:\nDATA/vorenta.data\n---------------------------\nОК   \n"
            "---------------------------\n");
}

// A box's text is shown as it stands: a file name or a database message holding what looks like
// markup is not read as markup.
TEST(QtDialogs, MessageBoxShowsMarkupAsItStands) {
  InitControls();
  Application->Initialize();
  std::unique_ptr<IDialogService> Previous = SetDialogService(nullptr);
  QString Shown;
  WhenShown<QMessageBox>([&](QMessageBox* Box) {
    if (auto* Label = Box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      if (Label->textFormat() == Qt::PlainText) Shown = Label->text();
    QWidget* Focused = Box->focusWidget() ? Box->focusWidget() : Box;
    QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Focused, &Enter);
  });
  MessageDlg(u"Файл не найден: <b>Рецепт</b>.pdf", mtError, {mbOK}, 0);
  SetDialogService(std::move(Previous));
  EXPECT_EQ(Shown.toStdString(), "Файл не найден: <b>Рецепт</b>.pdf");
}

// A box's text breaks inside a word only where the word is wider than the box may be, and
// only between whole characters: a letter keeps its accent, a character beyond the basic plane
// both its halves; spaces, line ends and short words stay.
TEST(QtDialogs, BoxTextBreaksOnlyTooWideWordsBetweenWholeCharacters) {
  InitControls();
  Application->Initialize();
  const QFontMetrics Metrics(QApplication::font());
  const QChar Break(0x200B);
  const QString Short = QStringLiteral("Заказ № 12\nне найден");
  EXPECT_EQ(WrappedBoxText(Short, Metrics, 400), Short);
  const QString Accented = QStringLiteral("е\u0301");
  const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  const QString Long = QStringLiteral("Файл ") + Accented.repeated(60) + Emoji.repeated(60) + QStringLiteral(" 7");
  const QString Wrapped = WrappedBoxText(Long, Metrics, 100);
  EXPECT_TRUE(Wrapped.startsWith(QStringLiteral("Файл ")));
  EXPECT_TRUE(Wrapped.endsWith(QStringLiteral(" 7")));
  QString Kept = Wrapped;
  EXPECT_EQ(Kept.remove(Break), Long);
  EXPECT_TRUE(Wrapped.contains(Accented + Break + Accented));
  EXPECT_TRUE(Wrapped.contains(Emoji + Break + Emoji));
  EXPECT_FALSE(Wrapped.contains(QStringLiteral("е") + Break + QChar(0x301)));
  EXPECT_EQ(Wrapped.count(Break), 119);
}
