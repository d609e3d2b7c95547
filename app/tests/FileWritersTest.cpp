// FileWritersTest.cpp - every writer of the program replaces its file whole or not at all: with
// an old file in place, a full disk, a cancel and a folder moved away each leave the old file's
// bytes and nothing else, told in one Russian text naming the file; a folder that refuses new
// files has the file written in place; and a generator of faults planted at every step of every
// writer over a small report, its file met by links, modes and another member of its group.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include "gridlib/grid/DBGridZkImpExp.h"
#include "gridlib/grid/tests/DBGridZkImpExpTestGrid.h"
#include "platform/classes/IniFiles.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Strings.h"
#include "platform/classes/WriteRecovery.h"
#include "platform/classes/tests/FileFaults.h"
#include "platform/classes/tests/FileSituation.h"
#include "platform/classes/tests/TestDir.h"
#include "platform/controls/Snapshot.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/FileWriteCause.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/CommandOutput.h"
#include "platform/rtl/tests/GeneratorRun.h"
#include "platform/shell/tests/XlsxReadBack.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassBands.h"
#include "report/core/vqrClassMemo.h"
#include "report/core/vqrEngine.h"
#include "report/core/vqrPreviewPages.h"
#include "report/core/vqrUnicodeUtils.h"
#include "report/core/vqrUtils.h"
#include "report/core/vqrVariables.h"
#include "report/core/vqrXML.h"
#include "report/output/vqrExportPDF.h"
#include "report/output/vqrExportXLS.h"
#include "report/output/vqrOutputModule.h"
#include "script/ks_xml.h"

namespace fs = std::filesystem;

namespace {

// A report of three stored pages, each a band of two memos.
class TThreePageReport {
public:
  TThreePageReport() {
    vqrOutputModuleInitialize();
    Report = std::make_unique<TvqrReport>(nullptr);
    Report->SetShowProgress(false);
    Report->ReportOptions()->SetName(u"Прайс");
    auto* Page = new TvqrReportPage(Report.get());
    Page->SetName(u"Page1");
    Page->SetPaperSize(9);
    auto* Store = static_cast<TvqrPreviewPages*>(Report->PreviewPages());
    Store->AddSourcePage(Page);
    Report->Engine()->FinalPass = true;
    Store->AddPageAction = apAdd;
    Store->CurPage = -1;
    for (int I = 1; I <= 3; ++I) {
      auto* Band = new TvqrMasterData(Page);
      Band->SetName(u"Band" + IntToStr(I));
      Band->SetBounds(0, 0, 700, 100);
      for (int J = 0; J < 2; ++J) {
        auto* M = new TvqrMemoView(Band);
        M->SetName(u"Memo" + IntToStr(I) + IntToStr(J));
        M->SetBounds(0, 30 * J, 400, 20);
        M->SetText(u"Краска фасадная " + IntToStr(I * 10 + J) + u" л");
      }
      Store->AddPage(Page);
      Store->AddObject(Band);
    }
  }
  ~TThreePageReport() {
    Report.reset();
    vqrOutputModuleFinalize();
  }
  TvqrPreviewPages* Store() const { return static_cast<TvqrPreviewPages*>(Report->PreviewPages()); }

  std::unique_ptr<TvqrReport> Report;
};

// A writer of the program: Write writes Path and says whether the file was written (an export
// says false when it failed or was cancelled); Exports are the report's exports, whose failures
// the report tells in its error box, and which are cancelled through the report.
struct TFileWriterCase {
  const char* Name;
  const char* File;
  bool Export;
  std::function<bool(const String& Path)> Write;
  // A reader of the written file: empty when it reads it, else what it says.
  std::function<std::string(const std::string& Path)> Read;
  // A library writes the new file by its name: its writes do not pass the stream.
  bool ByName = false;
  // The writer reads its file, before (an ini file keeps what it does not change) or after
  // writing it (a document loads what it saved): a file it may write but not read fails it
  // in the reading, the file as it was or written.
  bool ReadsItsFile = false;
  // A workbook: Read starts an interpreter that takes a second to load its reader, so a run of
  // many writes reads all its workbooks in one start (WorkbookReadBack) instead.
  bool Workbook = false;
};

// What the spreadsheet's reader prints for a workbook it reads whole.
const char* const kWorkbookScript = "print(ws['A1'].value is not None or ws.max_row > 0)";

// The problems of each workbook of Paths as its reader found them ("" for one read whole), the
// reader started once.
std::vector<std::string> WorkbookReadBack(const std::vector<std::string>& Paths) {
  if (!xlsxtest::HaveOpenpyxl()) return std::vector<std::string>(Paths.size());
  std::vector<std::string> Problems = xlsxtest::ReadBackEach(Paths, kWorkbookScript);
  for (std::string& P : Problems)
    if (P == "True\n") P.clear();
  return Problems;
}

// What one run of a writer showed: written or not, the texts the user was shown, and whether
// the writer's own exception (a cancel) passed through.
struct TWriteOutcome {
  bool Written = false;
  bool Cancelled = false;
  std::vector<String> Texts;
};

class FileWriters : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = FreshTestDir("writers");
    SetErrorBoxHandler([this](const String&, const String& Text) { Boxes.push_back(Text); });
    Writers = MakeWriters();
  }
  void TearDown() override {
    SetErrorBoxHandler(nullptr);
    TReplacingFileStream::SetFaultHookForTests(nullptr);
    fs::remove_all(Dir);
    fs::remove_all(ReadLater());
  }

  String PathOf(const TFileWriterCase& W) const { return Utf8ToString((Dir / W.File).string()); }
  void PutOld(const TFileWriterCase& W) const { std::ofstream(Dir / W.File, std::ios::binary) << kOld; }

  TWriteOutcome Run(const TFileWriterCase& W) {
    TWriteOutcome O;
    Boxes.clear();
    try {
      O.Written = W.Write(PathOf(W));
    } catch (const EAbort&) {
      O.Cancelled = true;
    } catch (const Exception& E) {
      O.Texts.push_back(E.Message());
    }
    for (const String& B : Boxes) O.Texts.push_back(B);
    return O;
  }

  // The cause told for the writer's file in Text, or "-" when Text does not name it as a file
  // not saved.
  String CauseIn(const TFileWriterCase& W, const String& Text) const {
    const String Head = FileNotSavedText(PathOf(W), String());
    const std::size_t At = Text.find(Head);
    if (At == String::npos) return u"-";
    const std::size_t End = Text.find_first_of(u"\r\n", At);
    return Text.substr(At + Head.size(), End == String::npos ? String::npos : End - At - Head.size());
  }

  // A failure: one text naming the file with a cause in Russian, the old file as it was and no
  // other file in its folder (Folder: where the folder is now).
  void ExpectFailedWhole(const TFileWriterCase& W, const TWriteOutcome& O, const fs::path& Folder,
                         const String& Cause = String()) {
    EXPECT_FALSE(O.Written);
    ExpectOneText(W, O, Cause);
    EXPECT_EQ(FolderFiles(Folder), (std::map<std::string, std::string>{{W.File, kOld}}));
  }
  // One text naming the file with a cause in Russian (Cause, when given).
  void ExpectOneText(const TFileWriterCase& W, const TWriteOutcome& O, const String& Cause) {
    String All;
    for (const String& T : O.Texts) All += T + u"\n";
    ASSERT_EQ(O.Texts.size(), 1u) << StringToUtf8(All);
    const String Told = CauseIn(W, O.Texts[0]);
    EXPECT_NE(Told, u"-") << StringToUtf8(O.Texts[0]);
    if (!Cause.empty()) {
      EXPECT_EQ(Told, Cause) << StringToUtf8(O.Texts[0]);
    }
    for (Char C : Told) {
      EXPECT_FALSE((C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z')) << StringToUtf8(Told);
    }
  }

  std::vector<TFileWriterCase> MakeWriters();

  // Reads a written file back; a workbook is copied aside and read with the others at the end
  // (ReadWorkbooks), its reader started once.
  void ReadBack(const TFileWriterCase& W, const fs::path& File, const std::string& What) {
    if (W.Workbook) {
      const fs::path Kept = ReadLater() / (std::to_string(Workbooks.size()) + ".xlsx");
      fs::create_directories(ReadLater());
      fs::copy_file(File, Kept);
      Workbooks.push_back({Kept.string(), What});
    } else if (W.Read) {
      EXPECT_EQ(W.Read(File.string()), "") << What;
    }
  }
  void ReadWorkbooks() {
    std::vector<std::string> Paths;
    for (const auto& Written : Workbooks) Paths.push_back(Written.first);
    const std::vector<std::string> Problems = WorkbookReadBack(Paths);
    for (std::size_t I = 0; I < Workbooks.size(); ++I) EXPECT_EQ(Problems[I], "") << Workbooks[I].second;
    Workbooks.clear();
    fs::remove_all(ReadLater());
  }
  fs::path ReadLater() const { return Dir.string() + "-workbooks"; }

  static inline const std::string kOld = "the old file, kept whole";
  fs::path Dir;
  std::vector<String> Boxes;
  bool Cancel = false;   // the exports are cancelled as they begin
  std::unique_ptr<TThreePageReport> Small = std::make_unique<TThreePageReport>();
  std::unique_ptr<TExchangeGrid> Grid = std::make_unique<TExchangeGrid>(4);
  std::vector<TFileWriterCase> Writers;
  std::vector<std::pair<std::string, std::string>> Workbooks;   // kept aside: its path, what wrote it
};

// A writer that raises on failure: true once it returned.
bool SavedBy(const std::function<void()>& Save) {
  Save();
  return true;
}

std::string QpdfCheck(const std::string& Path) {
  int Code = 0;
  const std::string Out = CommandOutput("qpdf --check '" + Path + "' 2>&1", &Code);
  return Code == 0 ? std::string() : Out;
}

std::vector<TFileWriterCase> FileWriters::MakeWriters() {
  TvqrReport* R = Small->Report.get();
  auto Exporting = [this, R](TvqrCustomExportFilter* F, const String& Path) {
    F->SetShowDialog(false);
    F->SetShowProgress(false);
    F->SetFileName(Path);
    F->SetOnBeginExport([this, R](TObject*) {
      if (Cancel) R->SetTerminated(true);
    });
    return R->Export(F);
  };
  return {
      {"PDF export", "report.pdf", true,
       [=, this](const String& P) {
         TvqrPDFExport F(TvqrCustomExportFilter::NoRegisterTag{});
         return Exporting(&F, P);
       },
       [](const std::string& P) { return QpdfCheck(P); }},
      {"spreadsheet export", "report.xlsx", true,
       [=, this](const String& P) {
         TvqrXLSExport F(TvqrCustomExportFilter::NoRegisterTag{});
         return Exporting(&F, P);
       },
       [](const std::string& P) { return WorkbookReadBack({P})[0]; }, true, false, true},
      {"prepared report", "report.vt3", false,
       [=, this](const String& P) { return SavedBy([&] { Small->Store()->SaveToFile(P); }); },
       [](const std::string& P) {
         TvqrPreviewPages Pages(nullptr);
         Pages.LoadFromFile(Utf8ToString(P), true);
         return Pages.Count() == 3 ? std::string() : "pages: " + std::to_string(Pages.Count());
       }},
      {"report template", "report.xml", false,
       [=, this](const String& P) { return SavedBy([&] { R->SaveToFile(P); }); },
       [](const std::string& P) {
         TvqrReport Back(nullptr);
         return Back.LoadFromFile(Utf8ToString(P), true) ? std::string() : "not read";
       }},
      {"styles", "styles.vqs", false,
       [=, this](const String& P) { return SavedBy([&] { R->Styles()->SaveToFile(P); }); }, nullptr},
      {"variables", "variables.xml", false,
       [=, this](const String& P) {
         TvqrVariables V;
         V.Add()->SetName(u"Скидка");
         return SavedBy([&] { V.SaveToFile(P); });
       },
       nullptr},
      {"wide strings", "lines.txt", false,
       [](const String& P) {
         TvqrWideStrings L;
         L.Add(u"строка");
         return SavedBy([&] { L.SaveToFile(P); });
       },
       nullptr},
      {"report XML document", "document.xml", false,
       [](const String& P) {
         TvqrXMLDocument D;
         D.Root()->SetName(u"root");
         return SavedBy([&] { D.SaveToFile(P); });
       },
       nullptr, false, true},
      {"script XML document", "script.xml", false,
       [](const String& P) {
         TksXMLDocument D;
         D.Root()->SetName(u"doc");
         D.Root()->Add()->SetName(u"x");
         return SavedBy([&] { D.SaveToFile(P); });
       },
       nullptr},
      {"grid layout", "grid.columns", false,
       [this](const String& P) { return SavedBy([&] { Grid->Grid->Columns()->SaveToFile(P); }); },
       nullptr},
      {"grid text export", "grid.txt", false,
       [this](const String& P) {
         TDBGridZkExportAsText E;
         E.SetDBGridZk(Grid->Grid);
         return SavedBy([&] { E.ExportToFile(P, true); });
       },
       nullptr},
      {"grid picture", "grid.png", false,
       [this](const String& P) { return SavedBy([&] { SaveControlToPng(Grid->Grid, P); }); }, nullptr},
      {"string list", "list.txt", false,
       [](const String& P) {
         TStringList L;
         L.Add(u"строка");
         return SavedBy([&] { L.SaveToFile(P); });
       },
       nullptr},
      {"memory stream", "data.bin", false,
       [](const String& P) {
         TMemoryStream S;
         S.WriteBuffer("bytes", 5);
         return SavedBy([&] { S.SaveToFile(P); });
       },
       nullptr},
      {"picture", "picture.bmp", false,
       [](const String& P) {
         TBitmap B(8, 8);
         B.Canvas()->FillRect(TRect{0, 0, 8, 8});
         return SavedBy([&] { B.SaveToFile(P); });
       },
       nullptr},
      {"ini file", "settings.ini", false,
       [](const String& P) {
         TMemIniFile Ini(P);
         Ini.WriteString(u"Окно", u"Ширина", u"800");
         return SavedBy([&] { Ini.UpdateFile(); });
       },
       nullptr, false, true},
  };
}

// Every writer with its old file in place: written and read back; a full disk, a cancel and
// the folder moved away each keep the old file whole; in a folder that refuses new files the
// file is written in place, and a full disk there keeps it whole too.
TEST_F(FileWriters, EveryWriterReplacesItsFileWholeOrNotAtAll) {
  for (const TFileWriterCase& W : Writers) {
    SCOPED_TRACE(W.Name);
    const std::string Path = (Dir / W.File).string();
    {
      SCOPED_TRACE("success");
      PutOld(W);
      const TWriteOutcome O = Run(W);
      EXPECT_TRUE(O.Written);
      EXPECT_TRUE(O.Texts.empty()) << StringToUtf8(O.Texts.empty() ? String() : O.Texts[0]);
      const auto Files = FolderFiles(Dir);
      ASSERT_EQ(Files.size(), 1u);
      EXPECT_NE(Files.at(W.File), kOld);
      ReadBack(W, Path, std::string(W.Name) + ", written");
    }
    {
      SCOPED_TRACE("full disk");
      PutOld(W);
      // A disk that takes no more writes; a library's own writes meet it when the file is flushed.
      TPlantedFileFault Full(W.ByName ? fwsSync : fwsWrite, 1, ENOSPC);
      ExpectFailedWhole(W, Run(W), Dir, u"нет места на диске");
    }
    {
      SCOPED_TRACE("cancel");
      PutOld(W);
      // An export is cancelled by the user; any other writer meets an exception of its own.
      Cancel = W.Export;
      TPlantedFileFault Raise(fwsWrite, 1, 0, [] { throw EAbort(u""); });
      const TWriteOutcome O = Run(W);
      EXPECT_FALSE(O.Written);
      EXPECT_TRUE(O.Texts.empty()) << StringToUtf8(O.Texts.empty() ? String() : O.Texts[0]);
      EXPECT_EQ(O.Cancelled, !W.Export);
      EXPECT_EQ(FolderFiles(Dir), (std::map<std::string, std::string>{{W.File, kOld}}));
      Cancel = false;
    }
    {
      SCOPED_TRACE("folder moved away while writing");
      PutOld(W);
      const fs::path Moved = Dir.string() + "-moved";
      TPlantedFileFault Move(fwsSync, 1, 0, [&] { fs::rename(Dir, Moved); });
      const TWriteOutcome O = Run(W);
      EXPECT_EQ(Move.Planted, 1);
      ExpectFailedWhole(W, O, Moved, u"папка удалена во время записи");
      fs::rename(Moved, Dir);
    }
    {
      // The file is written in place; a failure there puts its old bytes back.
      SCOPED_TRACE("a folder that refuses new files");
      PutOld(W);
      TDeniedFolder Denied(Dir);
      if (Denied.Works()) {
        const TWriteOutcome O = Run(W);
        EXPECT_TRUE(O.Written);
        EXPECT_TRUE(O.Texts.empty()) << StringToUtf8(O.Texts.empty() ? String() : O.Texts[0]);
        EXPECT_NE(FolderFiles(Dir).at(W.File), kOld);
        ReadBack(W, Path, std::string(W.Name) + ", written in place");
        PutOld(W);
        TPlantedFileFault Full(W.ByName ? fwsSync : fwsWrite, 1, ENOSPC);
        ExpectFailedWhole(W, Run(W), Dir, u"нет места на диске");
      }
    }
    fs::remove(Path);
  }
  ReadWorkbooks();
}

constexpr uid_t kTestCarol = 47103;

// Sets an access list of Path (the name: system.posix_acl_access or _default), as
// AccessListBytes makes it.
void SetAccessList(const fs::path& Path, const char* Name, unsigned Owner, uid_t User, unsigned UserPerm,
                   unsigned Group, unsigned Other) {
  const std::string Bytes = AccessListBytes(Owner, User, UserPerm, Group, Other);
  ASSERT_EQ(::setxattr(Path.c_str(), Name, Bytes.data(), Bytes.size(), 0), 0) << Path;
}

// A writer run in a child: what it showed, or the signal that ended it.
struct TChildRun {
  TWriteOutcome Outcome;
  int Signal = 0;
};

// Runs Write in a child (with the thread's ids, as the test acts); its outcome comes back
// through a pipe: written or not, cancelled, and its texts.
TChildRun RunInChild(const std::function<TWriteOutcome()>& Write) {
  int Pipe[2];
  TChildRun Run;
  if (::pipe(Pipe) != 0) return Run;
  std::fflush(nullptr);
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Pipe[0]);
    const TWriteOutcome O = Write();
    std::string Said = std::string(O.Written ? "w" : "-") + (O.Cancelled ? "c" : "-");
    for (const String& T : O.Texts) Said += StringToUtf8(T) + '\0';
    const bool Sent = ::write(Pipe[1], Said.data(), Said.size()) == ssize_t(Said.size());
    ::_exit(Sent ? 0 : 3);
  }
  ::close(Pipe[1]);
  std::string Said;
  char Buffer[1024];
  for (ssize_t N; (N = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0;) Said.append(Buffer, std::size_t(N));
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  if (WIFSIGNALED(Status)) Run.Signal = WTERMSIG(Status);
  if (Said.size() >= 2) {
    Run.Outcome.Written = Said[0] == 'w';
    Run.Outcome.Cancelled = Said[1] == 'c';
    for (std::size_t At = 2; At < Said.size();) {
      const std::size_t End = Said.find('\0', At);
      Run.Outcome.Texts.push_back(Utf8ToString(Said.substr(At, End - At)));
      At = End == std::string::npos ? Said.size() : End + 1;
    }
  }
  return Run;
}

// The new files of replaces left beside their targets (".<name>.~XXXXXX").
std::vector<std::string> UnfinishedNewFiles(const fs::path& Dir) {
  std::vector<std::string> Left;
  std::error_code Error;
  for (auto It = fs::recursive_directory_iterator(Dir, Error); !Error && It != fs::recursive_directory_iterator();
       It.increment(Error)) {
    const std::string Name = It->path().filename().string();
    if (Name.size() > 9 && Name[0] == '.' && Name.compare(Name.size() - 8, 2, ".~") == 0)
      Left.push_back(It->path().lexically_relative(Dir).string());
  }
  return Left;
}

// Whether the file at Path is Owner:Group with Mode, and its contents other than Old.
::testing::AssertionResult NewFileOf(const fs::path& Path, uid_t Owner, gid_t Group, mode_t Mode,
                                     const std::string& Old) {
  struct stat S{};
  if (::stat(Path.c_str(), &S) != 0) return ::testing::AssertionFailure() << "no file " << Path;
  std::ifstream In(Path, std::ios::binary);
  if (std::string(std::istreambuf_iterator<char>(In), {}) == Old)
    return ::testing::AssertionFailure() << "the old contents";
  if (S.st_uid != Owner || S.st_gid != Group || (S.st_mode & 07777) != Mode)
    return ::testing::AssertionFailure() << S.st_uid << ":" << S.st_gid << " " << std::oct
                                         << (S.st_mode & 07777) << ", not " << Owner << ":"
                                         << Group << " " << Mode;
  return ::testing::AssertionSuccess();
}

// The generator: for each case a writer, its file met in a situation, and a fault at a step
// it reaches. The situation: how the name leads to the file (plain, a symbolic link, a
// dangling one, a second hard name), the file's mode, and, where the administrator can act
// as another user, its owner and group (another user's, of a group) with the writer having
// his right to write from: the file's group, an entry of its access list, a shared (sticky)
// folder, or a write-only file; or the writer is the owner in folders with a default access
// list, his file with that list or with none. The fault: a step failing with a system error, the files' size limited to a byte
// count below the file's size (the disk filling up mid-way, in a library's writes as well),
// the writer raising, its folder moved away; and, in a child writer, the size limit with its
// signal as the system sets it, or a kill at a random step followed by the next start's
// recovery. Whatever the fault, every name and file under the folder stays as it was (owner,
// group, mode, access list and bytes), no other file is left (a killed replace's unnamed new
// file removed by the next start), and the user reads one Russian text naming the file (none for the writer's own
// exception); a write the fault did not reach leaves the new file complete under every name,
// of the old owner, group, mode and access list.
TEST_F(FileWriters, PlantedFaultsAtEveryStepKeepTheOldFile) {
  // 120 cases in the suite (about 3 s of processor time); 1,500 and more by hand.
  const TGeneratorRun Gen = GeneratorRun("VORENTA_FILE_FAULT", 120);
  std::mt19937 Random(Gen.Seed);
  // Each writer's steps and file size, from a run without faults.
  std::vector<int> Steps;
  std::vector<std::uintmax_t> Sizes;
  for (const TFileWriterCase& W : Writers) {
    PutOld(W);
    TPlantedFileFault Count(-1, 0, 0);
    const TWriteOutcome O = Run(W);
    ASSERT_TRUE(O.Written) << W.Name << " " << (O.Texts.empty() ? "" : StringToUtf8(O.Texts[0]));
    Steps.push_back(Count.Steps);
    Sizes.push_back(fs::file_size(Dir / W.File));
    fs::remove(Dir / W.File);
  }
  const bool Others = TActingAs(::geteuid(), ::getegid(), {}).Works();
  const TTestRecoveryFolder Recovery(Dir.string() + "-state");
  if (!Others) std::printf("file faults: not the administrator, every file is the writer's own\n");
  const uid_t Owner = Others ? kTestOwner : ::geteuid();
  const gid_t Group = Others ? kTestShopGroup : ::getegid();
  const int Codes[] = {ENOSPC, EDQUOT, EIO, EFBIG, EACCES, EROFS, EBUSY};
  const mode_t Modes[] = {0664, 0660, 02664, 0644};
  const char* LinkNames[] = {"plain", "symbolic link", "dangling link", "hard link"};
  // Whence the writer's right to write: none other than the administrator's or the owner's
  // own, the file's group, an entry of its access list, a sticky folder open to all, a
  // write-only file of his group; the owner in folders with a default access list.
  enum TRight { rtOwn, rtGroup, rtAccessList, rtSticky, rtWriteOnly, rtDefaultList };
  const char* RightNames[] = {"own", "group", "access list", "sticky folder", "write-only", "default list"};
  int Figures[6] = {}, Links[4] = {}, Rights[6] = {}, Killed = 0;
  for (int Case = 0; Case < Gen.Cases; ++Case) {
    const std::size_t WI = Random() % Writers.size();
    const TFileWriterCase& W = Writers[WI];
    const int Kind = int(Random() % 6);
    // One step in five past the last: the fault never comes, the file is written whole.
    const int Nth = 1 + int(Random() % unsigned(Steps[WI] + 1 + Steps[WI] / 4));
    const int Code = Codes[Random() % std::size(Codes)];
    const auto Right = Others ? TRight(Random() % 6) : rtOwn;
    // Links in a folder open to all are followed by their owners only, where the system is
    // set so: the shared folder's file is met by its own names.
    const auto Link = Right == rtSticky ? (Random() % 2 ? flPlain : flHard) : TFileLinkKind(Random() % 4);
    // A file written in place has its old bytes put back within the same limit.
    const rlim_t Limit = rlim_t(Random() % Sizes[WI]) + (Link == flHard ? kOld.size() : 0);
    // The system takes the set-group bit from a file written by one not of its group.
    const mode_t Drawn = Modes[Random() % std::size(Modes)];
    const mode_t Mode = Right == rtWriteOnly ? 0620 : Right == rtSticky ? 0666 : Right == rtAccessList ? Drawn & 0777 : Drawn;
    const bool Member = Right != rtOwn && Right != rtDefaultList;
    SCOPED_TRACE(std::string(W.Name) + ", case " + std::to_string(Case) + ", kind " +
                 std::to_string(Kind) + ", step " + std::to_string(Nth) + ", code " +
                 std::to_string(Code) + ", limit " + std::to_string(Limit) + ", " +
                 LinkNames[Link] + ", mode " + std::to_string(Mode) + ", right " + RightNames[Right]);
    ++Figures[Kind];
    ++Links[Link];
    ++Rights[Right];
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    const TFileLayout Layout(Dir, W.File, Link);
    for (const fs::path& Folder : {Dir, Dir / "t"}) {
      ::chown(Folder.c_str(), Owner, Group);
      ::chmod(Folder.c_str(), Right == rtSticky ? 01777 : 0775);
      if (Right == rtDefaultList) SetAccessList(Folder, "system.posix_acl_default", 7, kTestCarol, 6, 7, 5);
    }
    Layout.PutOld(kOld, Owner, Group, Mode);
    // Made in a folder with a default access list, the old file took it; half of them are
    // given none again (a file made before the folder's list was set).
    if (Right == rtDefaultList && Link != flDangling && Random() % 2) {
      ::removexattr(Layout.File.c_str(), "system.posix_acl_access");
      ::chmod(Layout.File.c_str(), Mode);
    }
    if (Right == rtAccessList && Link != flDangling)
      SetAccessList(Layout.File, "system.posix_acl_access", (Mode >> 6) & 7, kTestMember, 6, (Mode >> 3) & 7, Mode & 7);
    const auto Before = FolderTree(Dir);
    // The mode as the access list left it (its mask is the group's bits).
    struct stat Old{};
    const mode_t ModeBefore = ::stat(Layout.File.c_str(), &Old) == 0 ? mode_t(Old.st_mode & 07777) : Mode;
    const std::string AttributesBefore = EntryAttributes(Layout.File);
    const fs::path Moved = Dir.string() + "-moved";
    TWriteOutcome O;
    int Planted = 0;
    {
      std::optional<TActingAs> As;
      if (Member) {
        const bool OfTheGroup = Right == rtGroup || Right == rtWriteOnly;
        As.emplace(kTestMember, kTestMember, OfTheGroup ? std::vector<gid_t>{kTestShopGroup} : std::vector<gid_t>{});
      } else if (Right == rtDefaultList) {
        As.emplace(kTestOwner, kTestShopGroup, std::vector<gid_t>{kTestShopGroup});
      }
      switch (Kind) {
        case 0: {
          TPlantedFileFault Fault(-1, Nth, Code);
          O = Run(W);
          Planted = Fault.Planted;
          break;
        }
        case 1: {
          TFileSizeLimit Small(Limit);
          O = Run(W);
          break;
        }
        case 2: {
          // An export is cancelled by the user; any other writer meets an exception of its own.
          Cancel = W.Export;
          TPlantedFileFault Fault(-1, W.Export ? 0 : Nth, 0, [] { throw EAbort(u""); });
          O = Run(W);
          Planted = W.Export ? 1 : Fault.Planted;
          Cancel = false;
          break;
        }
        case 3: {
          TPlantedFileFault Fault(-1, Nth, 0, [&] {
            TActingAs::AsAdministrator([&] { fs::rename(Dir, Moved); });
          });
          O = Run(W);
          Planted = Fault.Planted;
          break;
        }
        case 4: {
          // The limit as the system sets it, its signal not ignored: the write fails, the
          // writer lives on.
          const TChildRun Child = RunInChild([&] {
            ::signal(SIGXFSZ, SIG_DFL);
            rlimit Small{Limit, RLIM_INFINITY};
            ::setrlimit(RLIMIT_FSIZE, &Small);
            return Run(W);
          });
          EXPECT_EQ(Child.Signal, 0) << "ended by the size limit's signal";
          O = Child.Outcome;
          break;
        }
        case 5: {
          int Steps = 0;
          const TChildRun Child = RunInChild([&] {
            // Killed at a step the old file comes back from (as the planted faults above).
            TReplacingFileStream::SetFaultHookForTests([&](TFileWriteStep Step, Int64) {
              if (Step != fwsCopyIn && ++Steps == Nth) ::raise(SIGKILL);
              return 0;
            });
            return Run(W);
          });
          O = Child.Outcome;
          Planted = Child.Signal == SIGKILL;
          if (Planted) {
            // The next start.
            TActingAs::AsAdministrator([&] { EXPECT_EQ(RecoverInterruptedWrites(), std::vector<String>()); });
            EXPECT_EQ(UnfinishedNewFiles(Dir), std::vector<std::string>());
            ++Killed;
          }
          break;
        }
      }
    }
    EXPECT_TRUE(Recovery.Records().empty());
    // A member of the group without its write bit; one of the others where a new file is to
    // be made in the group's folder.
    const bool Refused = (Right == rtGroup && !(Mode & S_IWGRP) && Link != flDangling) ||
                         (Right == rtAccessList && Link == flDangling);
    const bool Unread = Right == rtWriteOnly && W.ReadsItsFile && Link != flDangling;
    const bool Moving = Kind == 3 && Planted;
    const fs::path Folder = Moving ? Moved : Dir;
    // A file that fits the size limit is no fault (a dangling link's file has no old lines to
    // keep, a library's zip varies by some bytes from run to run).
    const bool MayBeWritten = !Refused && !Unread && (Kind == 1 || Kind == 4 || !Planted);
    if (O.Written && MayBeWritten) {
      EXPECT_TRUE(O.Texts.empty()) << StringToUtf8(O.Texts[0]);
      auto After = FolderTree(Folder);
      const fs::path File = Folder / Layout.File.lexically_relative(Dir);
      if (Link == flDangling) {
        EXPECT_TRUE(fs::is_regular_file(File));
      } else {
        // Another user's file is written in place: it stays its owner's; his own is his.
        EXPECT_TRUE(NewFileOf(File, Owner, Group, ModeBefore, kOld));
        EXPECT_EQ(EntryAttributes(File), AttributesBefore) << "the access list and attributes kept";
      }
      ReadBack(W, File, std::string(W.Name) + ", case " + std::to_string(Case));
      if (Kind == 1 || Kind == 4) {
        EXPECT_LE(fs::file_size(File), Limit);
      }
      // Every other entry as it was; a second name leads to the same new contents.
      const std::string Name = Layout.File.lexically_relative(Dir).string();
      if (Link == flHard) {
        const std::string Second = Layout.SecondName().lexically_relative(Dir).string();
        EXPECT_EQ(After[Second], After[Name]);
        After[Second] = Before.at(Second);
      }
      if (Link == flDangling) {
        After.erase(Name);
      } else {
        After[Name] = Before.at(Name);
      }
      EXPECT_EQ(After, Before);
    } else {
      EXPECT_FALSE(O.Written);
      if ((Kind == 5 && Planted) || Unread) {
        // Killed: nobody to tell; or refused by the reading, told as one.
      } else if (O.Cancelled || (Kind == 2 && W.Export && !Refused)) {
        EXPECT_EQ(Kind, 2);
        EXPECT_TRUE(O.Texts.empty());
      } else if (Kind == 2 && W.Export && O.Texts.empty()) {
        // Refused, or cancelled before the file was begun.
      } else {
        String Cause;
        if (Kind == 0 && Planted)
          Cause = FileWriteCause(Code, PathOf(W));
        else if (Refused && !Moving)
          Cause = u"нет прав на запись в папку или файл";
        else if (Kind == 1 || Kind == 4)
          Cause = u"-";   // the limit, or the copy of the old bytes it refused
        if (Cause == u"-") Cause.clear();
        ExpectOneText(W, O, Cause);
      }
      auto After = FolderTree(Folder);
      // A writer that reads its file back may have written it before the reading failed.
      if (Unread) {
        for (const fs::path& Named : {Layout.File, Layout.SecondName()}) {
          const std::string Entry = Named.lexically_relative(Dir).string();
          if (After.count(Entry) && Before.count(Entry)) After[Entry] = Before.at(Entry);
        }
      }
      EXPECT_EQ(After, Before);
    }
    if (Moving) fs::rename(Moved, Dir);
    if (HasFailure()) break;
  }
  ReadWorkbooks();
  std::printf("file faults: %d step errors, %d size limits, %d writer exceptions, %d folders moved, "
              "%d size limits with the signal, %d kills (%d reached); "
              "%d plain, %d symbolic links, %d dangling links, %d hard links; rights: %d own, %d group, "
              "%d access list, %d sticky folder, %d write-only, %d default list\n",
              Figures[0], Figures[1], Figures[2], Figures[3], Figures[4], Figures[5], Killed, Links[0],
              Links[1], Links[2], Links[3], Rights[0], Rights[1], Rights[2], Rights[3], Rights[4], Rights[5]);
}

}  // namespace
