// ks_iclassesrttiTest.cpp - the base classes from scripts, on real objects in a temporary
// folder: string lists, file and memory streams, lists, XML documents, and freeing rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/classes/Component.h"
#include "platform/classes/List.h"
#include "platform/rtl/SysUtils.h"
#include "platform/classes/Strings.h"
#include "script/tests/ks_TestHost.h"

namespace {

// Makes a folder named after this process's id under the system temp folder when constructed, and
// removes it with everything the scripts wrote into it when destroyed. File("") gives the folder's
// own path ending in a separator, so a script can write Dir + 'a.bin'.
struct TTempFolder {
  std::filesystem::path Path = std::filesystem::temp_directory_path() /
                               ("ks_classes_" + std::to_string(::getpid()));
  TTempFolder() { std::filesystem::create_directories(Path); }
  ~TTempFolder() { std::filesystem::remove_all(Path); }
  String File(const char* Name) const { return Utf8ToString((Path / Name).string()); }
};

// One script case: a program, the text its Out calls join into, and a name for the failure
// message.
struct TScriptCase {
  const char* Name;
  const char16_t* Source;
  const char* Expected;
};

// Expected holds either what Out wrote, joined by spaces, or an error text. A compile error starts
// with "error" and a position. A raised exception appears as " raised <class>: <message>". A case
// ending in ": " pins only the class; the message after it is left open.
const TScriptCase kCases[] = {
    {"registered after AddRTTI", u"var o: TObject; begin o := TStringList.Create; Out(o.ClassName); o.Free end.",
     "TStringList"},
    {"sorted list and find",
     u"var l: TStringList; i: Integer; begin l := TStringList.Create; l.Add('b'); l.Add('a'); l.Sorted := True; "
     u"Out(l[0]); Out(l.Find('b', i)); Out(i); Out(l.Find('c', i)); l.Free end.",
     "a True 1 False"},
    {"names and values",
     u"var l: TStringList; begin l := TStringList.Create; l.Add('key=value'); Out(l.Values['key']); Out(l.Names[0]); "
     u"l.Values['x'] := '1'; Out(l.CommaText); l.Strings[0] := 'k=v'; Out(l.Text); l.Free end.",
     "value key key=value,x=1 k=v\r\nx=1\r\n"},
    {"names are read-only", u"var l: TStringList; begin l := TStringList.Create; l.Names[0] := 'x' end.",
     "error 1:52: Left side cannot be assigned to"},
    {"objects cross as handles",
     u"var l: TStringList; o: TStringList; begin l := TStringList.Create; o := TStringList.Create; o.Add('in o'); "
     u"l.AddObject('x', o); Out(TStringList(l.Objects[0])[0]); Out(l.IndexOfObject(o)); "
     u"o.Free; try Out(l.IndexOfObject(o)) finally l.Free end end.",
     "in o 0 raised EHandleError: "},
    {"plain integer is no object", u"var l: TStringList; v: Variant; begin l := TStringList.Create; v := 5; try l.AddObject('x', v) finally l.Free end end.",
     " raised EHandleError: Invalid object reference: 5"},
    {"list items", u"var l: TList; s: TStringList; begin l := TList.Create; s := TStringList.Create; l.Add(s); l.Add(nil); "
                   u"Out(l.Count); Out(TStringList(l[0]).ClassName); l[1] := s; Out(l.IndexOf(s)); Out(l.Remove(s)); Out(l.Count); "
                   u"s.Free; Out(l.Count); try l[0].ClassName finally l.Free end end.",
     "2 TStringList 0 0 1 1 raised EHandleError: The list item is not an object scripts know"},
    {"memory stream bytes",
     u"var m: TMemoryStream; s: String; begin m := TMemoryStream.Create; Out(m.Write('abc', 3)); Out(m.Write('d', 100)); "
     u"Out(m.Size); m.Position := 0; Out(m.Read(s, 4)); Out(Length(s)); Out(Ord(s[1])); Out(Ord(s[2])); "
     u"Out(m.Read(s, 1000)); Out(m.Seek(0, soFromEnd)); m.Free end.",
     "3 2 5 4 4 97 25698 1 5"},
    {"unknown member of a class", u"var l: TStringList; begin l := TStringList.Create; l.Nothing end.",
     "error 1:61: Undeclared identifier: 'Nothing'"},
    {"xml tree",
     u"var d: TksXMLDocument; i: TksXMLItem; begin d := TksXMLDocument.Create; d.Root.Name := 'r'; i := d.Root.Add; "
     u"i.Name := 'c'; i.Prop['text'] := 'a<b'; i.Data := 7; Out(i.Prop['text']); Out(i.Text); Out(d.Root.Count); "
     u"Out(d.Root[0].Name); Out(i.Parent.Name); Out(i.Data); Out(d.Root.Find('c')); d.Free end.",
     "a<b text=\"a&#60;b\" 1 c r 7 0"},
    {"xml loop refused", u"var d: TksXMLDocument; i: TksXMLItem; begin d := TksXMLDocument.Create; i := d.Root.Add; "
                         u"try i.AddItem(d.Root) except Out(ExceptionMessage) end; d.Free end.",
     "An element cannot be added below itself"},
    {"bad indexes are list errors a script catches",
     u"var d: TksXMLDocument; l: TStringList; t: TList; begin d := TksXMLDocument.Create; l := TStringList.Create; "
     u"t := TList.Create; d.Root.Add; "
     u"try Out(d.Root[1].Name) except Out(ExceptionClassName + ': ' + ExceptionMessage) end; "
     u"try Out(d.Root.Items[-1].Name) except Out(ExceptionMessage) end; "
     u"try Out(l[0]) except Out(ExceptionMessage) end; try t[2] := nil except Out(ExceptionMessage) end; "
     u"d.Free; l.Free; t.Free end.",
     "EListError: List index out of bounds (1) List index out of bounds (-1) List index out of bounds (0) "
     "List index out of bounds (2)"},
    {"freed child is an error", u"var d: TksXMLDocument; i: TksXMLItem; begin d := TksXMLDocument.Create; i := d.Root.Add; "
                                u"d.Free; Out(i.Name) end.",
     " raised EHandleError: "},
};

}  // namespace

// One host runs every case in turn, so each program has to free what it creates.
TEST(ScriptClasses, FromScripts) {
  TksTestHost H;
  for (const TScriptCase& C : kCases) {
    std::string R = H.Run(C.Source);
    // An Expected that ends in ": " is matched as a prefix. All others must match the whole
    // output.
    if (std::string(C.Expected).ends_with(": ")) EXPECT_THAT(R, testing::StartsWith(C.Expected)) << C.Name;
    else EXPECT_EQ(R, C.Expected) << C.Name;
  }
}

// Covers files written, read back and reloaded, and a stream filled by one XML document and loaded
// into another.
TEST(ScriptClasses, FilesStreamsAndXMLDocumentsInAFolder) {
  TTempFolder T;
  TksTestHost H;
  // Dir is T.File(""), the folder path with its trailing separator, so the script builds names by
  // plain concatenation.
  H.Script->AddVariable(u"Dir", u"String", Variant(T.File("")));
  EXPECT_EQ(H.Run(u"var f: TFileStream; l: TStringList; d: TksXMLDocument; m: TMemoryStream; s: String;\r\n"
                  u"begin\r\n"
                  u"  f := TFileStream.Create(Dir + 'a.bin', fmCreate); f.Write('xy', 4); Out(f.Size); f.Free;\r\n"
                  u"  f := TFileStream.Create(Dir + 'a.bin', fmOpenRead); f.Read(s, 4); Out(Copy(s, 1, 2)); f.Free;\r\n"
                  u"  l := TStringList.Create; l.Add('один'); l.Add('two'); l.SaveToFile(Dir + 'l.txt'); l.Clear;\r\n"
                  u"  l.LoadFromFile(Dir + 'l.txt'); Out(l.Count); Out(l[0]);\r\n"
                  u"  d := TksXMLDocument.Create; d.Root.Name := 'doc'; d.Root.Add.Name := 'x'; d.SaveToFile(Dir + 'd.xml');\r\n"
                  u"  m := TMemoryStream.Create; d.SaveToStream(m); m.Position := 0; d.Free;\r\n"
                  u"  d := TksXMLDocument.Create; d.LoadFromStream(m); Out(d.Root[0].Name); d.LoadFromFile(Dir + 'd.xml');\r\n"
                  u"  Out(d.Root.Name); d.Free; m.Free; l.Free\r\n"
                  u"end."),
            "4 xy 2 один x doc");
  // A missing subfolder makes the open fail. The expected message is built from the same T.File
  // path, so it matches the absolute name of the file.
  EXPECT_EQ(H.Run(u"var f: TFileStream; begin f := TFileStream.Create(Dir + 'none/x', fmOpenRead) end."),
            StringToUtf8(u" raised EFOpenError: Cannot open file \"" + T.File("none/x") +
                         u"\". No such file or directory"));
}

// Four kinds of object meet Free. A plain host object is refused, and so is one the host marked
// with ksKeepObject. A component with an owner is freed. Whatever the script itself created is
// freed.
TEST(ScriptClasses, FreeOnlyWhatTheScriptBuiltOrAComponent) {
  TksTestHost H;
  TStringList HostList;
  TComponent Owner(nullptr);
  // Part is made on the heap with no delete in the test, because the script's Free is expected to
  // destroy it.
  auto* Part = new TComponent(&Owner);
  TStringList Kept;
  H.Script->AddObject(u"HostList", &HostList);
  H.Script->AddObject(u"Part", Part);
  H.Script->AddObject(u"Kept", &Kept);
  ksKeepObject(&Kept);
  EXPECT_EQ(H.Run(u"begin HostList.Free end."), " raised EInvalidOperation: Cannot free an object the host owns");
  EXPECT_EQ(H.Run(u"begin Kept.Free end."), " raised EInvalidOperation: Cannot free an object the host owns");
  EXPECT_EQ(H.Run(u"begin Part.Free; Out('freed') end."), "freed");
  // A count of zero shows that the freed Part also left Owner's component list.
  EXPECT_EQ(Owner.ComponentCount(), 0);
  EXPECT_EQ(H.Run(u"var l: TStringList; begin l := TStringList.Create; l.Free; Out('ok') end."), "ok");
}

// A component the host made with no owner is the host's (the host frees it): a script's Free
// raises an error the script catches, in every language. A component the script makes under
// it is the script's to free.
TEST(ScriptClasses, AComponentTheHostMadeWithNoOwnerRefusesFree) {
  // One program per language, each doing the same steps, so the rule is checked in all four.
  struct TCase {
    const char16_t* Language;
    const char16_t* Program;
  };
  const TCase Cases[] = {
      {u"PascalScript",
       u"var c: TComponent; begin c := TComponent.Create(Lone); Out(c.Owner.Name); c.Free;\r\n"
       u"  try Lone.Free except Out(ExceptionMessage) end end."},
      {u"D++Ividaz",
       u"TComponent c; { c = TComponent.Create(Lone); Out(c.Owner.Name); c.Free();\r\n"
       u"  try { Lone.Free(); } except { Out(ExceptionMessage); } }"},
      {u"JScript",
       u"var c = TComponent.Create(Lone); Out(c.Owner.Name); c.Free();\r\n"
       u"try { Lone.Free(); } except { Out(ExceptionMessage); }"},
      {u"BasicScript",
       u"Dim c\r\nc = TComponent.Create(Lone)\r\nOut(c.Owner.Name)\r\nc.Free\r\n"
       u"Try\r\n  Lone.Free\r\nCatch\r\n  Out(ExceptionMessage)\r\nEnd Try"},
  };
  for (const TCase& C : Cases) {
    // A fresh Lone for each language. The script creates c under it and then frees c, so the count
    // check after the run also shows c was removed from Lone.
    TComponent Lone(nullptr);
    Lone.SetName(u"Lone");
    TksTestHost H(C.Language);
    H.Script->AddObject(u"Lone", &Lone);
    // "Lone" comes from c.Owner.Name. The rest is the caught message from freeing the host's Lone.
    EXPECT_EQ(H.Run(C.Program), "Lone Cannot free an object the host owns") << StringToUtf8(C.Language);
    EXPECT_EQ(Lone.ComponentCount(), 0);
  }
}

// Checks members that AddRTTI registers on the base classes, and that CreateOleObject raises an
// EOleError naming the requested class.
TEST(ScriptClasses, AddRTTIRegistersTheBaseMembersAndAutomationSaysItIsMissing) {
  TksTestHost H;
  TksClassVariable* Obj = H.Script->FindClass(u"TObject");
  TksClassVariable* Strings = H.Script->FindClass(u"TStrings");
  ASSERT_TRUE(Obj && Strings);
  EXPECT_TRUE(Obj->Find(u"ClassName"));
  EXPECT_TRUE(Strings->Find(u"Add"));
  // TIniFile's ClassName is found through its ancestors rather than on the class itself.
  EXPECT_TRUE(H.Script->FindClass(u"TIniFile")->Find(u"ClassName"));  // through its ancestors
  EXPECT_EQ(H.Run(u"var o: Variant; begin o := CreateOleObject('Excel.Application') end."),
            " raised EOleError: Automation is not available: Excel.Application");
}

// Uses a bare script with no AddRTTI, so only Integer, Variant, Out and the class registered here
// exist.
TEST(ScriptClasses, RegistrationForms) {
  // A class under a script name of its own, new-style properties and an old-style index property.
  TksScript S;
  TList L;
  String Output;
  S.AddType(u"Integer", fvtInt);
  S.AddType(u"Variant", fvtVariant);
  S.AddMethod(u"procedure Out(v: Variant)", [&](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
    Output += VarToStr(H->GetParam(0)) + u" ";
    return Variant(0);
  });
  // Registers TList under the script name TPointerList with TObject as its parent.
  TksClassVariable* C = S.AddClass(TList::ClassInfo(), u"TObject", u"TPointerList");
  ASSERT_TRUE(C);
  EXPECT_EQ(S.FindClass(u"TList"), C);  // found by its own name too
  S.AddObject(u"L", &L);                // adds no second entry for the class
  EXPECT_EQ(S.FindClass(u"TList"), C);
  C->AddPropertyEx(
      u"Twice", u"Integer",
      [](TObject* I, TksClassRef, const String& Name, TksPropertyHelper* P) {
        // Getter result for the script's read: 3 was set, so Count is 3 and 3 * 2 gives 6. The
        // expected "TWICE:Twice:6" shows the name argument arrives upper-cased, while P->Name()
        // keeps the declared spelling.
        return Variant(Name + u":" + P->Name() + u":" + IntToStr(static_cast<TList*>(I)->Count() * 2));
      },
      [](TObject* I, TksClassRef, const String&, const Variant& V, TksPropertyHelper*) {
        // The script's assignment lands here, so L.Twice := 3 sets the list's Count to 3.
        static_cast<TList*>(I)->SetCount(V.AsInteger());
      });
  C->AddIndexProperty(u"Slot", u"Integer", u"Integer",
                      [](TObject*, TksClassRef, const String& Name, Variant& Params) {
                        // The expected "SLOT.GET 7" shows an old-style index getter receives its
                        // name as "SLOT.GET", with the index in Params[0].
                        return Variant(Name + u" " + VarToStr(Params[0]));
                      });
  S.SetText(u"begin L.Twice := 3; Out(L.Twice); Out(L.Slot[7]) end.");
  ASSERT_TRUE(S.Compile()) << StringToUtf8(S.ErrorMsg());
  S.Execute();
  EXPECT_EQ(Output, u"TWICE:Twice:6 SLOT.GET 7 ");
}
