// vqrResTest.cpp - the string table: lookups, merges, language files, script messages, help.
#include "report/core/vqrRes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SysUtils.h"
#include "script/ks_imessages.h"

// Keys are matched ignoring case, numeric keys look texts up by id, an unknown key returns itself,
// and a leading "!" is removed from the returned key.
TEST(VqrRes, BuiltInTableByKeyAndId) {
  TvqrResources* T = StringTable();
  struct {
    const char16_t* Key;
    const char16_t* Text;
  } Cases[] = {
      {u"mbError", u"Ошибка"},
      {u"mberror", u"Ошибка"},
      {u"MBERROR", u"Ошибка"},
      {u"1", u"ОК"},
      {u"601", u"Свернуть все"},
      {u"xrCantFindClass", u"Не удалось найти класс"},
      {u"clVT3files", u"Готовый отчет"},
      {u"clFirstPass", u"Первый проход: страница "},
      {u"obReport", u"obReport"},
      {u"!absent", u"absent"},
  };
  for (const auto& C : Cases) EXPECT_EQ(T->Get(C.Key), C.Text) << ToUtf8(C.Key);
  EXPECT_EQ(StringById(9), u"Введите номера и/или диапазоны страниц, разделенные запятыми. "
                           u"Например, 1,3,5-12");
  // An id that has no text returns its own number as text.
  EXPECT_EQ(StringById(5000), u"5000");
  EXPECT_EQ(T->CodePage(), 1251u);
}

// Fault: the built-in message was stored with its quotes encoded twice, so the user saw
// "&#34;" around the dataset name.
TEST(VqrRes, DataSetMessageShowsRealQuotes) {
  EXPECT_EQ(StringTable()->Get(u"clDSNotExist"), u"Набор данных \"%s\" не найден");
}

// AddW replaces an entry whose key differs only in case, so after "k" then "K" there is one entry
// and one text.
TEST(VqrRes, AddReplacesAndKeepsTextCount) {
  TvqrResources T;
  T.AddW(u"k", u"one");
  T.AddW(u"K", u"two");
  EXPECT_EQ(T.Get(u"k"), u"two");
  EXPECT_EQ(T.Count(), 1);
  EXPECT_EQ(T.TextCount(), 1);
  // A leading "!" in a stored text is dropped when it is read.
  T.AddW(u"bang", u"!text");
  EXPECT_EQ(T.Get(u"bang"), u"text");
  // Lines split on CRLF, LF and U+2028. "=2" (empty name), "b=" (empty text) and "c" (no "=") add
  // nothing, so only a and d join k and bang, which makes 4.
  T.AddStrings(u"a=1\r\n=2\nb=\nc\x2028" u"d=4");
  EXPECT_EQ(T.Get(u"a"), u"1");
  EXPECT_EQ(T.Get(u"b"), u"b");
  EXPECT_EQ(T.Get(u"d"), u"4");
  EXPECT_EQ(T.Count(), 4);
  // After Clear every lookup falls back to returning the key.
  T.Clear();
  EXPECT_EQ(T.Get(u"a"), u"a");
}

TEST(VqrRes, LanguageFileReplacesEntriesAndScriptMessagesFollow) {
  String Saved = SIdUndeclared;
  String File = GetTempDir() + u"vqr-res-test.vqc";
  {
    // The file holds an escaped quote pair, a script message key, a non-StrRes element and a
    // StrRes with no Text.
    std::ofstream Out(ToUtf8(File), std::ios::binary);
    Out << "<?xml version=\"1.1\" encoding=\"utf-8\"?><Resources CodePage=\"1252\">"
           "<StrRes Name=\"mbError\" Text=\"Error &#34;x&#34;\"/>"
           "<StrRes Name=\"SIdUndeclared\" Text=\"Unknown name: \"/>"
           "<Other Name=\"mbInfo\" Text=\"ignored\"/><StrRes Name=\"new\"/></Resources>";
  }
  TvqrResources* T = StringTable();
  String Info = T->Get(u"mbInfo");
  T->LoadFromFile(File);
  // "&#34;" is decoded once into a real quote.
  EXPECT_EQ(T->Get(u"mbError"), u"Error \"x\"");
  // Only StrRes elements are read, so mbInfo keeps its earlier text.
  EXPECT_EQ(T->Get(u"mbInfo"), Info);
  // A StrRes with no Text stores an empty text rather than falling back to the key.
  EXPECT_EQ(T->Get(u"new"), u"");
  EXPECT_EQ(T->CodePage(), 1252u);
  // Loading pushes the table's SIdUndeclared text to the script engine's message variable.
  EXPECT_EQ(SIdUndeclared, u"Unknown name: ");
  T->LoadFromFile(GetTempDir() + u"no-such-language.vqc");  // ignored

  // Put the built-in table (texts and code page) back for the other tests.
  T->AddXML(std::string(LoadResource("report/strings-ru.xml")));
  T->UpdateFSResources();
  EXPECT_EQ(SIdUndeclared, u"Неопределенный идентификатор: ");
  DeleteFile(File);
  (void)Saved;
}

// Every merge pushes the table's texts to the script engine, also one that holds none of them
// or is no table at all.
TEST(VqrRes, EveryMergePushesTheScriptMessages) {
  TvqrResources* T = StringTable();
  const String Table = T->Get(u"SIdUndeclared");
  for (const char* Document : {"<?xml version=\"1.1\"?><Resources CodePage=\"1251\">"
                               "<StrRes Name=\"x-merge-test\" Text=\"1\"/></Resources>",
                               "<?xml version=\"1.1\"?><Other/>"}) {
    // The sentinel value proves that the merge itself rewrote the variable back to the table's
    // text.
    SIdUndeclared = u"changed: ";
    T->AddXML(Document);
    EXPECT_EQ(SIdUndeclared, Table) << Document;
  }
}

TEST(VqrRes, TableDocumentErrors) {
  TvqrResources T;
  // A root other than Resources is skipped entirely, even when it contains StrRes elements.
  T.AddXML("<?xml version=\"1.1\"?><Other><StrRes Name=\"a\" Text=\"1\"/></Other>");
  EXPECT_EQ(T.Count(), 0);
  // A non-numeric CodePage raises EConvertError, and none of the document's entries remain.
  EXPECT_THROW(T.AddXML("<?xml version=\"1.1\"?><Resources CodePage=\"x\"><StrRes Name=\"a\" "
                        "Text=\"1\"/></Resources>"),
               EConvertError);
  EXPECT_EQ(T.Count(), 0);
}

TEST(VqrRes, LanguagesListedFromTheFolder) {
  namespace fs = std::filesystem;
  fs::path Dir = fs::temp_directory_path() / "vqr-langs";
  fs::create_directories(Dir);
  // The extension is matched ignoring case; readme.txt is not listed.
  for (const char* Name : {"russian.vqc", "ENGLISH.VQC", "a.vqc.vqc", "readme.txt"})
    std::ofstream(Dir / Name) << "";
  TvqrResources T;
  // Names are sorted, have one ".vqc" removed and are capitalised with the rest lower-cased, so
  // "a.vqc.vqc" becomes "A.vqc".
  T.FillLanguages(Utf8ToString(Dir.string()));
  ASSERT_EQ(T.Languages()->Count(), 3);
  EXPECT_EQ(T.Languages()->Get(0), u"A.vqc");
  EXPECT_EQ(T.Languages()->Get(1), u"English");
  EXPECT_EQ(T.Languages()->Get(2), u"Russian");
  fs::remove_all(Dir);
}

TEST(VqrRes, HelpPathByWindowClass) {
  String Shown;
  SetHelpViewer([&](const String& Path) {
    Shown = Path;
    return true;
  });
  // An object that is not a window still opens the user help file.
  TStringList NotAWindow;
  StringTable()->Help(&NotAWindow);
  EXPECT_EQ(ExtractFileName(Shown), u"VQUser.chm");
  // With no object, the path has no "::/" topic part.
  StringTable()->Help(nullptr);
  EXPECT_EQ(Shown.find(u"::/"), String::npos);
  SetHelpViewer(nullptr);
  // With no viewer installed, showing a topic reports failure.
  EXPECT_FALSE(ShowHelpTopic(u"x.chm"));
}

// --- Image lists ----------------------------------------------------------------------------

namespace {

// A strip of 16 x 16 cells in the given colours, each with a magenta bottom-left pixel.
void PaintStrip(TBitmap& Strip, std::initializer_list<TColor> Cells) {
  // Cells sit side by side in a single row of 16 pixels, one per colour.
  Strip.SetSize(16 * int(Cells.size()), 16);
  int X = 0;
  for (TColor C : Cells) {
    Strip.Canvas()->Brush()->SetColor(C);
    Strip.Canvas()->FillRect(Rect(X, 0, X + 16, 16));
    // The magenta bottom-left pixel is the one expected to read back as masked.
    Strip.Canvas()->SetPixels(X, 15, clFuchsia);
    X += 16;
  }
}

TColor CellColor(TImageList* List, int Index, int X, int Y) {
  TBitmap Image;
  // Copies a single cell out of the list so its pixels can be sampled.
  List->GetBitmap(Index, &Image);
  return Image.Canvas()->Pixels(X, Y);
}

}  // namespace

TEST(VqrResImages, StripsAreCutIntoMaskedCellsAndButtonsComeInPairs) {
  TvqrResources T;
  TBitmap Strip;
  PaintStrip(Strip, {clRed, clLime, clBlue});
  // Passing true replaces the list; leaving it out appends, so 3 + 3 = 6 cells.
  T.SetPreviewButtonImages(&Strip, true);
  T.SetPreviewButtonImages(&Strip);  // appends
  ASSERT_EQ(T.PreviewButtonImages()->Count(), 6);  // no row of blank cells below the strip
  // Index 4 is the middle cell of the appended copy, which is lime.
  EXPECT_EQ(CellColor(T.PreviewButtonImages(), 4, 5, 5), clLime);
  // The masked magenta corner reads back white.
  EXPECT_EQ(CellColor(T.PreviewButtonImages(), 4, 0, 15), clWhite);  // masked
  T.SetPreviewButtonImages(&Strip, true);
  EXPECT_EQ(T.PreviewButtonImages()->Count(), 3);

  PaintStrip(Strip, {clRed, clLime, clBlue, clYellow, clNavy});
  // Cells alternate between main and disabled: red, blue and navy go to main (3 cells), lime and
  // yellow to disabled (2).
  T.SetButtonImages(&Strip, true);
  ASSERT_EQ(T.MainButtonImages()->Count(), 3);
  ASSERT_EQ(T.DisabledButtonImages()->Count(), 2);  // the last cell has no partner
  EXPECT_EQ(CellColor(T.MainButtonImages(), 1, 5, 5), clBlue);
  EXPECT_EQ(CellColor(T.DisabledButtonImages(), 1, 5, 5), clYellow);
}

TEST(VqrResImages, MissingOrUnpackableResourcesRaiseAndLeaveTheListEmpty) {
  TvqrResources T;
  struct {
    TImageList* (TvqrResources::*Getter)();
    const char16_t* Message;
  } Cases[] = {
      {&TvqrResources::MainButtonImages, u"Resource report/DesgnButtons.gz not found"},
      {&TvqrResources::ObjectImages, u"Resource report/ObjectButtons.gz not found"},
      {&TvqrResources::WizardImages, u"Resource report/WizardButtons.gz not found"},
  };
  for (const auto& C : Cases) {
    // Each getter loads its resource on first use and must raise EResNotFound naming the missing
    // resource; reaching the next line means it did not.
    try {
      (T.*C.Getter)();
      ADD_FAILURE() << ToUtf8(C.Message);
    } catch (const EResNotFound& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
  }
  // After the failed load of the main buttons, the disabled list stays empty.
  EXPECT_EQ(T.DisabledButtonImages()->Count(), 0);
}
