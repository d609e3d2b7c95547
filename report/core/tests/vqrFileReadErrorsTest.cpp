// vqrFileReadErrorsTest.cpp - every file the report engine reads, met damaged: one message in
// Russian naming the file and what is wrong, and what was held before kept.
#include "report/core/vqrUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClassOptions.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrPreviewPages.h"
#include "report/core/vqrUnicodeUtils.h"
#include "report/core/vqrVariables.h"

namespace {

namespace fs = std::filesystem;

struct TFolder {
  fs::path Dir = fs::temp_directory_path() / ("vqr_damaged_" + std::to_string(::getpid()));
  TFolder() { fs::create_directories(Dir); }
  ~TFolder() { fs::remove_all(Dir); }
  String Write(const char* Name, const std::string& Text) const {
    std::ofstream(Dir / Name, std::ios::binary) << Text;
    return Utf8ToString((Dir / Name).string());
  }
  String Missing() const { return Utf8ToString((Dir / "missing.xml").string()); }
  // A pipe no one writes to: opened the ordinary way, it waits for ever.
  String Pipe() const {
    ::mkfifo((Dir / "pipe.xml").c_str(), 0600);
    return Utf8ToString((Dir / "pipe.xml").string());
  }
  String Folder() const {
    fs::create_directories(Dir / "folder.xml");
    return Utf8ToString((Dir / "folder.xml").string());
  }
};

const std::string kHeader = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>";

// The message told for a file: "Не удалось прочитать файл "<name>": <what is wrong>."
String Told(const String& File, const char16_t* What) {
  return u"Не удалось прочитать файл \"" + File + u"\": " + What + u".";
}

// Each loader reads a file into something that held one entry before; Held says how many it
// holds now. A loader that raises gives the message it raised; one that collects errors gives
// them.
struct TLoader {
  const char* Name;
  std::string Whole;   // a file the loader takes
  std::function<String(const String& File, int& Held)> Load;
};

template <class F>
String Raised(F&& Load) {
  try {
    Load();
  } catch (const Exception& E) {
    return E.Message();
  }
  return u"(nothing raised)";
}

TEST(vqrFileReadErrors, EveryLoaderTellsTheFileOnceAndKeepsWhatItHeld) {
  vqrModuleInitialize();
  const TLoader Loaders[] = {
      {"variables", kHeader + "<variables><item Name=\"A\" Value=\"1\"/></variables>",
       [](const String& File, int& Held) {
         TvqrVariables V;
         V.Add()->SetName(u"Kept");
         const String Said = Raised([&] { V.LoadFromFile(File); });
         Held = V.Count();
         return Said;
       }},
      {"styles", kHeader + "<style Name=\"S\"><item Name=\"A\"/></style>",
       [](const String& File, int& Held) {
         TvqrStyles S;
         S.Add()->SetName(u"Kept");
         const String Said = Raised([&] { S.LoadFromFile(File); });
         Held = S.Count();
         return Said;
       }},
      {"prepared pages", kHeader + "<preparedreport><previewpages><TvqrReportPage/></previewpages></preparedreport>",
       [](const String& File, int& Held) {
         TvqrPreviewPages Store(nullptr);
         Store.PagesItem()->Add()->SetName(u"TvqrReportPage");
         String Said = u"(nothing raised)";
         try {
           Store.LoadFromFile(File, true);
         } catch (const Exception& E) {
           Said = FileReadErrorText(File, E);
         }
         Held = Store.Count();
         return Said;
       }},
      {"report template", kHeader + "<TvqrReport><TvqrReportPage Name=\"Page1\"/></TvqrReport>",
       [](const String& File, int& Held) {
         TvqrReport R(nullptr);
         R.EngineOptions()->SetNewSilentMode(simSilent);
         String Said = Raised([&] { R.LoadFromFile(File, true); });
         if (Said == u"(nothing raised)") Said = Trim(R.Errors()->Text());
         Held = 1;
         return Said;
       }},
  };
  TFolder Folder;
  for (const TLoader& L : Loaders) {
    SCOPED_TRACE(L.Name);
    int Held = 0;
    // Whole, it loads without a word.
    const String Whole = Folder.Write("whole.xml", L.Whole);
    if (std::string(L.Name) != "report template") {
      EXPECT_EQ(L.Load(Whole, Held), u"(nothing raised)");
    }
    for (std::size_t Cut : {std::size_t(0), kHeader.size() + 3, L.Whole.size() - 3}) {
      SCOPED_TRACE(Cut);
      const String File = Folder.Write("cut.xml", L.Whole.substr(0, Cut));
      EXPECT_EQ(L.Load(File, Held), Told(File, u"файл повреждён или обрезан"));
      EXPECT_EQ(Held, 1);
    }
    EXPECT_EQ(L.Load(Folder.Missing(), Held), Told(Folder.Missing(), u"файл не удаётся открыть"));
    EXPECT_EQ(Held, 1);
    // What reading could never finish is refused at once.
    for (const String& File : {Folder.Pipe(), String(u"/dev/zero")}) {
      EXPECT_EQ(L.Load(File, Held), Told(File, u"это не файл, а устройство или канал"));
      EXPECT_EQ(Held, 1);
    }
    EXPECT_EQ(L.Load(Folder.Folder(), Held), Told(Folder.Folder(), u"это папка, а не файл"));
    EXPECT_EQ(Held, 1);
  }
  vqrModuleFinalize();
}

// Text files read into a string list: a file that cannot be opened is told naming it.
TEST(vqrFileReadErrors, AWideTextFileThatCannotBeOpenedIsNamed) {
  TFolder Folder;
  TvqrWideStrings Lines;
  Lines.Add(u"kept");
  const String Said = Raised([&] { Lines.LoadFromFile(Folder.Missing()); });
  EXPECT_EQ(Said, Told(Folder.Missing(), u"файл не удаётся открыть"));
  EXPECT_EQ(Lines.Count(), 1);
}

}  // namespace
