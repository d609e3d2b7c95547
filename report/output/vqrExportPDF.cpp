// vqrExportPDF.cpp - the PDF export filter's document: options, object numbering, pages, the
// page tree, Info, catalogue, cross-reference table and trailer, and the file's life.
#include "report/output/vqrExportPDF.h"

#include <cmath>
#include <exception>
#include <vector>

#include <libdeflate.h>

#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/Guid.h"
#include "platform/shell/ShellOpen.h"
#include "platform/controls/Forms.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClassPages.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrClassViews.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrUtils.h"
#include "report/output/GZipResourceReader.h"
#include "report/output/vqrExportPDF_p.h"
#include "report/output/vqrPDFFont.h"
#include "report/output/vqrmd5.h"

using namespace vqrpdf;

REGISTER_CLASS(TvqrPDFExport) {
  using F = TvqrPDFExport;
  Class.Property("Compressed", &F::Compressed, &F::SetCompressed, true)
      .Property("EmbeddedFonts", &F::EmbeddedFonts, &F::SetEmbeddedFonts, false)
      .Property("OpenAfterExport", &F::OpenAfterExport, &F::SetOpenAfterExport, false)
      .Property("PrintOptimized", &F::PrintOptimized, &F::SetPrintOptimized, false)
      .Property("Outline", &F::Outline, &F::SetOutline, false)
      .Property("Background", &F::Background, &F::SetBackground, false)
      .Property("HTMLTags", &F::HTMLTags, &F::SetHTMLTags, true)
      .Property("Author", &F::Author, &F::SetAuthor)
      .Property("Subject", &F::Subject, &F::SetSubject)
      .Property("Title", &F::Title, &F::SetTitle)
      .Property("Keywords", &F::Keywords, &F::SetKeywords)
      .Property("Creator", &F::Creator, &F::SetCreator)
      .Property("Producer", &F::Producer, &F::SetProducer)
      .Property("UserPassword", &F::UserPassword, &F::SetUserPassword)
      .Property("OwnerPassword", &F::OwnerPassword, &F::SetOwnerPassword)
      .Property("ProtectionFlags", &F::ProtectionFlags, &F::SetProtectionFlags)
      .Property("HideToolbar", &F::HideToolbar, &F::SetHideToolbar, false)
      .Property("HideMenubar", &F::HideMenubar, &F::SetHideMenubar, false)
      .Property("HideWindowUI", &F::HideWindowUI, &F::SetHideWindowUI, false)
      .Property("FitWindow", &F::FitWindow, &F::SetFitWindow, false)
      .Property("CenterWindow", &F::CenterWindow, &F::SetCenterWindow, false)
      .Property("PrintScaling", &F::PrintScaling, &F::SetPrintScaling, false);
}

namespace vqrpdf {

// Output buffers up to this size are kept for the next stream.
constexpr std::size_t kKeptDeflateBuffer = 1 << 20;

// libdeflate writes about a quarter fewer bytes than zlib's fastest level at a similar speed at
// level 4; that compressor (some hundred kilobytes of tables) is made once per thread. Other
// levels serve data deflated once and kept, and get a compressor of their own.
std::string Deflate(std::string_view Data, int Level) {
  struct TCompressor {
    libdeflate_compressor* Handle;
    explicit TCompressor(int L) : Handle(libdeflate_alloc_compressor(L)) {}
    ~TCompressor() { libdeflate_free_compressor(Handle); }
  };
  thread_local TCompressor Fast(kPageDeflateLevel);
  std::unique_ptr<TCompressor> Other;
  if (Level != kPageDeflateLevel) Other = std::make_unique<TCompressor>(Level);
  libdeflate_compressor* Handle = Other ? Other->Handle : Fast.Handle;
  if (!Handle) throw EZCompressionError(u"insufficient memory");
  // Page content is compressed into a buffer kept for the thread and copied out at its size:
  // the bound is about the whole content, and clearing that much for each page cost more than
  // the copy. Larger data (a font file) gets a buffer of its own, not kept.
  const std::size_t Bound = libdeflate_zlib_compress_bound(Handle, Data.size());
  thread_local std::vector<char> Kept;
  std::vector<char> Own;
  std::vector<char>& Buffer = Bound <= kKeptDeflateBuffer ? Kept : Own;
  if (Buffer.size() < Bound) Buffer.resize(Bound);
  const std::size_t Size =
      libdeflate_zlib_compress(Handle, Data.data(), Data.size(), Buffer.data(), Bound);
  if (Size == 0) throw EZCompressionError(u"buffer error");
  return std::string(Buffer.data(), Size);
}

}  // namespace vqrpdf

namespace {

// Written bytes go to the file in pieces of about this size: a buffer that stays small is
// reused page after page, where one grown to megabytes is moved and faulted in again.
constexpr std::size_t kFlushSize = 128 * 1024;

// Page objects gathered into one object stream: a reader inflates the whole stream for any of
// them.
constexpr std::size_t kSmallObjectsPerStream = 100;

TvqrPDFExport::TDialogHook& DialogHook() {
  static TvqrPDFExport::TDialogHook Hook;
  return Hook;
}

}  // namespace

TvqrPDFExport::TvqrPDFExport(TComponent* AOwner) : TvqrCustomExportFilter(AOwner) {
  SetDefaults();
}

TvqrPDFExport::TvqrPDFExport(NoRegisterTag Tag) : TvqrCustomExportFilter(Tag) { SetDefaults(); }

TvqrPDFExport::~TvqrPDFExport() {
  if (pdf) CloseOutput(true);
  ClearDocumentState();
}

void TvqrPDFExport::SetDefaults() {
  FilterDesc = StringById(8707);
  DefaultExt = StringById(8708);
  FAuthor = u"Quillerant";
  FSubject = u"Quillerant PDF export";
  if (Application) FCreator = Application->Name();
  // P follows the default permissions from the start, so a password set in code without
  // assigning the flags still gives a usable document.
  SetProtectionFlags({ePrint, eModify, eCopy, eAnnot});
}

void TvqrPDFExport::SetProtectionFlags(TvqrPDFEncBits Value) {
  FProtectionFlags = Value;
  FEncBits = ProtectionValue(Value);
}

String TvqrPDFExport::GetDescription() { return StringTable()->Get(u"PDFexport"); }

TvqrPDFExport::TDialogHook TvqrPDFExport::SetDialogHookForTests(TDialogHook Hook) {
  TDialogHook Previous = std::move(DialogHook());
  DialogHook() = std::move(Hook);
  return Previous;
}

String TvqrPDFExport::TargetFileName() const {
  const String Name = FileName();
  if (Name.find(u'/') != String::npos || DefaultPath().empty()) return Name;
  return IncludeTrailingPathDelimiter(DefaultPath()) + Name;
}

void TvqrPDFExport::ClearDocumentState() {
  FFonts.clear();
  FPageFonts.clear();
  FFontFiles.clear();
  FOpenTypeEmbedded = false;
  FXRef.clear();
  FSmall = {};
  FSink = &FOut;
  FPagesRef.clear();
  OutStream.clear();
  FLastColor = 0;
  FLastColorResult = "0 0 0";
  FMemoLayouts.clear();
}

std::string TvqrPDFExport::Encrypt(int Object, std::string Data) const {
  if (FProtection) EncryptObjectData(FEncKey, Object, Data);
  return Data;
}

std::string TvqrPDFExport::LiteralString(int Object, std::string_view Bytes) const {
  // Built piece by piece: GCC 12 warns wrongly on a chain of string additions here.
  std::string Out = "(";
  Out += EscapeLiteralString(Encrypt(Object, std::string(Bytes)));
  Out += ')';
  return Out;
}

std::string TvqrPDFExport::TextString(int Object, const String& Value) const {
  std::string Utf16 = "\xFE\xFF";
  for (char16_t U : Value) {
    Utf16 += char(U >> 8);
    Utf16 += char(U & 0xFF);
  }
  if (FProtection) return LiteralString(Object, Utf16);
  return "<FEFF" + HexOfUnicodeText(Value) + ">";
}

void TvqrPDFExport::WriteStreamObject(int Object, const std::string& Data,
                                      const std::string* Deflated, std::string_view Keys) {
  WriteLn(ObjectHeaderText(Object));
  std::string Body;
  if (FCompressed) {
    Body = Encrypt(Object, Deflated ? *Deflated : Deflate(Data));
    WriteLn("<< /Length " + Dec(Body.size()) + "  /Filter /FlateDecode /Length1 " +
            Dec(Data.size()) + std::string(Keys) + " >>");
  } else {
    Body = Encrypt(Object, Data);
    WriteLn("<< /Length " + Dec(Body.size()) + " /Length1 " + Dec(Data.size()) + std::string(Keys) +
            " >>");
  }
  WriteLn("stream");
  Write(Body);
  EndStreamData(Body);
  WriteLn("endstream");
  WriteLn("endobj");
}

// "endstream" starts a line of its own: after data that does not end with a line end (compressed
// or encrypted bytes) one empty line follows.
void TvqrPDFExport::EndStreamData(const std::string& Body) {
  if (Body.empty() || Body.back() != '\n') WriteLn("");
}

void TvqrPDFExport::Flush() {
  if (FOut.empty() || !pdf) return;
  // The filter's own file raises with the file and the cause; a caller's stream only says
  // how much it took.
  if (pdf->Write(FOut.data(), Int64(FOut.size())) != Int64(FOut.size()))
    throw EWriteError(u"Stream write error");
  FFlushed += Int64(FOut.size());
  FOut.clear();
}

// Abandoned, the file written so far is removed and the target left as it was; otherwise the
// file takes the target's place.
void TvqrPDFExport::CloseOutput(bool Abandon) {
  pdf = nullptr;
  FOut.clear();
  FSink = &FOut;
  std::unique_ptr<TReplacingFileStream> Own = std::move(FOwnStream);
  if (Own && !Abandon) Own->Commit();
}

// =============================================================================================
// The driver's calls
// =============================================================================================

bool TvqrPDFExport::Start() {
  if (SlaveExport) {
    const String Base = Report && !Report->FileName().empty()
                            ? ExtractFileName(Report->FileName())
                            : ExtractFileName(NewTempFileName());
    SetFileName(IncludeTrailingPathDelimiter(SystemTempPath()) + ChangeFileExt(Base, DefaultExt));
  }
  if (FileName().empty() && !Stream) return false;
  SetFileName(TargetFileName());
  FProtection = !FOwnerPassword.empty() || !FUserPassword.empty();
  ClearDocumentState();
  FOut.clear();
  FOut.reserve(kFlushSize + (kFlushSize >> 1));
  FFlushed = 0;
  if (Stream) {
    pdf = Stream;
  } else {
    FOwnStream = std::make_unique<TReplacingFileStream>(FileName());
    pdf = FOwnStream.get();
  }
  FUncaught = std::uncaught_exceptions();
  FFileID = MD5HexOfText(StringToUtf8(CreateGUID()));
  if (FProtection) {
    if (FOwnerPassword.empty()) FOwnerPassword = FUserPassword;
    const TvqrPDFSecurityKeys Keys = ComputeSecurityKeys(
        StringToAnsi(FOwnerPassword), StringToAnsi(FUserPassword), FEncBits, FFileID);
    FOPass = Keys.O;
    FUPass = Keys.U;
    FEncKey = Keys.Key;
    FEmbeddedFonts = true;
  }
  WriteLn("%PDF-1.5");
  NewObjectNumber();   // the page tree, written last
  return true;
}

void TvqrPDFExport::StartPage(TvqrReportPage* Page, int) {
  // The paper's own size: the page's pixel size is rounded to whole pixels.
  FWidth = Page->PaperWidth() * vq01cm * 0.75L;
  FHeight = Page->PaperHeight() * vq01cm * 0.75L;
  FMarginLeft = Page->LeftMargin() * 0.05L;
  FMarginTop = Page->TopMargin() * 0.05L;
  OutStream.clear();
}

void TvqrPDFExport::ExportObject(TvqrComponent* Obj) {
  auto* View = vqrAs<TvqrView>(Obj);
  if (!View || !pdf) return;
  if (View->Printable() || ExportNotPrintable()) WriteViewContent(View);
}

void TvqrPDFExport::FinishPage(TvqrReportPage*, int) {
  if (!pdf || std::uncaught_exceptions() > FUncaught) return;
  const int C = NewObjectNumber();
  WriteLn(ObjectHeaderText(C));
  Write("<< ");
  std::string Body;
  if (FCompressed) {
    Body = Encrypt(C, Deflate(OutStream));
    WriteLn("/Filter /FlateDecode /Length " + Dec(Body.size()) + " /Length1 " +
            Dec(OutStream.size()) + " >>");
  } else {
    Body = Encrypt(C, OutStream);
    WriteLn("/Length " + Dec(Body.size()) + " >>");
  }
  WriteLn("stream");
  Write(Body);
  EndStreamData(Body);
  WriteLn("endstream");
  WriteLn("endobj");
  OutStream.clear();
  for (TvqrPDFFont* Font : FPageFonts)
    if (!Font->Saved) {
      Font->Reference = NewObjectNumber();
      Font->Saved = true;
    }
  const int P = NewObjectNumber();
  FPagesRef.push_back(P);
  BeginSmallObject(P);
  WriteLn("<<");
  WriteLn("/Type /Page");
  WriteLn("/Parent 1 0 R");
  WriteLn("/MediaBox [0 0 " + Num(FWidth) + " " + Num(FHeight) + " ]");
  WriteLn("/Resources <<");
  Write("/Font << ");
  for (TvqrPDFFont* Font : FPageFonts) Write(Font->Name + " " + ObjectRefText(Font->Reference) + " ");
  WriteLn(">>");
  WriteLn("/XObject <<");
  WriteLn(">>");
  WriteLn("/ProcSet [/PDF /Text /ImageC ]");
  WriteLn(">>");
  WriteLn("/Contents " + ObjectRefText(C));
  WriteLn(">>");
  EndSmallObject();
  if (FSmall.Numbers.size() >= kSmallObjectsPerStream) FlushObjectStream();
  if (FOut.size() > kFlushSize) Flush();
}

void TvqrPDFExport::Finish() {
  if (!pdf) return;
  // An export interrupted between Start and here, or cancelled: nothing is written, the file
  // it would replace stays as it was.
  if (std::uncaught_exceptions() > FUncaught || (Report && Report->Terminated())) {
    CloseOutput(true);
    ClearDocumentState();
    return;
  }
  try {
    for (auto& Font : FFonts) WriteFont(Font.get());
    BeginSmallObject(1);
    WriteLn("<<");
    WriteLn("/Type /Pages");
    Write("/Kids [");
    for (int P : FPagesRef) Write(ObjectRefText(P) + " ");
    WriteLn("]");
    WriteLn("/Count " + Dec(FPagesRef.size()));
    WriteLn(">>");
    EndSmallObject();

    const int I = NewObjectNumber();
    WriteLn(ObjectHeaderText(I));
    WriteLn("<<");
    const std::pair<const char*, const String*> Info[] = {
        {"/Title ", &FTitle},       {"/Author ", &FAuthor},   {"/Subject ", &FSubject},
        {"/Keywords ", &FKeywords}, {"/Creator ", &FCreator}, {"/Producer ", &FProducer}};
    for (const auto& [Key, Value] : Info) WriteLn(Key + TextString(I, *Value));
    const std::string D = "D:" + StringToUtf8(FormatDateTime(u"yyyymmddhhnnss", Now()));
    WriteLn("/CreationDate " + LiteralString(I, D));
    WriteLn("/ModDate " + LiteralString(I, D));
    WriteLn(">>");
    WriteLn("endobj");

    const int R = NewObjectNumber();
    BeginSmallObject(R);
    WriteLn("<<");
    WriteLn("/Type /Catalog");
    // An embedded OpenType font program needs a reader of version 1.6.
    if (FOpenTypeEmbedded) WriteLn("/Version /1.6");
    WriteLn("/Pages " + ObjectRefText(1));
    WriteLn("/PageMode /UseNone");
    WriteLn("/ViewerPreferences <<");
    if (!FTitle.empty()) WriteLn("/DisplayDocTitle true");
    if (FHideToolbar) WriteLn("/HideToolbar true");
    if (FHideMenubar) WriteLn("/HideMenubar true");
    if (FHideWindowUI) WriteLn("/HideWindowUI true");
    if (FFitWindow) WriteLn("/FitWindow true");
    if (FCenterWindow) WriteLn("/CenterWindow true");
    if (!FPrintScaling) WriteLn("/PrintScaling /None");
    WriteLn(">>");
    WriteLn(">>");
    EndSmallObject();
    FlushObjectStream();
    WriteCrossReference(R, I);
    Flush();
  } catch (...) {
    CloseOutput(true);
    ClearDocumentState();
    throw;
  }
  const bool Opened = FOwnStream != nullptr;
  ClearDocumentState();
  CloseOutput(false);
  if (FOpenAfterExport && Opened) ShellOpen(FileName());
}
