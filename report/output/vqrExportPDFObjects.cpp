// vqrExportPDFObjects.cpp - the PDF export's object numbering and cross-reference section.
//
// An uncompressed file keeps every object in place and ends with a cross-reference table. A
// compressed file gathers its small dictionaries (pages, the page tree, the catalogue) into
// object streams and ends with a cross-reference stream: a page's object and its entry would
// otherwise take more bytes than its compressed content's share of a long list. Strings and
// streams stay outside object streams, so the security handler treats every object as before.
#include "report/output/vqrExportPDF.h"

#include <algorithm>

#include "report/output/vqrExportPDF_p.h"
#include "report/output/vqrPDFSecurity.h"

using namespace vqrpdf;

namespace {

std::string TenDigits(long long Offset) {
  std::string S = std::to_string(Offset);
  return std::string(S.size() < 10 ? 10 - S.size() : 0, '0') + S;
}

// Value as Width big-endian bytes.
void AppendBigEndian(std::string& Out, long long Value, int Width) {
  for (int I = Width - 1; I >= 0; --I) Out += char((Value >> (8 * I)) & 0xFF);
}

}  // namespace

int TvqrPDFExport::NewObjectNumber() {
  FXRef.push_back({Offset()});
  return int(FXRef.size());
}

void TvqrPDFExport::WriteReservedHeader(int Object) {
  FXRef[std::size_t(Object - 1)] = {Offset()};
  WriteLn(ObjectHeaderText(Object));
}

void TvqrPDFExport::BeginSmallObject(int Object) {
  if (!FCompressed) return WriteReservedHeader(Object);
  FSmall.Numbers.push_back(Object);
  FSmall.Starts.push_back(FSmall.Body.size());
  FSink = &FSmall.Body;
}

void TvqrPDFExport::EndSmallObject() {
  if (!FCompressed) return WriteLn("endobj");
  FSink = &FOut;
}

void TvqrPDFExport::FlushObjectStream() {
  if (FSmall.Numbers.empty()) return;
  const int S = NewObjectNumber();
  std::string Data;
  for (std::size_t I = 0; I < FSmall.Numbers.size(); ++I) {
    Data += Dec(FSmall.Numbers[I]) + " " + Dec(static_cast<long long>(FSmall.Starts[I])) + " ";
    FXRef[std::size_t(FSmall.Numbers[I] - 1)] = {0, S, int(I)};
  }
  const std::size_t First = Data.size();
  Data += FSmall.Body;
  const std::string Body = Encrypt(S, Deflate(Data));
  WriteLn(ObjectHeaderText(S));
  WriteLn("<< /Type /ObjStm /N " + Dec(static_cast<long long>(FSmall.Numbers.size())) +
          " /First " + Dec(static_cast<long long>(First)) + " /Filter /FlateDecode /Length " +
          Dec(static_cast<long long>(Body.size())) + " >>");
  WriteLn("stream");
  Write(Body);
  EndStreamData(Body);
  WriteLn("endstream");
  WriteLn("endobj");
  FSmall = {};
}

void TvqrPDFExport::WriteTrailerEntries(int Root, int Info) {
  WriteLn("/Root " + ObjectRefText(Root));
  WriteLn("/Info " + ObjectRefText(Info));
  WriteLn("/ID [<" + FFileID + "><" + FFileID + ">]");
  if (FProtection) {
    WriteLn("/Encrypt <<");
    WriteLn("/Filter /Standard");
    WriteLn("/V 2");
    WriteLn("/R 3");
    WriteLn("/Length 128");
    WriteLn("/P " + Dec(FEncBits));
    WriteLn("/O (" + EscapeLiteralString(FOPass) + ")");
    WriteLn("/U (" + EscapeLiteralString(FUPass) + ")");
    WriteLn(">>");
  }
}

void TvqrPDFExport::WriteCrossReference(int Root, int Info) {
  if (!FCompressed) {
    const long long StartXRef = Offset();
    WriteLn("xref");
    WriteLn("0 " + Dec(static_cast<long long>(FXRef.size() + 1)));
    WriteLn("0000000000 65535 f");
    for (const TXRefEntry& X : FXRef) WriteLn(TenDigits(X.Offset) + " 00000 n");
    WriteLn("trailer");
    WriteLn("<<");
    WriteLn("/Size " + Dec(static_cast<long long>(FXRef.size() + 1)));
    WriteTrailerEntries(Root, Info);
    WriteLn(">>");
    WriteLn("startxref");
    WriteLn(Dec(StartXRef));
    WriteLn("%%EOF");
    return;
  }
  // The stream is an object of its own, listed in itself; it is never encrypted.
  const int X = NewObjectNumber();
  const long long StartXRef = FXRef.back().Offset;
  long long Largest = 0;
  for (const TXRefEntry& E : FXRef) Largest = std::max({Largest, E.Offset, static_cast<long long>(E.Stream)});
  int Width = 1;
  while (Width < 8 && (Largest >> (8 * Width)) != 0) ++Width;
  std::string Rows;
  AppendBigEndian(Rows, 0, 1);
  AppendBigEndian(Rows, 0, Width);
  AppendBigEndian(Rows, 0xFFFF, 2);
  for (const TXRefEntry& E : FXRef) {
    AppendBigEndian(Rows, E.Stream ? 2 : 1, 1);
    AppendBigEndian(Rows, E.Stream ? E.Stream : E.Offset, Width);
    AppendBigEndian(Rows, E.Index, 2);
  }
  const std::string Body = Deflate(Rows);
  WriteLn(ObjectHeaderText(X));
  WriteLn("<<");
  WriteLn("/Type /XRef");
  WriteLn("/Size " + Dec(static_cast<long long>(FXRef.size() + 1)));
  WriteLn("/W [1 " + Dec(Width) + " 2]");
  WriteTrailerEntries(Root, Info);
  WriteLn("/Filter /FlateDecode /Length " + Dec(static_cast<long long>(Body.size())));
  WriteLn(">>");
  WriteLn("stream");
  Write(Body);
  EndStreamData(Body);
  WriteLn("endstream");
  WriteLn("endobj");
  WriteLn("startxref");
  WriteLn(Dec(StartXRef));
  WriteLn("%%EOF");
}
