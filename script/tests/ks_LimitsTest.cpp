// ks_LimitsTest.cpp - outside input within limits: nesting depth, call depth, program trees
// and used units.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "script/tests/ks_MemoryLimit.h"
#include "script/tests/ks_TestHost.h"
#include "platform/rtl/tests/TimeRoom.h"

namespace {

namespace fs = std::filesystem;

String Repeat(const char16_t* Piece, int Count) {
  String R;
  for (int i = 0; i < Count; ++i) R += Piece;
  return R;
}

String NestedBrackets(int Depth) {
  return u"var x: Integer; begin x := " + Repeat(u"(", Depth) + u"1" + Repeat(u")", Depth) +
         u"; Out(x) end.";
}

String NestedBlocks(int Depth) {
  return u"begin " + Repeat(u"begin ", Depth) + u"Out(1)" + Repeat(u" end", Depth) + u" end.";
}

// Nesting a few hundred levels deep compiles and runs; deeper is a compile error at the place
// reached, found quickly however deep the text goes (each case once ran out of stack).
TEST(ksLimits, NestingDepthIsACompileError) {
  struct {
    const char* Name;
    String (*Make)(int);
    int Depth;
    bool Compiles;
  } const kCases[] = {
      {"brackets within", NestedBrackets, 250, true},
      {"brackets over", NestedBrackets, 400, false},
      {"brackets far over", NestedBrackets, 200000, false},
      {"blocks within", NestedBlocks, 250, true},
      {"blocks over", NestedBlocks, 400, false},
      {"blocks far over", NestedBlocks, 100000, false},
  };
  for (auto& C : kCases) {
    TksTestHost H;
    time_room::TBound Limit(5000);  // 20 s on an idle machine: no endless work
    std::string Result = H.Run(C.Make(C.Depth));
    if (C.Compiles) EXPECT_EQ(Result, "1") << C.Name;
    else EXPECT_THAT(Result, ::testing::MatchesRegex("error 1:[0-9]+: Nesting too deep")) << C.Name;
    EXPECT_FALSE(Limit.Passed()) << C.Name;
  }
}

// An expression's tree is as deep as its chain of operators: a chain of up to 2,000 operands
// and operators compiles, a longer one is a compile error (60,000 terms once ran out of stack
// when the tree was evaluated or freed), also when spread over nested arguments.
TEST(ksLimits, ExpressionSizeIsACompileError) {
  auto Chain = [](int Terms) { return u"1" + Repeat(u"+1", Terms - 1); };
  struct {
    const char* Name;
    String Source;
    const char* Expected;
  } const kCases[] = {
      {"within", u"begin Out(" + Chain(900) + u") end.", "900"},
      {"over", u"begin Out(" + Chain(1200) + u") end.", "error"},
      {"far over", u"begin Out(" + Chain(100000) + u") end.", "error"},
      {"nested arguments", u"begin Out(" + Repeat(u"Abs(1+1+1+1+1+1+1+1+1+", 150) + u"1" +
                               Repeat(u")", 150) + u") end.",
       "error"},
  };
  for (auto& C : kCases) {
    TksTestHost H;
    std::string Result = H.Run(C.Source);
    if (std::string(C.Expected) == "error")
      EXPECT_THAT(Result, ::testing::MatchesRegex("error 1:[0-9]+: Expression too complex")) << C.Name;
    else
      EXPECT_EQ(Result, C.Expected) << C.Name;
  }
}

// Runaway recursion is the run-time error "Stack overflow": the script's own try ... except
// catches it, and uncaught it reaches the host like any other error (it once ended the
// process). Deep but bounded recursion still runs.
TEST(ksLimits, CallDepthIsARunTimeError) {
  struct {
    const char* Name;
    String Source;
    const char* Expected;
  } const kCases[] = {
      {"endless", u"procedure P; begin P end; begin P end.",
       " raised EStackOverflow: Stack overflow"},
      {"caught", u"procedure P; begin P end; begin try P except Out(ExceptionMessage) end; "
                 u"Out('after') end.",
       "Stack overflow after"},
      {"mutual", u"procedure A; begin B end; procedure B; begin A end; begin A end.",
       " raised EStackOverflow: Stack overflow"},
      {"deep blocks per call", (u"procedure P; begin " + Repeat(u"begin ", 200) + u"P" +
                                Repeat(u" end", 200) + u" end; begin P end."),
       " raised EStackOverflow: Stack overflow"},
      {"deep but bounded",
       u"function D(n: Integer): Integer; begin if n = 0 then Result := 0 "
       u"else Result := D(n - 1) + 1 end; begin Out(D(900)) end.",
       "900"},
  };
  for (auto& C : kCases) {
    TksTestHost H;
    EXPECT_EQ(H.Run(C.Source), C.Expected) << C.Name;
  }
  TksTestHost Again;  // the count is back to zero after the error
  EXPECT_EQ(Again.Run(u"function D(n: Integer): Integer; begin if n = 0 then Result := 0 "
                      u"else Result := D(n - 1) + 1 end; begin Out(D(900)) end."),
            "900");
}

// The native stack is watched on the thread that runs the script: on a thread of its own
// (its stack far from the first thread's) a deep but bounded recursion still runs, and a
// runaway one still stops with the script's error.
TEST(ksLimits, CallDepthOnAThreadOfItsOwn) {
  struct TRun {
    String Source;
    std::string Got;
  } Runs[] = {
      {u"function D(n: Integer): Integer; begin if n = 0 then Result := 0 "
       u"else Result := D(n - 1) + 1 end; begin Out(D(900)) end.", ""},
      {u"procedure P; begin P end; begin P end.", ""},
  };
  for (TRun& R : Runs) {
    pthread_attr_t Attr;
    pthread_attr_init(&Attr);
    pthread_attr_setstacksize(&Attr, 8 << 20);
    pthread_t Thread;
    auto Body = [](void* Arg) -> void* {
      auto* Run = static_cast<TRun*>(Arg);
      TksTestHost H;
      Run->Got = H.Run(Run->Source);
      return nullptr;
    };
    ASSERT_EQ(pthread_create(&Thread, &Attr, Body, &R), 0);
    pthread_join(Thread, nullptr);
    pthread_attr_destroy(&Attr);
  }
  EXPECT_EQ(Runs[0].Got, "900");
  EXPECT_EQ(Runs[1].Got, " raised EStackOverflow: Stack overflow");
}

// A host stops an endless loop through the run-line hook and Terminate, as the report engine
// does: every loop ends at its next pass, and an empty body still reports its line (such
// loops once ran for ever after Terminate).
TEST(ksLimits, TerminateStopsEveryLoop) {
  struct {
    const char* Name;
    const char16_t* Language;
    const char16_t* Source;
  } const kCases[] = {
      {"while, empty body", u"PascalScript", u"begin while True do ; Out('after') end."},
      {"while", u"PascalScript", u"var x: Integer; begin while True do x := 1; Out('after') end."},
      {"repeat", u"PascalScript", u"var x: Integer; begin repeat x := 1 until False; Out('after') end."},
      {"for", u"PascalScript", u"var i, x: Integer; begin for i := 1 to 2000000000 do x := i; Out('after') end."},
      {"C for, empty body", u"JScript", u"for (i = 0; i >= 0;) { } Out(\"after\");"},
      {"while, empty block", u"JScript", u"var i = 1; while (i > 0) { } Out(\"after\");"},
      {"Wend, empty body", u"BasicScript", u"i = 1\r\nWhile i\r\nWend\r\nOut(\"after\")"},
      {"Do Loop", u"BasicScript", u"i = 1\r\nDo\r\n  x = i - 1\r\nLoop Until i = 0\r\nOut(\"after\")"},
      {"For with step 0", u"BasicScript", u"For i = 1 To 2 Step 0\r\nNext\r\nOut(\"after\")"},
  };
  for (auto& C : kCases) {
    TksTestHost H(C.Language);
    int Lines = 0;
    H.Script->SetOnRunLine([&Lines](TksScript* Sender, const String&, const String&) {
      if (++Lines > 1000) Sender->Terminate();
    });
    time_room::TBound Limit(1250);  // 5 s on an idle machine: no endless work
    EXPECT_EQ(H.Run(C.Source), "") << C.Name;
    EXPECT_FALSE(Limit.Passed()) << C.Name;
  }
}

// A program tree is outside data when it is loaded: elements missing where the compiler
// needs them are a compile error, never a foreign exception (std::out_of_range once escaped
// SetILCode).
TEST(ksLimits, MalformedProgramTreeIsACompileError) {
  struct {
    const char* Tree;
    const char* Expected;
  } const kCases[] = {
      {"<program><const/></program>", "Invalid file format"},
      {"<program><compoundstmt><callstmt/></compoundstmt></program>", "Invalid file format"},
      {"<program><compoundstmt><assignstmt/></compoundstmt></program>", "Invalid file format"},
      {"<program><compoundstmt><ifstmt/></compoundstmt></program>", "Invalid file format"},
      {"<program", "Invalid file format"},
      // (1 + 2) 3: the operand after the bracket would be the sum's third child.
      {"<program><compoundstmt><ifstmt><expr><op text=\"(\"/><number text=\"1\"/><op text=\"+\"/>"
       "<number text=\"2\"/><op text=\")\"/><number text=\"3\"/><op text=\"=\"/><number text=\"3\"/>"
       "</expr><thenstmt/></ifstmt></compoundstmt></program>",
       "Invalid file format"},
  };
  for (auto& C : kCases) {
    TksScript S;
    std::string Tree = std::string("<?xml version=\"1.0\"?>") + C.Tree;
    EXPECT_FALSE(S.SetILCode(Tree)) << C.Tree;
    EXPECT_EQ(StringToUtf8(S.ErrorMsg()), C.Expected) << C.Tree;
  }
}

// The script XML reader: up to 1,000 nested elements load, deeper is "Invalid file format",
// found quickly (about 53,000 levels once ran out of stack). A program tree at the limit
// compiles and runs.
TEST(ksLimits, XMLNestingDepth) {
  auto Nested = [](int Depth) {
    std::string S = "<?xml version=\"1.0\"?>";
    for (int i = 0; i < Depth; ++i) S += "<a>";
    for (int i = 0; i < Depth; ++i) S += "</a>";
    return S;
  };
  struct {
    int Depth;
    const char* Expected;
  } const kCases[] = {{1000, "ok"}, {1001, "Invalid file format"}, {200000, "Invalid file format"}};
  for (auto& C : kCases) {
    std::string Result = "ok";
    try {
      TksXMLDocument Doc;
      Doc.LoadFromString(Nested(C.Depth));
    } catch (const Exception& E) {
      Result = StringToUtf8(E.Message());
    }
    EXPECT_EQ(Result, C.Expected) << C.Depth;
  }
  std::string Tree = "<?xml version=\"1.0\"?><program>";
  for (int i = 0; i < 998; ++i) Tree += "<compoundstmt pos=\"1:1\">";
  for (int i = 0; i < 998; ++i) Tree += "</compoundstmt>";
  Tree += "</program>";
  TksScript S;
  EXPECT_TRUE(S.SetILCode(Tree)) << StringToUtf8(S.ErrorMsg());
  S.Execute();
}

// A constant whose value raises is a compile error, and its half-made entry is freed (the
// sanitizer build's leak check watches this case).
TEST(ksLimits, ConstantWhoseValueRaises) {
  TksTestHost H;
  EXPECT_THAT(H.Run(u"const N = 1 div 0; begin end."),
              ::testing::MatchesRegex("error 1:[0-9]+: .+"));
}

// A text doubled until memory runs out (the address space held to 64 MB more
// than the process has): the engine's own operation raises EOutOfMemory, which the script's
// try/except catches, and which leaves Execute as that exception when nothing catches it.
// In a child process, whose limit goes with it. Not under the address sanitizer: its allocator
// ends the process where new would throw std::bad_alloc.
TEST(ksLimits, OutOfMemoryInTheEnginesOwnOperationsIsARunTimeError) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's new ends the process when memory runs out";
#endif
  struct TCase {
    const char16_t* Language;
    const char16_t* Caught;
    const char16_t* Uncaught;
  };
  const TCase Cases[] = {
      {u"PascalScript",
       u"var s: String; i: Integer; begin s := 'x'; try for i := 1 to 40 do s := s + s except Out(ExceptionClassName) end; "
       u"Out(Length(s) > 1) end.",
       u"var s: String; i: Integer; begin s := 'x'; for i := 1 to 40 do s := s + s end."},
      {u"D++Ividaz",
       u"{ string s = \"x\"; try { for (int i = 1; i <= 40; i++) s = s + s; } except { Out(ExceptionClassName); } "
       u"Out(Length(s) > 1); }",
       u"{ string s = \"x\"; for (int i = 1; i <= 40; i++) s = s + s; }"},
      {u"JScript",
       u"var s = \"x\"; try { for (i = 1; i <= 40; i++) s = s + s; } except { Out(ExceptionClassName); } Out(Length(s) > 1);",
       u"var s = \"x\"; for (i = 1; i <= 40; i++) s = s + s;"},
      {u"BasicScript",
       u"s = \"x\"\r\nTry\r\n  For i = 1 To 40\r\n    s = s + s\r\n  Next\r\nCatch\r\n  Out(ExceptionClassName)\r\nEnd Try\r\n"
       u"Out(Length(s) > 1)",
       u"s = \"x\"\r\nFor i = 1 To 40\r\n  s = s + s\r\nNext"},
  };
  auto RunAll = [&] {
    if (!LimitAddressSpace(size_t(64) << 20)) std::_Exit(2);
    bool Ok = true;
    for (const TCase& C : Cases) {
      TksTestHost H(C.Language);
      const std::string Caught = H.Run(C.Caught), Uncaught = H.Run(C.Uncaught);
      if (Caught != "EOutOfMemory True" || Uncaught != " raised EOutOfMemory: Out of memory") {
        std::fprintf(stderr, "%s: [%s] [%s]\n", StringToUtf8(C.Language).c_str(), Caught.c_str(), Uncaught.c_str());
        Ok = false;
      }
    }
    std::fflush(stderr);
    std::_Exit(Ok ? 0 : 1);
  };
  EXPECT_EXIT(RunAll(), ::testing::ExitedWithCode(0), "");
}

// The last memory taken while a run goes on (the address space held to 96 MB more than the
// process has; Exhaust, a host call, takes what is left down to the smallest block, then fails
// as new does, or stops the run as a Cancel does): the run fails with EOutOfMemory, or ends,
// its clean-up (which needs memory to look at what the run made) frees the list the run filled
// and kept to itself, and the caller has that room back as it hears of the end.
TEST(ksLimits, ARunThatUsesMemoryUpGivesItBackBeforeItsCallerHearsOfIt) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's new ends the process when memory runs out";
#endif
  const String Text(200, u'x');
  const char16_t* const Languages[] = {u"PascalScript", u"D++Ividaz", u"JScript", u"BasicScript"};
  const String Fills[] = {
      u"var l: TStringList; i: Integer;\r\nbegin l := TStringList.Create; for i := 1 to 80000 do l.Add('" + Text +
          u"'); Exhaust end.",
      u"TStringList l;\r\n{ l = TStringList.Create(); for (int i = 1; i <= 80000; i++) l.Add(\"" + Text +
          u"\"); Exhaust(); }",
      u"var l = TStringList.Create();\r\nfor (i = 1; i <= 80000; i++) l.Add(\"" + Text + u"\");\r\nExhaust();",
      u"Dim l\r\nl = TStringList.Create\r\nFor i = 1 To 80000\r\n  l.Add(\"" + Text + u"\")\r\nNext\r\nExhaust",
  };
  auto RunAll = [&] {
    std::vector<std::unique_ptr<char[]>> Taken;
    Taken.reserve(size_t(4) << 20);
    if (!LimitAddressSpace(size_t(96) << 20)) std::_Exit(2);
    bool Ok = true;
    for (const bool Stops : {false, true})
      for (int L = 0; L < 4; ++L) {
        TksTestHost H(Languages[L]);
        TksScript* S = H.Script.get();
        S->AddMethod(u"procedure Exhaust", [&](TObject*, TksClassRef, const String&, TksMethodHelper*) -> Variant {
          // Every small size as well: the allocator keeps freed blocks by size.
          for (size_t Block = size_t(1) << 20; Block > 256; Block /= 2)
            while (char* P = new (std::nothrow) char[Block]) Taken.emplace_back(P);
          for (size_t Block = 256; Block > 0; --Block)
            while (char* P = new (std::nothrow) char[Block]) Taken.emplace_back(P);
          if (!Stops) throw std::bad_alloc();
          S->Terminate();
          return Variant(0);
        });
        const std::string Out = H.Run(Fills[L]);
        // The list held some 30 MB.
        const bool Room = RoomFor(size_t(16) << 20);
        Taken.clear();
        if (Out != (Stops ? "" : " raised EOutOfMemory: Out of memory") || !Room) {
          std::fprintf(stderr, "%s, %s: [%s], room %d\n", StringToUtf8(Languages[L]).c_str(),
                       Stops ? "stopped" : "failed", Out.c_str(), Room);
          Ok = false;
        }
      }
    std::fflush(stderr);
    std::_Exit(Ok ? 0 : 1);
  };
  EXPECT_EXIT(RunAll(), ::testing::ExitedWithCode(0), "");
}

// A used unit without a unit handler: a regular file of at most 16 MB inside a folder of
// IncludePath; anything else raises the file-open error, without reading or blocking.
class ksUnitFiles : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("ks_units_" + std::to_string(getpid()));
    fs::create_directories(Dir / "folder.pas");
    std::ofstream(Dir / "lib.pas") << "procedure Hello; begin Out('hello') end; begin end.";
    std::ofstream(Dir / "big.pas").close();
    fs::resize_file(Dir / "big.pas", (16u << 20) + 1);
    mkfifo((Dir / "fifo.pas").c_str(), 0600);
    fs::create_symlink("/dev/zero", Dir / "zero.pas");
    H.Script->IncludePath() = {Utf8ToString(Dir.string())};
  }
  void TearDown() override { fs::remove_all(Dir); }

  // The output, or the file-open error's message (the folder's name shown as "DIR").
  std::string Use(const char* Unit) {
    try {
      return H.Run(u"uses '" + Utf8ToString(Unit) + u"'; begin Hello end.");
    } catch (const EFOpenError& E) {
      std::string M = StringToUtf8(E.Message());
      size_t At = M.find(Dir.string());
      if (At != std::string::npos) M.replace(At, Dir.string().size(), "DIR");
      return M;
    }
  }

  fs::path Dir;
  TksTestHost H;
};

TEST_F(ksUnitFiles, OnlyRegularFilesInTheUnitFolderAreRead) {
  struct {
    const char* Unit;
    const char* Expected;
  } const kCases[] = {
      {"lib.pas", "hello"},
      {"folder.pas", "Cannot open file \"DIR/folder.pas\". Not a regular file"},
      {"fifo.pas", "Cannot open file \"DIR/fifo.pas\". Not a regular file"},
      {"zero.pas", "Cannot open file \"DIR/zero.pas\". Not a regular file"},
      {"big.pas", "Cannot open file \"DIR/big.pas\". The file is too large"},
      {"missing.pas", "Cannot open file \"DIR/missing.pas\". The file does not exist"},
      {"../lib.pas", "Cannot open file \"../lib.pas\". The unit must lie in the unit folder"},
      {"/etc/passwd", "Cannot open file \"/etc/passwd\". The unit must lie in the unit folder"},
      {"..\\lib.pas", "Cannot open file \"../lib.pas\". The unit must lie in the unit folder"},
  };
  for (auto& C : kCases) EXPECT_EQ(Use(C.Unit), C.Expected) << C.Unit;
}

// Units that use further units without end (every name new) stop at 64 levels with a
// compile error naming the unit, instead of recursing until the stack ends.
TEST(ksLimits, UnitNestingIsACompileError) {
  TksTestHost H;
  H.Script->SetOnGetUnit([](TksScript*, const String& Name, String& Text) {
    Text = u"uses '" + Name + u"x'; begin end.";
  });
  EXPECT_EQ(H.Run(u"uses 'u'; begin end."), "error 1:1: Nesting too deep");
  EXPECT_EQ(H.Script->ErrorUnit(), u"u" + String(64, u'x'));
  H.Script->SetOnGetUnit([](TksScript*, const String& Name, String& Text) {
    Text = Name.size() < 10 ? u"uses '" + Name + u"x'; begin end." : u"begin Out(1) end.";
  });
  EXPECT_EQ(H.Run(u"uses 'u'; begin end."), "1");  // ten levels read, the last one's code ran
}

// A unit name lands in the program tree as an attribute, escaped like any other value (the
// name is the literal's text as written, itself still escaped), so the saved tree reads back.
TEST(ksLimits, UnitNameIsEscapedInTheProgramTree) {
  TksScript S;
  String Asked;
  S.SetOnGetUnit([&](TksScript*, const String& Name, String& Text) {
    Asked = Name;
    Text = u"begin end.";
  });
  S.SetText(u"uses 'a\"<b>.pas'; begin end.");
  std::string Tree;
  ASSERT_TRUE(S.GetILCode(Tree)) << StringToUtf8(S.ErrorMsg());
  // The host is asked for the name as written, and the tree holds it escaped once.
  EXPECT_EQ(StringToUtf8(Asked), "a\"<b>.pas");
  EXPECT_NE(Tree.find("<uses unit=\"a&#34;&#60;b&#62;.pas\">"), std::string::npos) << Tree;
  TksScript Again;
  EXPECT_TRUE(Again.SetILCode(Tree)) << StringToUtf8(Again.ErrorMsg());
}

}  // namespace
