// vqrClassTemplates.cpp - TvqrReport's templates: loading and saving streams and files, the
// stored password, the data page every report gets, parent templates and inheritance.
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/InputFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrClass_p.h"
#include "report/core/vqrPaperSizes.h"
#include "report/core/vqrUtils.h"
#include "report/core/vqrXML.h"
#include "script/ks_iinterpreter.h"

using namespace vqrclass_detail;

namespace {

// Parent templates nest through SetParentReport; a chain deeper than this is refused.
constexpr int MaxParentDepth = 16;

// One handler is shared by every report. It starts empty, and InheritFromTemplate treats an empty
// handler as Cancel.
TvqrInheritErrorHandler& InheritErrorHandler() {
  static TvqrInheritErrorHandler Handler;
  return Handler;
}

// The files of the parent chain being loaded, outermost first.
std::vector<String>& ParentChain() {
  // Shared by all reports. SetParentReport pushes onto it before loading a parent, and its TUnwind
  // guard shrinks it back, so the chain holds only loads still in progress.
  static std::vector<String> Chain;
  return Chain;
}

// A list of Text's lines (the caller's to use at once).
std::unique_ptr<TStringList> SplitLines(const String& Text) {
  auto List = std::make_unique<TStringList>();
  List->SetText(Text);
  return List;
}

bool IsSeparator(char16_t C) { return C == u'/' || C == u'\\'; }

// A drive path ("C:..."), a UNC path ("\\...") or a root path ("/...").
bool IsAbsolutePath(const String& Path) {
  // "C:\rep", "\\server\share" and "/usr/rep" count as absolute. "rep\a.vq" and a path with one
  // leading backslash do not.
  if (Path.size() > 1 && Path[1] == u':') return true;
  if (Path.starts_with(u"\\\\")) return true;
  return !Path.empty() && Path[0] == u'/';
}

// Both separators split, and empty parts are dropped: "C:\rep//sub\" gives C:, rep and sub.
std::vector<String> SplitPath(const String& Path) {
  std::vector<String> Parts;
  String Part;
  for (char16_t C : Path) {
    if (IsSeparator(C)) {
      if (!Part.empty()) Parts.push_back(Part);
      Part.clear();
    } else {
      Part += C;
    }
  }
  if (!Part.empty()) Parts.push_back(Part);
  return Parts;
}

// Target written relative to the folder BaseDir ("../" for each folder left).
String RelativePath(const String& BaseDir, const String& Target) {
  // Common counts the shared leading parts, compared case-sensitively, but stops before Target's
  // last part, so the file name is always written. BaseDir "C:\rep\sub\" and Target
  // "C:\rep\base.vq" share C: and rep, which gives "../base.vq".
  const std::vector<String> Base = SplitPath(BaseDir), To = SplitPath(Target);
  std::size_t Common = 0;
  while (Common < Base.size() && Common + 1 < To.size() && Base[Common] == To[Common]) ++Common;
  // When nothing is shared, as with another drive, Target comes back unchanged. An empty BaseDir
  // gives Target's parts rejoined with '/'.
  if (Common == 0 && !Base.empty()) return Target;
  String Result;
  for (std::size_t I = Common; I < Base.size(); ++I) Result += u"../";
  for (std::size_t I = Common; I < To.size(); ++I) {
    Result += To[I];
    if (I + 1 < To.size()) Result += u"/";
  }
  return Result;
}

// Keeps the options a host sets across a template load.
struct THostSettings {
  // Snapshots the host's options before a load, so the Restore step in LoadFromStream can put them
  // back over what the file set.
  THostSettings(TvqrReport* R)
      : Engine(std::make_unique<TvqrEngineOptions>()),
        Preview(std::make_unique<TvqrPreviewOptions>()),
        IniFile(R->IniFile()),
        PreviewControl(R->Preview()),
        OldStyleProgress(R->OldStyleProgress()),
        ShowProgress(R->ShowProgress()),
        StoreInDFM(R->StoreInDFM()) {
    Engine->Assign(R->EngineOptions());
    Preview->Assign(R->PreviewOptions());
  }
  std::unique_ptr<TvqrEngineOptions> Engine;
  std::unique_ptr<TvqrPreviewOptions> Preview;
  String IniFile;
  TvqrCustomPreview* PreviewControl;
  bool OldStyleProgress, ShowProgress, StoreInDFM;
};

}  // namespace

// Replaces the handler for every report, not only this one.
void TvqrReport::SetInheritErrorHandler(TvqrInheritErrorHandler Handler) {
  InheritErrorHandler() = std::move(Handler);
}

// --- Saving -----------------------------------------------------------------------------------

void TvqrReport::SaveToStream(TStream* Stream, bool SaveChildren, bool SaveDefaultValues,
                              bool UseGetAncestor) {
  (void)UseGetAncestor;  // the report answers ancestor questions whenever it has a parent
  // The plain password is kept as PrevPassword and replaced by its shifted form for the write.
  // LoadFromStream passes what it reads through ShiftPasswordIn.
  const String Password = FReportOptions->Password();
  FReportOptions->SetPrevPassword(Password);
  FReportOptions->SetPassword(ShiftPasswordOut(Password));
  TvqrCustomPreview* SavedPreview = FPreview;
  FPreview = nullptr;
  // The destructor puts the plain password and the preview control back even when the write
  // throws.
  struct TRestore {
    TvqrReport* R;
    String Password;
    TvqrCustomPreview* Preview;
    ~TRestore() {
      R->FReportOptions->SetPassword(Password);
      R->FPreview = Preview;
    }
  } Restore{this, Password, SavedPreview};

  TvqrXMLSerializer Serializer(Stream);
  Serializer.SetOwner(this);
  Serializer.SetSerializeDefaultValues(SaveDefaultValues);
  if (FParentReportObject) {
    // The report itself, or an unnamed object, maps to the parent copy. Any other name maps to the
    // parent's object of that name, or null when the parent has none.
    Serializer.SetOnGetAncestor([this](const String& Name, TPersistent*& Ancestor) {
      if (AnsiSameText(Name, this->Name()) || Name.empty())
        Ancestor = FParentReportObject.get();
      else
        Ancestor = FParentReportObject->FindObject(Name);
    });
  }
  Serializer.WriteRootComponent(this, SaveChildren, nullptr, false);
}

void TvqrReport::SaveToFile(const String& AFileName) {
  const String SavedParent = FParentReport;
  // An absolute parent path is written relative to the saved file's folder. Saving to
  // "C:\rep\sub\a.vq" with parent "C:\rep\base.vq" writes "../base.vq". TRestore puts the absolute
  // path back afterwards, even on failure.
  if (FParentReport.size() > 1 && IsAbsolutePath(FParentReport))
    FParentReport = RelativePath(ExtractFilePath(ExpandFileName(AFileName)), FParentReport);
  struct TRestore {
    String& Target;
    String Value;
    ~TRestore() { Target = Value; }
  } Restore{FParentReport, SavedParent};
  ReplaceFile(AFileName, [this](TStream* File) { SaveToStream(File, true, false, false); });
}

// --- Loading ----------------------------------------------------------------------------------

void TvqrReport::LoadFromStream(TStream* Stream) {
  FErrors->Clear();
  // Whatever Password holds after reading, including this hidden value when the file sets none, is
  // passed through ShiftPasswordIn by Restore.
  FReportOptions->SetPassword(FReportOptions->HiddenPassword());
  THostSettings Host(this);
  FStreamLoaded = true;
  FLoadStream = Stream;
  // Restore runs on every exit path. It adds a missing data page and puts the host's engine and
  // preview options back, except for the three engine values and five preview values read from the
  // file. It also restores the ini file, the preview control and the progress and DFM flags.
  auto Restore = [&] {
    CheckDataPage();
    const bool ConvertNulls = FEngineOptions->ConvertNulls();
    const bool IgnoreDevByZero = FEngineOptions->IgnoreDevByZero();
    const bool DoublePass = FEngineOptions->DoublePass();
    FEngineOptions->Assign(Host.Engine.get());
    FEngineOptions->SetConvertNulls(ConvertNulls);
    FEngineOptions->SetIgnoreDevByZero(IgnoreDevByZero);
    FEngineOptions->SetDoublePass(DoublePass);
    TvqrPreviewOptions* P = FPreviewOptions.get();
    const bool OutlineVisible = P->OutlineVisible(), OutlineExpand = P->OutlineExpand();
    const bool ThumbnailVisible = P->ThumbnailVisible();
    const int OutlineWidth = P->OutlineWidth(), PagesInCache = P->PagesInCache();
    P->Assign(Host.Preview.get());
    P->SetOutlineVisible(OutlineVisible);
    P->SetOutlineExpand(OutlineExpand);
    P->SetThumbnailVisible(ThumbnailVisible);
    P->SetOutlineWidth(OutlineWidth);
    P->SetPagesInCache(PagesInCache);
    FIniFile = Host.IniFile;
    FPreview = Host.PreviewControl;
    FOldStyleProgress = Host.OldStyleProgress;
    FShowProgress = Host.ShowProgress;
    FStoreInDFM = Host.StoreInDFM;
    FReportOptions->SetPassword(ShiftPasswordIn(FReportOptions->Password()));
    FLoadStream = nullptr;
  };
  try {
    TvqrVQ2Events* Hooks = vqrVQ2Events();
    // A VQ2 hook that returns true has loaded the stream itself; otherwise the component's own
    // loader reads it.
    if (!(Hooks && Hooks->OnLoad && Hooks->OnLoad(this, Stream)))
      TvqrComponent::LoadFromStream(Stream);
  } catch (const Exception& E) {
    // A report Exception does not propagate. The load is marked failed, and the message, prefixed
    // with the file being read when there is one, joins the error list. Any other exception
    // restores the host settings and propagates.
    FStreamLoaded = false;
    FErrors->Add(FReadingFile.empty() ? E.Message() : FileReadErrorText(FReadingFile, E));
  } catch (...) {
    Restore();
    throw;
  }
  Restore();
  if (FReportOptions->Info()) return Clear();
  // The conditions are evaluated left to right, so reloading or thread-safe mode skips the
  // password check. A failed check clears everything the file loaded, and no errors are reported.
  if (FReloading || FEngineOptions->EnableThreadSafe() || FReportOptions->CheckPassword()) {
    // A parent template read inside another load leaves the reporting to the outer load.
    if (FErrors->Count() > 0 && FParentDepth == 0) ReportErrors();
  } else {
    Clear();
  }
}

bool TvqrReport::LoadFromFile(const String& AFileName, bool ExceptionIfNotFound) {
  // The report and its file name are cleared before the existence test. A missing file with
  // ExceptionIfNotFound false therefore returns false and leaves an empty report.
  Clear();
  FFileName.clear();
  const bool Exists = FileExists(AFileName);
  if (!Exists && !ExceptionIfNotFound) return false;
  std::unique_ptr<TInputFileStream> File;
  ReadingFile(AFileName, [&] { File = std::make_unique<TInputFileStream>(AFileName); });
  // FFileName is set before loading, so a SetParentReport call made while the file is read
  // resolves a relative parent against this file's folder.
  FFileName = AFileName;
  struct TReading {
    String& Name;
    ~TReading() { Name.clear(); }
  } Reading{FReadingFile = AFileName};
  LoadFromStream(File.get());
  return Exists;
}

// When no data page exists, one is created and named Data, unless another object already has that
// name. It is moved to the front and takes every dialog component, laid out at top 20 from left 60
// in steps of 64: three dialogs land at 60, 124 and 188.
void TvqrReport::CheckDataPage() {
  bool HasDataPage = false;
  std::vector<TvqrComponent*> Dialogs;
  for (TvqrComponent* Obj : AllObjects()) {
    if (vqrAs<TvqrDataPage>(Obj)) HasDataPage = true;
    if (auto* D = vqrAs<TvqrDialogComponent>(Obj)) Dialogs.push_back(D);
  }
  if (HasDataPage) return;
  auto* Page = new TvqrDataPage(this);
  if (FindObject(u"Data") && FindObject(u"Data") != Page)
    Page->CreateUniqueName();
  else
    Page->SetName(u"Data");
  MoveChildToFront(Page);
  int X = 60;
  for (TvqrComponent* D : Dialogs) {
    D->SetParent(Page);
    D->SetLeft(X);
    D->SetTop(20);
    X += 64;
  }
}

// --- Parent templates -------------------------------------------------------------------------

void TvqrReport::MarkAncestors(bool Value) {
  // SetParentReport sets this flag on everything loaded from a parent and clears it when the
  // parent is removed.
  for (TvqrComponent* Obj : AllObjects()) Obj->SetAncestorFlag(Value);
  SetAncestorFlag(Value);
}

// A relative name is first looked for beside this report's file. Otherwise it is taken from the
// application folder without an existence check. With FFileName "C:\rep\a.vq", "base.vq" becomes
// "C:\rep\base.vq" when that file exists. Absolute names and one-character names are returned as
// given.
String TvqrReport::ResolveParentPath(const String& Value) const {
  if (Value.size() > 1 && !IsAbsolutePath(Value)) {
    const String Near = ExtractFilePath(FFileName) + Value;
    if (FileExists(Near)) return Near;
    return GetApplicationFolder() + Value;
  }
  return Value;
}

void TvqrReport::SetParentReport(const String& Value) {
  FParentReport = Value;
  FParentReportObject.reset();
  // An empty value unlinks the parent and clears every ancestor flag.
  if (Value.empty()) return MarkAncestors(false);
  // The private copy of a parent only keeps the name: its content is already loaded.
  if (!FLoadsParents) return;

  const String RememberedName = FFileName;
  TvqrXMLSerializer* RememberedSerializer = FXMLSerializer;
  // A host loader replaces the lookup, loop check and error merge below. Whatever the report holds
  // afterwards becomes the parent copy.
  if (FOnLoadTemplate) {
    FOnLoadTemplate(this, Value);
  } else {
    const String Path = ResolveParentPath(Value);
    const String Key = ExpandFileName(Path);
    std::vector<String>& Chain = ParentChain();
    // A loop is a parent that names this report's own file or any file already on the chain. Names
    // are compared case-insensitively after expansion.
    const bool Loops = AnsiSameText(Key, ExpandFileName(RememberedName)) ||
                       std::any_of(Chain.begin(), Chain.end(),
                                   [&Key](const String& F) { return AnsiSameText(F, Key); });
    if (Loops || FParentDepth >= MaxParentDepth) {
      // A template that names itself, or a chain that comes back, is not followed.
      FErrors->Add(u"Circular parent report reference: " + Value);
      FXMLSerializer = RememberedSerializer;
      return;
    }
    if (!FileExists(Path)) {
      FErrors->Add(u"Parent report not found: " + Value);
      FXMLSerializer = RememberedSerializer;
      return;
    }
    // Both this report's file and the parent's go on the chain, so a grandparent naming either one
    // is caught.
    if (!RememberedName.empty()) Chain.push_back(ExpandFileName(RememberedName));
    Chain.push_back(Key);
    ++FParentDepth;
    // Saved here because loading the parent clears the error list.
    const String OuterErrors = FErrors->Text();
    struct TUnwind {
      TvqrReport* R;
      std::size_t Size;
      ~TUnwind() {
        --R->FParentDepth;
        ParentChain().resize(Size);
      }
    } Unwind{this, Chain.size() - (RememberedName.empty() ? 1 : 2)};
    // This replaces the report's content with the parent's. A parent that names its own parent
    // nests back into this method.
    LoadFromFile(Path, false);
    // The parent's own load started a fresh error list; the child's lines come first.
    const String ParentErrors = FErrors->Text();
    FErrors->SetText(OuterErrors);
    FErrors->AddStrings(SplitLines(ParentErrors).get());
  }
  // FLoadsParents is false before AssignAll, so setting the copy's ParentReport only stores the
  // name. The copy keeps the parent's file name, and this report gets its own back.
  FParentReportObject = std::make_unique<TvqrReport>(nullptr);
  FParentReportObject->FLoadsParents = false;
  FParentReportObject->SetFileName(FFileName);
  FParentReportObject->AssignAll(this, true);
  FFileName = RememberedName;
  for (TvqrComponent* Child : FParentReportObject->Objects())
    if (auto* Page = vqrAs<TvqrReportPage>(Child)) Page->SetPaperSize(vqrCustomPaperCode);
  // Everything now in the report came from the parent, so all of it is flagged as ancestor.
  MarkAncestors(true);
  // Set again because a nested parent load through this report may have changed it.
  FParentReport = Value;
  FXMLSerializer = RememberedSerializer;
}

// --- Inheritance ------------------------------------------------------------------------------

void TvqrReport::MergeInto(TvqrComponent* Source, TvqrComponent* Target, TvqrReport* OldCopy,
                           bool DeleteDuplicates, std::vector<TvqrFixupItem>& Fixups) {
  {
    // Source is written as text with OldCopy as owner, then read into Target with this report as
    // owner. Unresolved object references go to Fixups, which InheritFromTemplate settles after
    // the whole merge. Default values are written unless Target is a report.
    TvqrXMLSerializer Serializer;
    Serializer.SetOwner(OldCopy);
    Serializer.SetSerializeDefaultValues(!vqrAs<TvqrReport>(Target));
    const String Text = Serializer.ObjToXML(Source);
    TvqrXMLSerializer Reader;
    Reader.SetOwner(this);
    Reader.XMLToObj(Text, Target);
    Reader.CopyFixupList(&Fixups);
  }
  const std::vector<TvqrComponent*> Children = Source->Objects();
  for (TvqrComponent* Child : Children) {
    // Names are looked up across the whole merged report, not only under Target.
    TvqrComponent* Found = FindObject(Child->Name());
    // A same-named page merges into the parent's page. Any other same-named object is either
    // dropped with its subtree or cloned under a fresh name.
    if (Found && !vqrAs<TvqrPage>(Found)) {
      if (DeleteDuplicates) continue;
      Found = nullptr;  // renamed below
      const String OldName = Child->Name();
      TComponent* Created = Child->ClassType()->CreateComponent(Target);
      auto* New = vqrAs<TvqrComponent>(Created);
      New->CreateUniqueName();
      // References to the old name are pointed at the new one before any fixup is resolved.
      for (TvqrFixupItem& F : Fixups)
        if (AnsiSameText(F.Value, OldName)) F.Value = New->Name();
      // A renamed dataset is registered in the report's dataset list under its new name.
      if (auto* DS = vqrAs<TvqrDataSet>(New)) {
        DS->SetUserName(New->Name());
        FDataSets->Add(DS);
      }
      MergeInto(Child, New, OldCopy, DeleteDuplicates, Fixups);
      continue;
    }
    if (!Found) {
      // An unmatched child is created under Target with the same class and name; an unnamed child
      // stays unnamed. A class that does not create a TvqrComponent is skipped.
      TComponent* Created = Child->ClassType()->CreateComponent(Target);
      Found = vqrAs<TvqrComponent>(Created);
      if (!Found) continue;
      if (!Child->Name().empty()) Found->SetName(Child->Name());
    }
    MergeInto(Child, Found, OldCopy, DeleteDuplicates, Fixups);
  }
}

bool TvqrReport::InheritFromTemplate(const String& TemplateName, TvqrInheriteMode InheriteMode) {
  // Inheriting from the report's own file name, compared exactly, does nothing and returns false.
  if (FFileName == TemplateName) return false;
  // The current content is snapshotted before SetParentReport replaces it with the template's.
  auto OldCopy = std::make_unique<TvqrReport>(nullptr);
  OldCopy->AssignAll(this);
  std::vector<TvqrFixupItem> Fixups;

  const String Base = ExtractFilePath(ExpandFileName(FFileName));
  // When the report has a file name, the template path is stored relative to the report's folder.
  SetParentReport(FFileName.empty() ? TemplateName : RelativePath(Base, ExpandFileName(TemplateName)));

  bool Duplicates = false;
  // A duplicate is any non-page object of the old report whose name the template also uses.
  for (TvqrComponent* Obj : OldCopy->AllObjects())
    if (!vqrAs<TvqrPage>(Obj) && FindObject(Obj->Name())) Duplicates = true;
  bool Continue = true;
  bool DeleteDuplicates = InheriteMode == imDelete;
  // In default mode the handler may change DeleteDuplicates through its reference and returns
  // whether to go on. imDelete drops duplicates; any other mode renames them.
  if (Duplicates && InheriteMode == imDefault) {
    // The dialog's answer; without a dialog the answer is Cancel.
    DeleteDuplicates = true;
    Continue = InheritErrorHandler() && InheritErrorHandler()(this, DeleteDuplicates);
  }
  if (!Continue) {
    // Cancel puts the old content back and returns false.
    AssignAll(OldCopy.get());
    return false;
  }
  // The template's script is read before MergeInto writes the old report's properties over this
  // report.
  const String ParentScript = FScriptText->Text();
  MergeInto(OldCopy.get(), this, OldCopy.get(), DeleteDuplicates, Fixups);
  String Open = u"{", Close = u"}";
  // The template script is appended between the open and close markers chosen here: braces unless
  // the syntax is one of those named.
  if (FScript->SyntaxType() == u"D++Ividaz" || FScript->SyntaxType() == u"JScript")
    Open = u"/*", Close = u"*/";
  else if (FScript->SyntaxType() == u"BasicScript")
    Open = Close = u"/\\";
  FScriptText->Add(Open);
  FScriptText->Add(u"**********Script from parent report**********");
  FScriptText->AddStrings(SplitLines(ParentScript).get());
  FScriptText->Add(Close);
  // Each dataset item is re-bound by name now that the datasets of both reports exist.
  for (int I = 0; I < FDataSets->Count(); ++I) {
    TvqrDataSetItem* Item = FDataSets->Items(I);
    Item->SetDataSet(FindDataSet(nullptr, Item->DataSetName()));
  }
  for (const TvqrFixupItem& F : Fixups) {
    // A reference is looked up by name first, then by component path. One that resolves to
    // nothing, or a fixup without property info, is skipped.
    TComponent* Found = FindObject(F.Value);
    if (!Found) {
      try {
        Found = FindComponentByPath(this, F.Value);
      } catch (const Exception&) {
        // A reference that names nothing is left as it was.
      }
    }
    if (Found && F.PropInfo) F.PropInfo->SetObject(F.Obj, Found);
  }
  return true;
}
