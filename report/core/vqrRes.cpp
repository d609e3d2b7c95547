// vqrRes.cpp - the string table, its built-in Russian texts and the help bridge.
#include "report/core/vqrRes.h"

#include <filesystem>

#include "platform/classes/InputFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrUnicodeUtils.h"
#include "report/core/vqrUtils.h"
#include "report/core/vqrXML.h"
#include "script/ks_imessages.h"

// Help looks a sender's class name up in this table without regard to case; a class that has no
// row opens the help file without a topic.
const THelpTopic HelpTopics[17] = {
    {u"TvqrDesignerForm", u"Designer.htm"},
    {u"TvqrOptionsEditor", u"Designer_options.htm"},
    {u"TvqrReportEditorForm", u"Report_options.htm"},
    {u"TvqrPageEditorForm", u"Page_options.htm"},
    {u"TvqrCrossEditorForm", u"Cross_tab_reports.htm"},
    {u"TvqrChartEditorForm", u"Diagrams.htm"},
    {u"TvqrSyntaxMemo", u"Script.htm"},
    {u"TvqrDialogPage", u"Dialogue_forms.htm"},
    {u"TvqrDialogComponent", u"Data_access_components.htm"},
    {u"TvqrVarEditorForm", u"Variables.htm"},
    {u"TvqrHighlightEditorForm", u"Conditional_highlighting.htm"},
    {u"TvqrSysMemoEditorForm", u"Inserting_aggregate_function.htm"},
    {u"TvqrFormatEditorForm", u"Values_formatting.htm"},
    {u"TvqrGroupEditorForm", u"Report_with_groups.htm"},
    {u"TvqrPictureEditorForm", u"Picture_object.htm"},
    {u"TvqrMemoEditorForm", u"Text_object.htm"},
    {u"TvqrSQLEditorForm", u"TvqrADOQuery.htm"},
};

namespace {

// ORDER SCRIPTMESSAGES: the script engine's texts pushed after every load.
const char16_t* const kScriptMessageKeys[] = {
    u"SLangNotFound",    u"SInvalidLanguage",  u"SIdRedeclared",  u"SUnknownType",
    u"SIncompatibleTypes", u"SIdUndeclared",   u"SClassRequired", u"SIndexRequired",
    u"SStringError",     u"SClassError",       u"SArrayRequired", u"SVarRequired",
    u"SNotEnoughParams", u"STooManyParams",    u"SLeftCantAssigned", u"SForError",
    u"SEventError"};

// The built-in Russian table, compiled in from resources/report/strings-ru.xml.
const char kBuiltInTable[] = "report/strings-ru.xml";

// Created empty on first use, so until SetHelpViewer installs a viewer, ShowHelpTopic returns
// false and shows nothing.
TvqrHelpViewer& HelpViewer() {
  static TvqrHelpViewer Viewer;
  return Viewer;
}

// The index stored as a key's object.
TObject* IndexAsObject(int Index) {
  // FNames keeps each key's slot in FValues in its object pointer; the integer passes through
  // intptr_t, so ObjectAsIndex returns the same slot, for example 5 to a pointer value 5 and back
  // to 5.
  return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Index));
}
int ObjectAsIndex(TObject* Obj) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(Obj));
}

}  // namespace

TvqrResources::TvqrResources()
    : FNames(std::make_unique<TStringList>()),
      FValues(std::make_unique<TvqrWideStrings>()),
      FLanguages(std::make_unique<TStringList>()),
      FDisabledButtonImages(std::make_unique<TImageList>(16, 16)),
      FMainButtonImages(std::make_unique<TImageList>(16, 16)),
      FObjectImages(std::make_unique<TImageList>(16, 16)),
      FPreviewButtonImages(std::make_unique<TImageList>(16, 16)),
      FWizardImages(std::make_unique<TImageList>(32, 32)) {
  // Sorted with dupIgnore so Find can binary-search a key and a second AddObject of an existing
  // key is dropped; AddW calls Find first, so it replaces the text in place instead.
  FNames->SetSorted(true);
  FNames->SetDuplicates(dupIgnore);
  // The language list is read only here at construction; files added to the folder later appear
  // only after FillLanguages is called again.
  FillLanguages(ModuleFolder());
}

TvqrResources::~TvqrResources() = default;

int TvqrResources::Count() const { return FNames->Count(); }
int TvqrResources::TextCount() const { return FValues->Count(); }
TStrings* TvqrResources::Languages() const { return FLanguages.get(); }

String TvqrResources::Get(const String& StrName) const {
  int Index = -1;
  // A found key reads its text from the slot stored with it; an unknown key comes back as itself,
  // so a missing entry shows its key instead of failing.
  String Result = FNames->Find(StrName, Index)
                      ? FValues->Get(ObjectAsIndex(FNames->Objects(Index)))
                      : StrName;
  // The mark is stripped from stored texts and from unknown keys alike, and only one leading "!"
  // goes: "!Total" gives "Total".
  if (!Result.empty() && Result[0] == u'!') Result.erase(0, 1);
  return Result;
}

void TvqrResources::AddW(const String& Ref, const String& Str) {
  int Index = -1;
  // A known key keeps its slot and only its text changes, so slots never move and TextCount does
  // not grow when a text is replaced.
  if (FNames->Find(Ref, Index)) {
    FValues->Put(ObjectAsIndex(FNames->Objects(Index)), Str);
    return;
  }
  // A new text takes the next slot at the end of FValues, and that slot number becomes the key's
  // object: with 10 texts stored, a new key gets slot 10.
  int TextIndex = FValues->Add(Str);
  FNames->AddObject(Ref, IndexAsObject(TextIndex));
}

void TvqrResources::AddStrings(const String& Str) {
  TvqrWideStrings Lines;
  Lines.SetText(Str);
  for (int I = 0; I < Lines.Count(); ++I) {
    const String Line = Lines.Get(I);
    std::size_t Eq = Line.find(u'=');
    // Eq == 0 is an empty name, Eq + 1 == size is an empty text, and a line without "=" is also
    // skipped; "a=b=c" splits at the first "=", giving key "a" and text "b=c".
    if (Eq == String::npos || Eq == 0 || Eq + 1 == Line.size()) continue;
    Add(Line.substr(0, Eq), Line.substr(Eq + 1));
  }
}

void TvqrResources::AddXML(const std::string& Str) {
  TStringStream Stream{std::string_view(Str)};
  // The bytes are wrapped in a string stream and rewound so the parser reads the document from its
  // start.
  Stream.SetPosition(0);
  LoadFromStream(&Stream);
}

void TvqrResources::Clear() {
  FNames->Clear();
  FValues->Clear();
}

void TvqrResources::LoadFromFile(const String& FileName) {
  // A missing file returns quietly; a file that exists but fails to load is reported by
  // ReadingFile as a file-read error that names it.
  if (!FileExists(FileName)) return;
  ReadingFile(FileName, [&] {
    TInputFileStream Stream(FileName);
    LoadFromStream(&Stream);
  });
}

void TvqrResources::LoadFromStream(TStream* Stream) {
  {
    TvqrXMLDocument Doc;
    Doc.LoadFromStream(Stream);
    TvqrXMLItem* Root = Doc.Root();
    // A document whose root is not Resources adds nothing, but the merge still ends with
    // UpdateFSResources below.
    if (AnsiSameText(Root->Name(), u"Resources")) {
      // Each Resources document overwrites FCP, so CodePage reflects the last document merged.
      FCP = static_cast<Cardinal>(StrToInt(Root->Prop(u"CodePage")));
      for (int I = 0; I < Root->Count(); ++I) {
        TvqrXMLItem* Item = Root->Items(I);
        if (!AnsiSameText(Item->Name(), u"StrRes")) continue;
        String Text = Item->Prop(u"Text");
        // An old-format document carries UTF-8 bytes inside 8-bit text.
        if (Doc.OldVersion()) Text = Utf8ToString(StringToAnsi(Text));
        AddW(Item->Prop(u"Name"), Text);
      }
    }
  }
  // After every merge, whatever it held: the script engine speaks the table's language.
  UpdateFSResources();
}

void TvqrResources::UpdateFSResources() {
  // Every key is pushed, whether present or not; an absent key passes its own name, because Get
  // returns unknown keys unchanged.
  for (const char16_t* Key : kScriptMessageKeys) SetScriptMessage(Key, Get(Key));
}

void TvqrResources::FillLanguages(const String& Folder) {
  FLanguages->Clear();
  std::error_code Error;
  std::filesystem::directory_iterator It(StringToUtf8(Folder), Error), End;
  // A folder that cannot be opened or read ends the scan at the error without raising, keeping the
  // entries found so far.
  for (; !Error && It != End; It.increment(Error)) {
    String Name = Utf8ToString(It->path().filename().string());
    String Lower = LowerCase(Name);
    // Only names ending in ".vqc" in any case count: "RUSSIAN.VQC" lowers to "russian.vqc", then
    // its first ASCII letter is raised and the extension removed, giving "Russian".
    if (Lower.size() < 4 || Lower.compare(Lower.size() - 4, 4, u".vqc") != 0) continue;
    if (Lower[0] >= u'a' && Lower[0] <= u'z') Lower[0] = static_cast<Char>(Lower[0] - 32);
    Lower.erase(Lower.find(u".vqc"), 4);
    FLanguages->Add(Lower);
  }
  // Sorted after the scan because the directory iterator gives no order.
  FLanguages->Sort();
}

void TvqrResources::Help(TObject* Sender) {
  String Topic;
  if (Sender) {
    String ClassName = Sender->ClassName();
    // Each row is compared with the class name, and a match sets the "::/page" suffix that is
    // appended to the help file path.
    for (const THelpTopic& Row : HelpTopics)
      if (AnsiSameText(ClassName, Row.Sender)) Topic = String(u"::/") + Row.Topic;
  }
  // For the designer form the path is ModuleFolder() + "VQUser.chm" + "::/Designer.htm"; with no
  // match it is only the file path.
  ShowHelpTopic(ModuleFolder() + FHelpFile + Topic);
}

TvqrResources* StringTable() {
  // Built once on the first call as a function-local static, with the built-in table merged in at
  // that point, so every later lookup already sees the Russian texts.
  static std::unique_ptr<TvqrResources> Table = [] {
    auto T = std::make_unique<TvqrResources>();
    T->AddXML(std::string(LoadResource(kBuiltInTable)));
    return T;
  }();
  return Table.get();
}

String StringByName(const String& Name) { return StringTable()->Get(Name); }

// Numeric ids share the key space with names: id 123 looks up the key "123".
String StringById(int Id) { return StringTable()->Get(IntToStr(Id)); }

// An empty viewer is never called; otherwise the result is whatever the viewer returns.
bool ShowHelpTopic(const String& Path) { return HelpViewer() && HelpViewer()(Path); }

void SetHelpViewer(const TvqrHelpViewer& Viewer) { HelpViewer() = Viewer; }
