// ks_iinirtti.cpp - the ini file bindings, each member bound to its own handler.
#include "script/ks_iinirtti.h"

#include "platform/classes/IniFiles.h"
#include "platform/classes/Streams.h"
#include "platform/classes/Strings.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "script/ks_ibindings.h"
#include "script/ks_iinterpreter.h"

namespace {

using TBody = std::function<Variant(TCustomIniFile& Ini, TksMethodHelper* H)>;

class TIniFunctions : public TksRTTIModule {
public:
  // Each AddClass result is kept in FClass, and Method, AddConstructor and AddProperty always
  // register on whatever class FClass holds at that moment. So a class's members must be added
  // right after its AddClass call. Where AddClass returns null, that class gets no members.
  // TMemIniFile and TIniFile are both added with TCustomIniFile as their parent.
  explicit TIniFunctions(TksScript* S) : TksRTTIModule(S) {
    if ((FClass = S->AddClass(TCustomIniFile::ClassInfo(), u"TObject"))) AddCustomIniFile();
    if ((FClass = S->AddClass(TMemIniFile::ClassInfo(), u"TCustomIniFile"))) {
      AddFileMembers();
      FClass->AddConstructor(u"constructor Create(const FileName: String)", Construct());
      // Script procedures still return Variant(0), because every TBody must yield a Variant.
      Method(u"procedure Clear", [](TCustomIniFile& I, auto*) {
        Mem(I).Clear();
        return Variant(0);
      });
      Method(u"procedure GetStrings(List: TStrings)", [](TCustomIniFile& I, auto* H) {
        Mem(I).GetStrings(ksArg<TStrings>(H, 0));
        return Variant(0);
      });
      Method(u"procedure SetStrings(List: TStrings)", [](TCustomIniFile& I, auto* H) {
        Mem(I).SetStrings(ksArg<TStrings>(H, 0));
        return Variant(0);
      });
    }
    if ((FClass = S->AddClass(TIniFile::ClassInfo(), u"TCustomIniFile"))) AddFileMembers();
  }

private:
  TksClassVariable* FClass = nullptr;

  // Reached only from methods registered while FClass is TMemIniFile, so the receiver is expected
  // to be a TMemIniFile.
  static TMemIniFile& Mem(TCustomIniFile& I) { return ksSelf<TMemIniFile>(&I); }

  // Wraps Body so that the receiver is converted once with ksSelf<TCustomIniFile>, and every body
  // then works on the base class. The class reference and name arguments of the call are ignored.
  void Method(const char16_t* Syntax, TBody Body) {
    FClass->AddMethod(Syntax, [Body](TObject* I, TksClassRef, const String&, TksMethodHelper* H) {
      return Body(ksSelf<TCustomIniFile>(I), H);
    });
  }

  // The token's class builds the object: TIniFile.Create through TCustomIniFile's member
  // makes a TIniFile.
  static TksCallMethodNewEvent Construct() {
    // TIniFile is tested before TMemIniFile. A class that inherits from neither, such as
    // TCustomIniFile itself, raises EInvalidOperation with the class name.
    return [](TObject*, TksClassRef Class, const String&, TksMethodHelper* H) -> Variant {
      if (Class->InheritsFrom(TIniFile::ClassInfo())) return ksObjectToVariant(new TIniFile(ksStrArg(H, 0)));
      if (Class->InheritsFrom(TMemIniFile::ClassInfo())) return ksObjectToVariant(new TMemIniFile(ksStrArg(H, 0)));
      throw EInvalidOperation(u"Cannot create an instance of " + Class->Name());
    };
  }

  void AddCustomIniFile() {
    // Create is also bound on the base class, so TCustomIniFile.Create reaches Construct and
    // throws, while descendants that reach it build their own kind.
    FClass->AddConstructor(u"constructor Create(const FileName: String)", Construct());
    Method(u"function ReadInteger(const Section, Ident: String; Default: LongInt): LongInt", [](auto& I, auto* H) {
      return Variant(I.ReadInteger(ksStrArg(H, 0), ksStrArg(H, 1), H->GetParam(2).AsInteger()));
    });
    Method(u"procedure WriteInteger(const Section, Ident: String; Value: LongInt)", [](auto& I, auto* H) {
      I.WriteInteger(ksStrArg(H, 0), ksStrArg(H, 1), H->GetParam(2).AsInteger());
      return Variant(0);
    });
    Method(u"function ReadBool(const Section, Ident: String; Default: Boolean): Boolean", [](auto& I, auto* H) {
      return Variant(I.ReadBool(ksStrArg(H, 0), ksStrArg(H, 1), H->GetParam(2).AsBoolean()));
    });
    Method(u"procedure WriteBool(const Section, Ident: String; Value: Boolean)", [](auto& I, auto* H) {
      I.WriteBool(ksStrArg(H, 0), ksStrArg(H, 1), H->GetParam(2).AsBoolean());
      return Variant(0);
    });
    using TRead = TDateTime (TCustomIniFile::*)(const String&, const String&, TDateTime);
    using TWrite = void (TCustomIniFile::*)(const String&, const String&, TDateTime);
    // The three date pairs share one signature, so each pair is registered in a loop through
    // member pointers. For example, "Time" yields ReadTime and WriteTime, both calling through
    // TCustomIniFile.
    const std::tuple<const char16_t*, TRead, TWrite> Dates[] = {
        {u"Date", &TCustomIniFile::ReadDate, &TCustomIniFile::WriteDate},
        {u"DateTime", &TCustomIniFile::ReadDateTime, &TCustomIniFile::WriteDateTime},
        {u"Time", &TCustomIniFile::ReadTime, &TCustomIniFile::WriteTime}};
    for (auto& [Name, Read, Write] : Dates) {
      // Copied into plain locals so that each lambda captures its own member pointer by value.
      TRead R = Read;
      TWrite W = Write;
      Method((u"function Read" + String(Name) + u"(const Section, Name: String; Default: TDateTime): TDateTime").c_str(),
             [R](auto& I, auto* H) {
               // The default arrives as a double, and the result is wrapped by VarFromDateTime, so
               // the script gets a TDateTime variant.
               return VarFromDateTime((I.*R)(ksStrArg(H, 0), ksStrArg(H, 1), H->GetParam(2).AsDouble()));
             });
      Method((u"procedure Write" + String(Name) + u"(const Section, Name: String; Value: TDateTime)").c_str(),
             [W](auto& I, auto* H) {
               (I.*W)(ksStrArg(H, 0), ksStrArg(H, 1), H->GetParam(2).AsDouble());
               return Variant(0);
             });
    }
    Method(u"function ReadFloat(const Section, Name: String; Default: Double): Double", [](auto& I, auto* H) {
      return Variant(I.ReadFloat(ksStrArg(H, 0), ksStrArg(H, 1), H->GetParam(2).AsDouble()));
    });
    Method(u"procedure WriteFloat(const Section, Name: String; Value: Double)", [](auto& I, auto* H) {
      I.WriteFloat(ksStrArg(H, 0), ksStrArg(H, 1), H->GetParam(2).AsDouble());
      return Variant(0);
    });
    Method(u"function ReadBinaryStream(const Section, Name: String; Value: TStream): Integer", [](auto& I, auto* H) {
      return Variant(I.ReadBinaryStream(ksStrArg(H, 0), ksStrArg(H, 1), ksArg<TStream>(H, 2)));
    });
    Method(u"procedure WriteBinaryStream(const Section, Name: String; Value: TStream)", [](auto& I, auto* H) {
      I.WriteBinaryStream(ksStrArg(H, 0), ksStrArg(H, 1), ksArg<TStream>(H, 2));
      return Variant(0);
    });
    Method(u"function SectionExists(const Section: String): Boolean",
           [](auto& I, auto* H) { return Variant(I.SectionExists(ksStrArg(H, 0))); });
    Method(u"function ValueExists(const Section, Ident: String): Boolean",
           [](auto& I, auto* H) { return Variant(I.ValueExists(ksStrArg(H, 0), ksStrArg(H, 1))); });
    // Stores the list as keys Items0 to ItemsN-1 plus a Count key. When IsClear is set, the
    // section is erased first, so items left over from a longer earlier list disappear. A null
    // list writes only Count = 0. For example, a two-line list writes Items0, Items1 and Count=2.
    Method(u"procedure WriteTStrings(const Section :String; Value :TStrings; IsClear :Boolean = True)",
           [](auto& I, auto* H) {
             TStrings* Value = ksArg<TStrings>(H, 1);
             if (H->GetParam(2).AsBoolean()) I.EraseSection(ksStrArg(H, 0));
             const int N = Value ? Value->Count() : 0;
             for (int i = 0; i < N; ++i) I.WriteString(ksStrArg(H, 0), u"Items" + IntToStr(i), Value->Strings(i));
             I.WriteInteger(ksStrArg(H, 0), u"Count", N);
             return Variant(0);
           });
    // Reads Count, then that many ItemsI keys, where a missing key reads as an empty string. When
    // IsClear is false, the lines are appended to what the list already holds. A null list returns
    // before anything is read.
    Method(u"function ReadTStrings(const Section :String; Value :TStrings; IsClear :Boolean = True): String;",
           [](auto& I, auto* H) {
             TStrings* Value = ksArg<TStrings>(H, 1);
             if (!Value) return Variant(0);
             const int N = I.ReadInteger(ksStrArg(H, 0), u"Count", 0);
             if (H->GetParam(2).AsBoolean()) Value->Clear();
             for (int i = 0; i < N; ++i) Value->Add(I.ReadString(ksStrArg(H, 0), u"Items" + IntToStr(i), String()));
             return Variant(0);
           });
    // Only a getter is given, so FileName is read-only to scripts.
    FClass->AddProperty(u"FileName", u"String", [](TObject* I, TksClassRef, const String&) {
      return Variant(ksSelf<TCustomIniFile>(I).FileName());
    });
  }

  // The members TMemIniFile and TIniFile both declare.
  void AddFileMembers() {
    // Runs once for each descendant class, so TMemIniFile and TIniFile each get their own
    // registration of these members.
    Method(u"procedure WriteString(const Section, Ident, Value: String)", [](auto& I, auto* H) {
      I.WriteString(ksStrArg(H, 0), ksStrArg(H, 1), ksStrArg(H, 2));
      return Variant(0);
    });
    Method(u"function ReadString(const Section, Ident, Default: String): String;",
           [](auto& I, auto* H) { return Variant(I.ReadString(ksStrArg(H, 0), ksStrArg(H, 1), ksStrArg(H, 2))); });
    // Keeps only the value part of each Name=Value line. For example, the line "a=1" adds "1". The
    // section is read into a local list first. A null target returns after that read, without
    // touching anything.
    Method(u"procedure ReadSectionValuesEx(const Section: String; Strings: TStrings)", [](auto& I, auto* H) {
      TStringList Lines;
      I.ReadSectionValues(ksStrArg(H, 0), &Lines);
      TStrings* Out = ksArg<TStrings>(H, 1);
      if (!Out) return Variant(0);
      Out->Clear();
      for (int i = 0; i < Lines.Count(); ++i) Out->Add(Lines.ValueFromIndex(i));
      return Variant(0);
    });
    Method(u"procedure DeleteKey(const Section, Ident: String)", [](auto& I, auto* H) {
      I.DeleteKey(ksStrArg(H, 0), ksStrArg(H, 1));
      return Variant(0);
    });
    Method(u"procedure ReadSection(const Section: String; Strings: TStrings)", [](auto& I, auto* H) {
      I.ReadSection(ksStrArg(H, 0), ksArg<TStrings>(H, 1));
      return Variant(0);
    });
    Method(u"procedure ReadSections(Strings: TStrings)", [](auto& I, auto* H) {
      I.ReadSections(ksArg<TStrings>(H, 0));
      return Variant(0);
    });
    Method(u"procedure ReadSectionValues(const Section: String; Strings: TStrings)", [](auto& I, auto* H) {
      I.ReadSectionValues(ksStrArg(H, 0), ksArg<TStrings>(H, 1));
      return Variant(0);
    });
    Method(u"procedure EraseSection(const Section: String)", [](auto& I, auto* H) {
      I.EraseSection(ksStrArg(H, 0));
      return Variant(0);
    });
    // A memory file writes its current lines. Any other kind writes the text of the file on disk,
    // and a missing file writes an empty list. A null stream returns without writing.
    Method(u"procedure SaveIniFileToStream(oStream: TStream)", [](auto& I, auto* H) {
      TStream* Stream = ksArg<TStream>(H, 0);
      if (!Stream) return Variant(0);
      TStringList Lines;
      if (auto* M = dynamic_cast<TMemIniFile*>(&I)) M->GetStrings(&Lines);
      else if (FileExists(I.FileName())) Lines.LoadFromFile(I.FileName());
      Lines.SaveToStream(Stream);
      return Variant(0);
    });
    // A memory file replaces its contents with the stream's lines. Any other kind overwrites the
    // file named by FileName with the stream's text. A null stream changes nothing.
    Method(u"procedure LoadIniFileFromStream(oStream: TStream)", [](auto& I, auto* H) {
      TStream* Stream = ksArg<TStream>(H, 0);
      if (!Stream) return Variant(0);
      TStringList Lines;
      Lines.LoadFromStream(Stream);
      if (auto* M = dynamic_cast<TMemIniFile*>(&I)) M->SetStrings(&Lines);
      else Lines.SaveToFile(I.FileName());
      return Variant(0);
    });
  }
};

}  // namespace

// The constructor registers all the ini classes on Script, so creating the module is the whole
// registration.
TksRTTIModule* ksCreateIniRTTI(TksScript* Script) { return new TIniFunctions(Script); }
