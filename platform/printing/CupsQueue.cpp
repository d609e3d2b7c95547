// CupsQueue.cpp - the print queues over libcups (loaded on first use, CupsLibrary.h).
#include "platform/printing/CupsQueue.h"

#include "platform/printing/CupsLibrary.h"

#include <algorithm>

namespace {

// Falls back to a fixed text when libcups returns null or an empty string, so an EPrinterError
// never carries an empty message.
String LastCupsError() {
  const char* Text = Cups().cupsLastErrorString();
  return Utf8ToString(Text && *Text ? Text : "print server error");
}

[[noreturn]] void RaiseCupsError() { throw EPrinterError(LastCupsError()); }

// Copies every field as it is; cups_size_t gives sizes and margins in hundredths of a millimetre,
// so an A4 width arrives as 21000.
TMediaSize FromCups(const cups_size_t& S) {
  TMediaSize M;
  M.Name = S.media;
  M.Width = S.width;
  M.Length = S.length;
  M.Left = S.left;
  M.Top = S.top;
  M.Right = S.right;
  M.Bottom = S.bottom;
  return M;
}

// Job options as libcups wants them; frees them when done.
class TCupsOptions {
public:
  // Empty strings add no option, and copies are sent only when positive, so a zero count leaves
  // the queue's own default in force.
  explicit TCupsOptions(const TJobOptions& O) {
    Add("media", O.Media);
    Add("media-source", O.MediaSource);
    Add("sides", O.Sides);
    if (O.Copies > 0) Add("copies", std::to_string(O.Copies));
  }
  // Frees the array built by cupsAddOption; copying is deleted so that it is freed exactly once.
  ~TCupsOptions() { Cups().cupsFreeOptions(Count, Options); }
  TCupsOptions(const TCupsOptions&) = delete;
  TCupsOptions& operator=(const TCupsOptions&) = delete;

  int Count = 0;
  cups_option_t* Options = nullptr;

private:
  void Add(const char* Name, const std::string& Value) {
    // cupsAddOption may reallocate Options and returns the new count, so Count must be replaced by
    // its result on every call.
    if (!Value.empty()) Count = Cups().cupsAddOption(Name, Value.c_str(), Count, &Options);
  }
};

}  // namespace

// An instance is joined to its queue name as "name/instance", the same form the TPrintQueue
// constructor splits at the slash.
std::vector<TPrintDestination> PrintDestinations() {
  cups_dest_t* Dests = nullptr;
  const int Count = Cups().cupsGetDests2(CUPS_HTTP_DEFAULT, &Dests);
  std::vector<TPrintDestination> Result;
  for (int I = 0; I < Count; ++I) {
    const cups_dest_t& D = Dests[I];
    TPrintDestination P;
    std::string Name = D.name;
    if (D.instance) Name += std::string("/") + D.instance;
    P.Name = Utf8ToString(Name);
    P.IsDefault = D.is_default != 0;
    if (const char* Uri = Cups().cupsGetOption("device-uri", D.num_options, D.options))
      P.DeviceUri = Utf8ToString(Uri);
    Result.push_back(std::move(P));
  }
  // The strings were copied into Result above, so the whole array can be freed here; with a count
  // of zero, Dests stays null.
  Cups().cupsFreeDests(Count, Dests);
  return Result;
}

// The flags keep the order of Dests, so the index DefaultIndex gives back refers to the same list.
int DefaultDestinationIndex(const std::vector<TPrintDestination>& Dests) {
  std::vector<bool> Flags;
  for (const TPrintDestination& D : Dests) Flags.push_back(D.IsDefault);
  return DefaultIndex(Flags);
}

struct TPrintQueue::Impl {
  String Name;
  cups_dest_t* Dest = nullptr;
  cups_dinfo_t* Info = nullptr;

  // Runs even when the constructor throws after make_unique, so a Dest found before
  // cupsCopyDestInfo failed is still freed; either pointer may be null.
  ~Impl() {
    if (Info) Cups().cupsFreeDestInfo(Info);
    if (Dest) Cups().cupsFreeDests(1, Dest);
  }

  // A missing attribute gives an empty list, and values that are not strings are skipped.
  std::vector<std::string> Keywords(const char* Option) const {
    std::vector<std::string> Result;
    ipp_attribute_t* A = Cups().cupsFindDestSupported(CUPS_HTTP_DEFAULT, Dest, Info, Option);
    for (int I = 0, N = A ? Cups().ippGetCount(A) : 0; I < N; ++I)
      if (const char* S = Cups().ippGetString(A, I, nullptr)) Result.push_back(S);
    return Result;
  }

  // Only the first value is read; no default, or a value that is not a string, gives an empty
  // keyword.
  std::string DefaultKeyword(const char* Option) const {
    ipp_attribute_t* A = Cups().cupsFindDestDefault(CUPS_HTTP_DEFAULT, Dest, Info, Option);
    const char* S = A ? Cups().ippGetString(A, 0, nullptr) : nullptr;
    return S ? S : "";
  }
};

// Splits at the first slash, so "Office/draft" looks up queue "Office" with instance "draft"; a
// name without a slash passes a null instance.
TPrintQueue::TPrintQueue(const String& AName) : FImpl(std::make_unique<Impl>()) {
  FImpl->Name = AName;
  std::string Name = StringToUtf8(AName), Instance;
  if (const size_t Slash = Name.find('/'); Slash != std::string::npos) {
    Instance = Name.substr(Slash + 1);
    Name.resize(Slash);
  }
  FImpl->Dest = Cups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, Name.c_str(),
                                 Instance.empty() ? nullptr : Instance.c_str());
  if (!FImpl->Dest) RaiseCupsError();
  FImpl->Info = Cups().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, FImpl->Dest);
  if (!FImpl->Info) RaiseCupsError();
}

TPrintQueue::~TPrintQueue() = default;

const String& TPrintQueue::Name() const { return FImpl->Name; }

// Returns false and leaves Media untouched when the queue has no default size.
bool TPrintQueue::DefaultMedia(TMediaSize& Media) const {
  cups_size_t S{};
  if (!Cups().cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, FImpl->Dest, FImpl->Info, 0, &S)) return false;
  Media = FromCups(S);
  return true;
}

std::vector<TMediaSize> TPrintQueue::Media() const {
  std::vector<TMediaSize> Result;
  const int Count = Cups().cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, FImpl->Dest, FImpl->Info, 0);
  for (int I = 0; I < Count; ++I) {
    cups_size_t S{};
    if (Cups().cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, FImpl->Dest, FImpl->Info, I, 0, &S))
      Result.push_back(FromCups(S));
  }
  return Result;
}

bool TPrintQueue::MediaByName(const std::string& Name, TMediaSize& Media) const {
  cups_size_t S{};
  if (!Cups().cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, FImpl->Dest, FImpl->Info, Name.c_str(), 0, &S))
    return false;
  Media = FromCups(S);
  return true;
}

std::vector<std::string> TPrintQueue::MediaSources() const {
  return FImpl->Keywords("media-source");
}

std::string TPrintQueue::DefaultMediaSource() const {
  return FImpl->DefaultKeyword("media-source");
}

std::vector<std::string> TPrintQueue::Sides() const { return FImpl->Keywords("sides"); }

std::string TPrintQueue::DefaultSides() const { return FImpl->DefaultKeyword("sides"); }

// Both stay zero when there is no default resolution or its value is not a resolution.
void TPrintQueue::Resolution(int& X, int& Y) const {
  X = Y = 0;
  ipp_attribute_t* A =
      Cups().cupsFindDestDefault(CUPS_HTTP_DEFAULT, FImpl->Dest, FImpl->Info, "printer-resolution");
  if (!A || Cups().ippGetValueTag(A) != IPP_TAG_RESOLUTION) return;
  ipp_res_t Units = IPP_RES_PER_INCH;
  int YRes = 0;
  int XRes = Cups().ippGetResolution(A, 0, &YRes, &Units);
  // For 118 dots per centimetre: (118 * 254 + 50) / 100 = 30022 / 100 = 300 dots per inch.
  if (Units == IPP_RES_PER_CM) {
    // Dots per centimetre to dots per inch, to the nearest dot.
    XRes = (XRes * 254 + 50) / 100;
    YRes = (YRes * 254 + 50) / 100;
  }
  X = XRes;
  Y = YRes;
}

int TPrintQueue::PrintPdf(const String& Title, const std::string& Pdf,
                          const TJobOptions& Options) {
  return PrintDocument(Title, Pdf, Options, CUPS_FORMAT_PDF);
}

int TPrintQueue::PrintDocument(const String& Title, const std::string& Pdf,
                               const TJobOptions& Options, const char* Format) {
  TCupsOptions Opts(Options);
  const std::string JobTitle = StringToUtf8(Title);
  int JobId = 0;
  // Statuses up to IPP_STATUS_OK_CONFLICTING count as success; a job number that is not positive
  // is treated as a failure too.
  if (Cups().cupsCreateDestJob(CUPS_HTTP_DEFAULT, FImpl->Dest, FImpl->Info, &JobId, JobTitle.c_str(),
                        Opts.Count, Opts.Options) > IPP_STATUS_OK_CONFLICTING ||
      JobId <= 0)
    RaiseCupsError();
  // The final 1 marks this as the job's last document; HTTP_STATUS_CONTINUE means the server is
  // ready to take the data.
  const bool Started = Cups().cupsStartDestDocument(CUPS_HTTP_DEFAULT, FImpl->Dest, FImpl->Info, JobId,
                                             "report", Format, 0, nullptr,
                                             1) == HTTP_STATUS_CONTINUE;
  bool Sent = Started;
  constexpr size_t Chunk = 65536;
  // Sends 65536 bytes at a time and stops at the first failed write: a PDF of 150000 bytes goes as
  // 65536, 65536 and 18928.
  for (size_t Pos = 0; Sent && Pos < Pdf.size(); Pos += Chunk)
    Sent = Cups().cupsWriteRequestData(CUPS_HTTP_DEFAULT, Pdf.data() + Pos,
                                std::min(Chunk, Pdf.size() - Pos)) == HTTP_STATUS_CONTINUE;
  // A started document request is finished even after a failed write: the server's answer
  // carries the reason, and the connection stays usable for the cancel below.
  const bool Finished =
      Started && Cups().cupsFinishDestDocument(CUPS_HTTP_DEFAULT, FImpl->Dest, FImpl->Info) <=
                     IPP_STATUS_OK_CONFLICTING;
  // The message is read before the cancel call, which would otherwise replace libcups' last error
  // with its own.
  if (!Sent || !Finished) {
    const String Message = LastCupsError();
    // Nothing half-sent stays queued; the first failure is what the caller hears about.
    Cups().cupsCancelDestJob(CUPS_HTTP_DEFAULT, FImpl->Dest, JobId);
    throw EPrinterError(Message);
  }
  return JobId;
}

void TPrintQueue::CancelJob(int JobId) {
  // Like job creation, any status above IPP_STATUS_OK_CONFLICTING is raised as an EPrinterError.
  if (Cups().cupsCancelDestJob(CUPS_HTTP_DEFAULT, FImpl->Dest, JobId) > IPP_STATUS_OK_CONFLICTING)
    RaiseCupsError();
}
