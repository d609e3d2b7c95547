// vqrPrinter.cpp - printers, the printer list and the printer canvas.
#include "report/core/vqrPrinter.h"

#include <cstdint>

#include "platform/classes/ReplacingFileStream.h"
#include "platform/printing/CupsQueue.h"
#include "platform/printing/PrintDocument.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrUtils.h"

namespace {

// Paper and bin codes are kept in the object slot of a TStringList entry by casting the int to a
// pointer. ObjectCode reverses the cast, so CodeObject(9) read back through ObjectCode gives 9
// again.
TObject* CodeObject(int Code) {
  return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(Code));
}

int ObjectCode(TObject* O) { return static_cast<int>(reinterpret_cast<std::intptr_t>(O)); }

// Linear search by stored code. Returns the position of the first entry holding Code, or -1 when
// no entry has it.
int IndexOfCode(const TStringList* List, int Code) {
  for (int I = 0; I < List->Count(); ++I)
    if (ObjectCode(List->Objects(I)) == Code) return I;
  return -1;
}

// Matches the entry text case-insensitively and returns the first match's code. Returns Otherwise
// when nothing matches, an empty list included.
int CodeOfName(const TStringList* List, const String& Name, int Otherwise) {
  for (int I = 0; I < List->Count(); ++I)
    if (AnsiSameText(List->Strings(I), Name)) return ObjectCode(List->Objects(I));
  return Otherwise;
}

// These function-local statics are built on first call. The setters at the end of the file replace
// the stored callable in place.
TvqrPrinterPropertiesHook& PropertiesHook() {
  static TvqrPrinterPropertiesHook Hook;
  return Hook;
}

TvqrPrintDialogHook& DialogHook() {
  static TvqrPrintDialogHook Hook;
  return Hook;
}

// Holds the single list that PrinterList creates lazily and FreePrinterList destroys.
std::unique_ptr<TvqrPrinters>& ListInstance() {
  static std::unique_ptr<TvqrPrinters> List;
  return List;
}

// A readable paper name from a PWG media name: "iso_a4_210x297mm" gives "A4",
// "na_letter_8.5x11in" gives "Letter".
String PaperDisplayName(const std::string& Pwg) {
  // The name is the text between the first and the last underscore of the base name. With fewer
  // than two underscores the whole base name is kept. Its first letter is then upper-cased.
  const std::string Base = MediaBaseName(Pwg);
  const size_t First = Base.find('_'), Last = Base.rfind('_');
  std::string Name = First != std::string::npos && Last > First
                         ? Base.substr(First + 1, Last - First - 1)
                         : Base;
  if (!Name.empty()) Name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(Name[0])));
  return Utf8ToString(Name);
}

// Width and Height are divided by 10 for a millimetre text. This text is also the paper's entry
// name, so two table rows of equal size get equal names.
String SizeName(const TvqrPaperSize& P) {
  return FormatFloatText(P.Width / 10.0L) + u" x " + FormatFloatText(P.Height / 10.0L) + u" mm";
}

}  // namespace

// --- canvas -----------------------------------------------------------------------------------

void TvqrPrinterCanvas::SyncFontResolution() {
  // Only the vertical resolution is used. A printer reporting 0 or less leaves the font alone.
  const int Dpi = FPrinter->DPI().Y;
  if (Dpi > 0 && Font()->PixelsPerInch() != Dpi) {
    // The point size is read before the resolution changes and set again after it, so the font
    // keeps its point size at the new pixels per inch.
    const int Size = Font()->Size();
    Font()->SetPixelsPerInch(Dpi);
    Font()->SetSize(Size);
  }
}

void TvqrPrinterCanvas::Changing() {
  // Every canvas change re-checks the resolution, so a font assigned by report code is rescaled
  // before it draws.
  TCanvas::Changing();
  SyncFontResolution();
}

// --- the common printer -----------------------------------------------------------------------

TvqrCustomPrinter::TvqrCustomPrinter(const String& AName, const String& APort)
    : FBins(std::make_unique<TStringList>()),
      FCanvas(std::make_unique<TvqrPrinterCanvas>(this)),
      FName(AName),
      FPort(APort),
      FPapers(std::make_unique<TStringList>()) {
  // Every printer starts with one bin of code 7 and one paper of vqrCustomPaperCode. Init appends
  // after them, so these stay at index 0, and the Init loops skip queue entries with the same
  // codes.
  FBins->AddObject(StringTable()->Get(u"prDefault"), CodeObject(7));
  FPapers->AddObject(StringTable()->Get(u"prCustom"), CodeObject(vqrCustomPaperCode));
}

TvqrCustomPrinter::~TvqrCustomPrinter() = default;

int TvqrCustomPrinter::BinIndex(int ABin) const { return IndexOfCode(FBins.get(), ABin); }

int TvqrCustomPrinter::PaperIndex(int APaper) const { return IndexOfCode(FPapers.get(), APaper); }

int TvqrCustomPrinter::BinNameToNumber(const String& ABin) const {
  // Objects(0) is the constructor's first bin, so an unknown bin name yields code 7.
  return CodeOfName(FBins.get(), ABin, ObjectCode(FBins->Objects(0)));
}

int TvqrCustomPrinter::PaperNameToNumber(const String& APaper) const {
  // An unknown paper name falls back to the custom paper code.
  return CodeOfName(FPapers.get(), APaper, vqrCustomPaperCode);
}

// --- the virtual printer ----------------------------------------------------------------------

void TvqrVirtualPrinter::Init() {
  // Init runs once, and the flag is set only at its end.
  if (FInitialized) return;
  FDPI = {600, 600};
  FDefPaper = 9;
  FDefOrientation = poPortrait;
  FDefPaperWidth = 210;
  FDefPaperHeight = 297;
  int Count = 0;
  const TvqrPaperSize* Rows = vqrPaperSizes(Count);
  // Each paper is named by its size, so that a paper picked by name in the dialogs comes
  // back as its own code (papers of one size are one paper for layout: the first code wins).
  for (int I = 0; I < Count; ++I) FPapers->AddObject(SizeName(Rows[I]), CodeObject(Rows[I].Code));
  // A value of -1 in FBin or FDuplex means no override from the properties dialog.
  FBin = -1;
  FDuplex = -1;
  FInitialized = true;
}

void TvqrVirtualPrinter::SetViewParams(int APaperSize, Extended APaperWidth,
                                       Extended APaperHeight, TPrinterOrientation AOrientation) {
  Extended W = 0, H = 0;
  // A known code takes its size from the table and ignores the passed width and height. An unknown
  // code, or the custom code, keeps the passed sizes and is recorded as custom. Landscape swaps
  // the table sizes, so a W by H paper becomes H wide and W high.
  if (APaperSize != vqrCustomPaperCode && LookupPaperSize(APaperSize, W, H)) {
    if (AOrientation == poLandscape) std::swap(W, H);
    FPaperWidth = W;
    FPaperHeight = H;
    FPaper = APaperSize;
  } else {
    FPaper = vqrCustomPaperCode;
    FPaperWidth = APaperWidth;
    FPaperHeight = APaperHeight;
  }
  FOrientation = AOrientation;
  // Margins are a fixed 5 on every side, whatever the paper.
  FLeftMargin = FTopMargin = FRightMargin = FBottomMargin = 5;
}

void TvqrVirtualPrinter::SetPrintParams(int APaperSize, Extended APaperWidth,
                                        Extended APaperHeight, TPrinterOrientation AOrientation,
                                        int ABin, TvqrDuplexMode, int) {
  // Duplex and copies are ignored; only the bin is stored.
  SetViewParams(APaperSize, APaperWidth, APaperHeight, AOrientation);
  FBin = ABin;
}

// --- a queue of the print server --------------------------------------------------------------

struct TvqrPrinter::Impl {
  // Queue stays null until Init succeeds, and is null again after a failed default paper. Every
  // method that sends a job checks it first.
  std::unique_ptr<TPrintQueue> Queue;
  std::vector<TQueuePaper> Papers;
  std::vector<TQueueBin> Bins;
  // Pending is filled by ApplyMedia and SetPrintParams. Current is copied from Pending when a part
  // starts, so BeginPage can tell whether the options changed since then.
  TJobOptions Pending;   // for the next page
  TJobOptions Current;   // of the pages recorded so far
  std::unique_ptr<TPrintDocument> Document;
  // Finished parts of the document, one job each.
  std::vector<std::pair<TJobOptions, std::string>> Parts;
  std::string Raw;

  // Returns the first queue paper with the code, or nullptr.
  const TQueuePaper* PaperByCode(int Code) const {
    for (const TQueuePaper& P : Papers)
      if (P.Code == Code) return &P;
    return nullptr;
  }

  // Closes the open part. A part with pages is stored with the options it was recorded under, and
  // an empty part is dropped. Either way Document is null afterwards, so the next BeginPage starts
  // a new part.
  void FinishPart() {
    if (!Document) return;
    if (Document->PageCount() > 0) Parts.emplace_back(Current, Document->Finish());
    Document.reset();
  }
};

namespace {

// Media is not compared, so a paper change alone keeps pages in one job. Only source, sides and
// copies force a new part.
bool SameJob(const TJobOptions& A, const TJobOptions& B) {
  return A.MediaSource == B.MediaSource && A.Sides == B.Sides && A.Copies == B.Copies;
}

}  // namespace

TvqrPrinter::TvqrPrinter(const String& AName, const String& APort)
    : TvqrCustomPrinter(AName, APort), FImpl(std::make_unique<Impl>()) {}

TvqrPrinter::~TvqrPrinter() = default;

void TvqrPrinter::Init() {
  if (FInitialized) return;
  try {
    // On failure FInitialized stays false, so selecting this printer again runs Init again.
    FImpl->Queue = std::make_unique<TPrintQueue>(FName);
  } catch (const EPrinterError&) {
    return;  // the queue is gone: the printer stays uninitialised
  }
  TPrintQueue& Q = *FImpl->Queue;
  int X = 0, Y = 0;
  Q.Resolution(X, Y);
  // A queue that reports no resolution gets 600 by 600.
  FDPI = X > 0 && Y > 0 ? TPoint{X, Y} : TPoint{600, 600};
  FImpl->Papers = BuildPaperList(Q.Media());
  // Papers and bins with the codes the constructor already listed are not added a second time.
  for (const TQueuePaper& P : FImpl->Papers)
    if (P.Code != vqrCustomPaperCode)
      FPapers->AddObject(PaperDisplayName(P.Media.Name), CodeObject(P.Code));
  FImpl->Bins = BuildBinList(Q.MediaSources());
  for (const TQueueBin& B : FImpl->Bins)
    if (B.Code != 7) FBins->AddObject(Utf8ToString(B.Keyword), CodeObject(B.Code));

  // The default paper is the queue's default medium by its PWG code. Failing that, it is matched
  // by base name against the queue papers, and the last match wins because the loop never stops.
  // Without a default medium the first queue paper is used, and 9 remains when nothing applies.
  TMediaSize Default;
  int DefCode = 9;
  if (Q.DefaultMedia(Default)) {
    const int Code = PwgPaperCode(Default.Name);
    if (Code > 0) DefCode = Code;
    else
      for (const TQueuePaper& P : FImpl->Papers)
        if (MediaBaseName(P.Media.Name) == MediaBaseName(Default.Name)) DefCode = P.Code;
  } else if (!FImpl->Papers.empty()) {
    DefCode = FImpl->Papers.front().Code;
  }
  // If even the default paper cannot be applied, the queue is dropped and the printer stays
  // uninitialised.
  if (!ApplyMedia(DefCode, poPortrait)) {
    FImpl->Queue.reset();
    return;
  }
  // Source and sides defaults that map to no positive code fall back to 7 and 1.
  const int DefSource = MediaSourceBinCode(Q.DefaultMediaSource());
  FDefBin = DefSource > 0 ? DefSource : 7;
  const int DefSides = SidesDuplex(Q.DefaultSides());
  FDefDuplex = DefSides > 0 ? DefSides : 1;
  // The defaults are copied from what ApplyMedia has just set.
  FDefPaper = FPaper;
  FDefPaperWidth = FPaperWidth;
  FDefPaperHeight = FPaperHeight;
  FDefOrientation = poPortrait;
  FOrientation = poPortrait;
  FBin = -1;
  FDuplex = -1;
  FInitialized = true;
}

// The queue's medium of a paper code: size and margins in whole millimetres, turned for
// landscape. False (nothing changed) when the queue has no such paper.
bool TvqrPrinter::ApplyMedia(int APaperSize, TPrinterOrientation AOrientation) {
  // The paper is first looked up by code in the queue's paper list. Otherwise the code is turned
  // into a PWG name and asked of the queue, which needs an open queue and a code that has a PWG
  // name.
  TMediaSize Media;
  if (const TQueuePaper* P = FImpl->PaperByCode(APaperSize)) Media = P->Media;
  else if (!FImpl->Queue || PaperCodePwg(APaperSize).empty() ||
           !FImpl->Queue->MediaByName(PaperCodePwg(APaperSize), Media))
    return false;
  const TPaperMillimetres M = MediaMillimetres(Media);
  // Landscape turns the sheet: width and height swap and each margin moves to its neighbour. For
  // example, portrait margins left 3, top 4, right 5, bottom 6 become left 4, top 3, right 6,
  // bottom 5.
  if (AOrientation == poLandscape) {
    FPaperWidth = M.Height;
    FPaperHeight = M.Width;
    FLeftMargin = M.Top;
    FTopMargin = M.Left;
    FRightMargin = M.Bottom;
    FBottomMargin = M.Right;
  } else {
    FPaperWidth = M.Width;
    FPaperHeight = M.Height;
    FLeftMargin = M.Left;
    FTopMargin = M.Top;
    FRightMargin = M.Right;
    FBottomMargin = M.Bottom;
  }
  FPaper = APaperSize;
  FOrientation = AOrientation;
  // The media keyword goes only into Pending, so it reaches the job of the next page begun.
  FImpl->Pending.Media = MediaBaseName(Media.Name);
  return true;
}

void TvqrPrinter::SetViewParams(int APaperSize, Extended APaperWidth, Extended APaperHeight,
                                TPrinterOrientation AOrientation) {
  // A non-custom code whose medium is unknown leaves every field unchanged, because ApplyMedia
  // returns false before it writes anything.
  if (APaperSize != vqrCustomPaperCode) {
    ApplyMedia(APaperSize, AOrientation);
    return;
  }
  // A custom size keeps the margins and resolution of A4 in that orientation.
  ApplyMedia(9, AOrientation);
  // Width and height are taken as passed, already in the requested orientation.
  FPaperHeight = APaperHeight;
  FPaperWidth = APaperWidth;
  FPaper = vqrCustomPaperCode;
  FOrientation = AOrientation;
}

void TvqrPrinter::SetPrintParams(int APaperSize, Extended APaperWidth, Extended APaperHeight,
                                 TPrinterOrientation AOrientation, int ABin,
                                 TvqrDuplexMode ADuplex, int ACopies) {
  SetViewParams(APaperSize, APaperWidth, APaperHeight, AOrientation);
  TJobOptions& O = FImpl->Pending;
  // For example, landscape width 297 and height 210 give W 210 and H 297, so the media is named
  // "custom_210x297mm". Both sizes are rounded to whole numbers.
  if (APaperSize == vqrCustomPaperCode) {
    // Portrait sense: the shorter side across.
    const Extended W = AOrientation == poLandscape ? APaperHeight : APaperWidth;
    const Extended H = AOrientation == poLandscape ? APaperWidth : APaperHeight;
    O.Media = "custom_" + std::to_string(Round(W)) + "x" + std::to_string(Round(H)) + "mm";
  }
  // A properties-dialog override wins over the requested bin. Code 7 is then replaced by the
  // printer's default bin.
  int Bin = FBin != -1 ? FBin : ABin;
  if (Bin == 7) Bin = FDefBin;
  O.MediaSource = BinKeyword(FImpl->Bins, Bin);
  // dmNone takes the default, and other modes map to their ordinal plus one. A result of 4 folds
  // back to 1, so ordinal 3 gives 1. A dialog override wins over both.
  int Duplex = ADuplex == dmNone ? FDefDuplex : static_cast<int>(ADuplex) + 1;
  if (Duplex == 4) Duplex = 1;
  if (FDuplex != -1) Duplex = FDuplex;
  O.Sides = SidesKeyword(Duplex);
  O.Copies = ACopies;
}

void TvqrPrinter::BeginDoc() {
  // FLastJobs keeps the job ids of the last EndDoc until the next document starts here.
  FPrinting = true;
  FLastJobs.clear();
  FImpl->Parts.clear();
  FImpl->Document.reset();
}

void TvqrPrinter::BeginPage() {
  Impl& D = *FImpl;
  // A bin, duplex or copy change cannot be said inside one job: the document goes on as the
  // next job. A print-to-file document stays whole.
  if (D.Document && FFileName.empty() && !SameJob(D.Current, D.Pending)) D.FinishPart();
  if (!D.Document) {
    // The document is built at the vertical resolution, the same one the canvas font follows.
    D.Document = std::make_unique<TPrintDocument>(FDPI.Y);
    D.Current = D.Pending;
  }
  D.Document->BeginPage(FCanvas.get(), FPaperWidth, FPaperHeight, FLeftMargin, FTopMargin);
  // Runs after the page begins, so the font on the page's canvas matches FDPI.Y.
  FCanvas->SyncFontResolution();
}

void TvqrPrinter::EndPage() {
  // Without an open part, as after Abort, this does nothing.
  if (FImpl->Document) FImpl->Document->EndPage(FCanvas.get());
}

void TvqrPrinter::ResetOverrides() {
  // Ends printing and drops the dialog overrides, so an override lasts for one document only.
  FPrinting = false;
  FBin = -1;
  FDuplex = -1;
  FImpl->Document.reset();
  FImpl->Parts.clear();
}

void TvqrPrinter::EndDoc() {
  Impl& D = *FImpl;
  FCanvas->ReleaseDevice();
  D.FinishPart();
  // Parts are moved out first because ResetOverrides clears them.
  auto Parts = std::move(D.Parts);
  ResetOverrides();
  // A document without pages sends nothing and writes no file.
  if (Parts.empty()) return;
  if (!FFileName.empty()) {
    // With a file name BeginPage never splits, so the single part holds the whole PDF. Stream
    // errors are rethrown as EPrinterError.
    const std::string& Pdf = Parts.front().second;
    try {
      ReplaceFile(FFileName, [&](TStream* File) { File->WriteBuffer(Pdf.data(), Int64(Pdf.size())); });
    } catch (const EStreamError& E) {
      throw EPrinterError(E.Message());
    }
    return;
  }
  if (!D.Queue) throw EPrinterError(u"Printer selected is not valid");
  const String JobTitle = FTitle.empty() ? String(u"Quillerant Document") : FTitle;
  try {
    // Each part becomes one job with its own options, in page order, and each job id is kept in
    // FLastJobs.
    for (const auto& [Options, Pdf] : Parts) FLastJobs.push_back(D.Queue->PrintPdf(JobTitle, Pdf, Options));
  } catch (const EPrinterError&) {
    // The document goes whole or not at all: the parts already queued are withdrawn.
    for (int Job : FLastJobs) {
      try {
        // Cancel failures are swallowed, so every other job is still tried and the original error
        // is the one rethrown.
        D.Queue->CancelJob(Job);
      } catch (const EPrinterError&) {
      }
    }
    FLastJobs.clear();
    throw;
  }
}

void TvqrPrinter::Abort() {
  // Discards the recorded pages and the overrides without sending anything.
  FCanvas->ReleaseDevice();
  ResetOverrides();
}

void TvqrPrinter::BeginRAWDoc() { FImpl->Raw.clear(); }

void TvqrPrinter::WriteRAWDoc(const std::string& Buf) { FImpl->Raw += Buf; }

// Without a queue nothing is sent and the collected bytes are kept.
void TvqrPrinter::EndRAWDoc() {
  if (!FImpl->Queue) return;
  // The raw bytes go as one job with empty options, so FLastJobs then holds just that job.
  FLastJobs.assign(1, FImpl->Queue->PrintDocument(FTitle, FImpl->Raw, TJobOptions{}, "application/vnd.cups-raw"));
  FImpl->Raw.clear();
}

std::vector<std::string> TvqrPrinter::SourceKeywords() const {
  std::vector<std::string> Result;
  for (const TQueueBin& B : FImpl->Bins) Result.push_back(B.Keyword);
  return Result;
}

std::vector<std::string> TvqrPrinter::SidesKeywords() const {
  // Empty until Init has opened the queue.
  return FImpl->Queue ? FImpl->Queue->Sides() : std::vector<std::string>{};
}

void TvqrPrinter::PropertiesDlg() {
  if (!PropertiesHook() || !FInitialized) return;
  // The dialog starts from the override when one is set, else from the default.
  int Bin = FBin != -1 ? FBin : FDefBin, Duplex = FDuplex != -1 ? FDuplex : FDefDuplex;
  const int OldDuplex = Duplex;
  if (!PropertiesHook()(this, Bin, Duplex)) return;
  // On accept the bin is always stored as an override. Duplex becomes an override only when the
  // user changed it.
  FBin = Bin;
  if (Duplex != OldDuplex) FDuplex = Duplex;
}

// --- the list ---------------------------------------------------------------------------------

TvqrPrinters::TvqrPrinters() : FPrinters(std::make_unique<TStringList>()) { Refresh(); }

TvqrPrinters::~TvqrPrinters() = default;

// Also sets the index to -1, so Printer returns nullptr until a printer is selected.
void TvqrPrinters::Clear() {
  FPrinterList.clear();
  FPrinters->Clear();
  FPrinterIndex = -1;
}

void TvqrPrinters::FillPrinters() {
  Clear();
  // Each destination becomes a queue printer, in order. The first one marked default names the
  // default printer.
  const std::vector<TPrintDestination> Dests = PrintDestinations();
  FDefaultName.clear();
  for (const TPrintDestination& D : Dests) {
    FPrinterList.push_back(std::make_unique<TvqrPrinter>(D.Name, D.DeviceUri));
    FPrinters->Add(D.Name);
    if (D.IsDefault && FDefaultName.empty()) FDefaultName = D.Name;
  }
}

void TvqrPrinters::AddVirtualPrinter() {
  // The virtual printer becomes the only entry and is selected at index 0.
  FPrinterList.push_back(std::make_unique<TvqrVirtualPrinter>(StringTable()->Get(u"prVirtual"), String()));
  FHasPhysicalPrinters = false;
  SetPrinterIndex(0);
}

void TvqrPrinters::Refresh() {
  FillPrinters();
  if (FPrinterList.empty()) return AddVirtualPrinter();
  FHasPhysicalPrinters = true;
  // The default printer is selected by name, or the first printer when none matches.
  SetPrinterIndex(IndexOf(DefaultPrinterName()));
  if (FPrinterIndex == -1) SetPrinterIndex(0);
}

String TvqrPrinters::DefaultPrinterName() const { return FDefaultName; }

int TvqrPrinters::IndexOf(const String& AName) const {
  for (int I = 0; I < static_cast<int>(FPrinterList.size()); ++I)
    if (AnsiSameText(FPrinterList[I]->Name(), AName)) return I;
  return -1;
}

void TvqrPrinters::SetPrinterIndex(int Value) {
  // -1 asks for the default printer and stays -1 when there is none. Any other value outside
  // 0..size-1 throws.
  if (Value == -1) Value = IndexOf(DefaultPrinterName());
  else if (Value < -1 || Value >= static_cast<int>(FPrinterList.size()))
    throw EListError(u"List index out of bounds (" + IntToStr(Value) + u")");
  FPrinterIndex = Value;
  // Selecting a printer initialises it; Init returns early when it has already run.
  if (Value != -1) FPrinterList[Value]->Init();
}

TvqrCustomPrinter* TvqrPrinters::Printer() const {
  return FPrinterIndex == -1 ? nullptr : FPrinterList[FPrinterIndex].get();
}

// The list takes ownership of the passed printers and frees them on Clear.
void TvqrPrinters::SetPrintersForTests(std::vector<TvqrCustomPrinter*> Printers) {
  Clear();
  for (TvqrCustomPrinter* P : Printers) {
    FPrinterList.emplace_back(P);
    FPrinters->Add(P->Name());
  }
  FDefaultName.clear();
  FHasPhysicalPrinters = !FPrinterList.empty();
  if (FPrinterList.empty()) AddVirtualPrinter();
  else SetPrinterIndex(0);
}

TvqrPrinters* PrinterList() {
  auto& List = ListInstance();
  // The first call builds the list, which runs Refresh. After FreePrinterList the next call builds
  // a fresh one.
  if (!List) List = std::make_unique<TvqrPrinters>();
  return List.get();
}

void FreePrinterList() { ListInstance().reset(); }

void SetPrinterPropertiesHook(TvqrPrinterPropertiesHook Hook) { PropertiesHook() = std::move(Hook); }

void SetPrintDialogHook(TvqrPrintDialogHook Hook) { DialogHook() = std::move(Hook); }

const TvqrPrintDialogHook& PrintDialogHook() { return DialogHook(); }
