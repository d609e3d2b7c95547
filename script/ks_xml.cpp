// ks_xml.cpp - the script engine's XML elements, reader, writer and attribute escaping.
#include "script/ks_xml.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Reads and writes the engine's XML trees and finds, escapes and decodes attribute values in an
// element's raw attribute text. The reader pulls bytes from a byte view or from a stream in
// 4096-byte blocks through NextByte; ReadTag skips text and comments between tags and hands the
// inside of each tag to SplitTag, which cuts the name from the attribute text at the first blank.
// ReadElement builds the tree through ReadRootItem, which counts nesting depth, and checks each
// end tag against its element's name. Items own their children, and a deleted item leaves its
// parent's list. Writing builds the whole text in one std::string through WriteItem before any
// byte reaches a stream.
[[noreturn]] void RaiseFormatError() { throw EReadError(u"Invalid file format"); }

// Folds only ASCII a..z, the Cyrillic lowercase 0x430..0x44F onto 0x410..0x42F and 0x451 onto
// 0x401, so SameTextView ignores case for those letters alone.
Char FoldChar(Char C) {
  if (C >= u'a' && C <= u'z') return static_cast<Char>(C - 32);
  if (C >= 0x430 && C <= 0x44F) return static_cast<Char>(C - 32);
  if (C == 0x451) return 0x401;
  return C;
}

bool SameTextView(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (FoldChar(A[i]) != FoldChar(B[i])) return false;
  return true;
}

// Finds attribute Name in the raw attribute text: the offset of the name and of the value.
// The name matches ignoring case where it starts the text or follows a blank and is followed
// by =" (the first such place).
bool LocateProp(std::u16string_view T, std::u16string_view N, size_t& NameAt, size_t& ValueAt) {
  const size_t Len = N.size();
  if (T.size() < Len + 2) return false;
  // Only the text's start and the places after a blank can start a name.
  for (size_t P = 0; P + Len + 2 <= T.size();) {
    // In a="1" name="x", looking for name fails at offset 0, moves past the blank to 6 and matches
    // there, giving NameAt 6 and ValueAt 12.
    if (T[P + Len] == u'=' && T[P + Len + 1] == u'"' && SameTextView(T.substr(P, Len), N)) {
      NameAt = P;
      ValueAt = P + Len + 2;
      return true;
    }
    // A blank at P itself moves P on by one, so the loop always advances.
    size_t Blank = T.find(u' ', P);
    if (Blank == std::u16string_view::npos) break;
    P = Blank + 1;
  }
  return false;
}

void WriteItem(std::string& Out, const TksXMLItem* Item, bool AutoIndent, int Level) {
  // Each level indents two more blanks, through Level + 2 below.
  if (AutoIndent) Out.append(Level, ' ');
  Out += '<';
  Out += StringToUtf8(Item->Name());
  if (!Item->Text().empty()) {
    // The attribute text is written as stored, already escaped, with one blank before it unless it
    // starts with one.
    if (Item->Text()[0] != u' ') Out += ' ';
    Out += StringToUtf8(Item->Text());
  }
  // A childless element is self-closed, as in <a b="1"/>; otherwise its children come between its
  // open and end tags.
  Out += Item->Count() ? ">" : "/>";
  if (AutoIndent) Out += "\r\n";
  if (!Item->Count()) return;
  for (int i = 0; i < Item->Count(); ++i) WriteItem(Out, Item->Items(i), AutoIndent, Level + 2);
  if (AutoIndent) Out.append(Level, ' ');
  Out += "</";
  Out += StringToUtf8(Item->Name());
  Out += '>';
  if (AutoIndent) Out += "\r\n";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TksXMLReader

TksXMLReader::TksXMLReader(std::string_view Bytes) : FBytes(Bytes) {}

TksXMLReader::TksXMLReader(TStream* Stream) : FStream(Stream) {}

TksXMLReader::~TksXMLReader() {
  // The stream is left just after the last byte the reader consumed.
  if (FStream && FPos < FBytes.size()) {
    try {
      // After a 4096-byte block of which 100 bytes were consumed, the stream moves back 3996
      // bytes.
      FStream->Seek(-static_cast<Int64>(FBytes.size() - FPos), soCurrent);
    } catch (...) {
      // A destructor must not throw; a stream that cannot seek back stays where it is.
    }
  }
}

Int64 TksXMLReader::Position() const {
  // Over a stream the offset is the block's start plus the offset within it.
  return FStream ? FBlockStart + static_cast<Int64>(FPos) : static_cast<Int64>(FPos);
}

void TksXMLReader::SetPosition(Int64 Value) {
  if (!FStream) {
    // Over bytes the offset is clamped into 0..size, so 5000 on 100 bytes gives 100.
    FPos = static_cast<size_t>(std::clamp<Int64>(Value, 0, static_cast<Int64>(FBytes.size())));
    return;
  }
  FStream->SetPosition(Value);
  // The old block no longer matches the stream's position; emptying it makes the next NextByte
  // read a fresh block from Value.
  FBlock.clear();
  FBytes = FBlock;
  FPos = 0;
  FBlockStart = FStream->Position();
}

Int64 TksXMLReader::Size() const { return FStream ? FStream->Size() : static_cast<Int64>(FBytes.size()); }

void TksXMLReader::RaiseException() { RaiseFormatError(); }

int TksXMLReader::NextByte() {
  if (FPos >= FBytes.size()) {
    if (!FStream) return -1;
    FBlockStart = FStream->Position();
    FBlock.resize(4096);
    // The block is grown to 4096 bytes, then cut to what Read returned; a read of 0 bytes ends the
    // input.
    FBlock.resize(static_cast<size_t>(FStream->Read(FBlock.data(), static_cast<Int64>(FBlock.size()))));
    // FBytes is pointed at FBlock again after each resize, since resizing may move FBlock's
    // buffer.
    FBytes = FBlock;
    FPos = 0;
    if (FBytes.empty()) return -1;
  }
  // Returned as unsigned so that bytes 0x80..0xFF stay apart from -1.
  return static_cast<unsigned char>(FBytes[FPos++]);
}

void TksXMLReader::ReadHeader() {
  String Name, Text;
  ReadTag(Name, Text);
  // The first tag's name must start with ?xml; end of input gives an empty name and raises too.
  if (Name.rfind(u"?xml", 0) != 0) RaiseFormatError();
}

// Grammars and program trees nest a few hundred levels at most (the compiler's walk stops
// source text nested deeper); the limit keeps the recursive reader, and the compiler that walks
// a loaded tree, far inside an 8 MB stack, sanitizers included.
constexpr int kMaxXMLDepth = 1000;

bool TksXMLReader::ReadRootItem(TksXMLItem* Item) {
  // Reading the end tag of an element at the limit looks one level further.
  if (FDepth > kMaxXMLDepth) RaiseFormatError();
  ++FDepth;
  // TLeave lowers the depth on every exit, exceptions included.
  struct TLeave {
    int& Depth;
    ~TLeave() { --Depth; }
  } Leave{FDepth};
  return ReadElement(Item);
}

bool TksXMLReader::ReadElement(TksXMLItem* Item) {
  String Name, Text;
  ReadTag(Name, Text);
  FLastName = Name;
  // An empty name is ReadTag's end of input; FEnded stays set, so every open ancestor raises
  // below.
  if (Name.empty()) {
    FEnded = true;
    return false;
  }
  // An end tag ends the parent's child loop; its name stays in FLastName for the parent's check.
  if (Name[0] == u'/') return false;
  bool HasChildren = true;
  // The slash of a self-closed tag is on the name when there are no attributes (<a/> gives a/) and
  // on the text otherwise (<a b="1"/> gives b="1"/, <a /> gives /).
  if (Name.back() == u'/') {
    Name.pop_back();
    HasChildren = false;
  } else if (!Text.empty() && Text.back() == u'/') {
    Text.pop_back();
    HasChildren = false;
  }
  Item->SetName(std::move(Name));
  Item->SetText(std::move(Text));
  if (!HasChildren) return true;
  for (;;) {
    auto Child = std::make_unique<TksXMLItem>();
    // A false return frees the unused child; this is how an end tag leaves the loop.
    if (!ReadRootItem(Child.get())) break;
    Item->AddItem(Child.release());
  }
  // A document cut short would otherwise load as a silently shorter tree.
  if (FEnded) RaiseFormatError();
  // FLastName holds the end tag that stopped the loop, compared ignoring case, so <A></a> is
  // accepted.
  if (!SameTextView(FLastName, u"/" + Item->Name())) RaiseFormatError();
  return true;
}

void TksXMLReader::ReadTag(String& Name, String& Text) {
  std::string Buf;
  enum { Outside, InTag, InComment } State = Outside;
  int Dashes = 0;
  // Bytes outside a tag, text between elements included, are dropped until the next '<'.
  for (int B; (B = NextByte()) >= 0;) {
    char C = static_cast<char>(B);
    switch (State) {
      case Outside:
        if (C == '<') State = InTag;
        break;
      case InTag:
        if (C == '>') {
          SplitTag(Buf, Name, Text);
          return;
        }
        if (C == '<') RaiseFormatError();
        Buf.push_back(C);
        // A comment is recognised only when "!--" opens the tag.
        if (Buf.size() == 3 && Buf == "!--") {
          Buf.clear();
          State = InComment;
          Dashes = 0;
        }
        break;
      case InComment:
        // After two dashes in a row, '>' ends the comment and any other byte restarts the count.
        if (Dashes == 2) {
          if (C == '>') {
            State = Outside;
            Dashes = 0;
            break;
          }
          Dashes = 0;
          break;
        }
        Dashes = C == '-' ? Dashes + 1 : 0;
        break;
    }
  }
  // End of input inside a tag raises; between tags or inside a comment it gives an empty name,
  // which callers take as the end.
  if (State == InTag) RaiseFormatError();
  Name.clear();
  Text.clear();
}

void TksXMLReader::SplitTag(std::string& Buf, String& Name, String& Text) {
  // One trailing blank is dropped, then the name ends at the first blank: item a="1" gives item
  // and a="1"; further blanks after the first stay in the text.
  if (!Buf.empty() && Buf.back() == ' ') Buf.pop_back();
  size_t Sp = Buf.find(' ');
  if (Sp == std::string::npos) {
    Name = Utf8ToString(Buf);
    Text.clear();
  } else {
    Name = Utf8ToString(std::string_view(Buf).substr(0, Sp));
    Text = Utf8ToString(std::string_view(Buf).substr(Sp + 1));
  }
}

// ---------------------------------------------------------------------------------------------
// TksXMLWriter

TksXMLWriter::TksXMLWriter(TStream* Stream) : FStream(Stream) {}

Int64 TksXMLWriter::Position() const { return FStream->Position(); }

Int64 TksXMLWriter::Size() const { return FStream->Size(); }

void TksXMLWriter::RaiseException() { RaiseFormatError(); }

void TksXMLWriter::WriteHeader(bool AutoIndent) {
  std::string Out = "<?xml version=\"1.0\"?>";
  if (AutoIndent) Out += "\r\n";
  FStream->WriteBuffer(Out.data(), static_cast<Int64>(Out.size()));
}

void TksXMLWriter::WriteRootItem(const TksXMLItem* Item, bool AutoIndent) {
  std::string Out;
  // The whole element tree is built in memory and written with one WriteBuffer call.
  WriteItem(Out, Item, AutoIndent, 0);
  FStream->WriteBuffer(Out.data(), static_cast<Int64>(Out.size()));
}

// ---------------------------------------------------------------------------------------------
// TksXMLItem

void TksXMLItem::ItemsIndexError(int Index) {
  throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

TksXMLItem::~TksXMLItem() {
  // Children go first; Unhook then takes this element out of its parent's list, so no parent keeps
  // a pointer to a deleted child.
  Clear();
  if (FParent) FParent->Unhook(this);
}

void TksXMLItem::Unhook(TksXMLItem* Child) {
  // Searched from the end: Clear and the compiler take children off last first, which a
  // search from the front made quadratic in the number of children.
  auto It = std::find(FItems.rbegin(), FItems.rend(), Child);
  // std::next(It).base() is the forward iterator to the element It points at.
  if (It != FItems.rend()) FItems.erase(std::next(It).base());
}

void TksXMLItem::Clear() {
  while (!FItems.empty()) delete FItems.back();  // each child unhooks itself
}

TksXMLItem* TksXMLItem::Add() {
  auto* Item = new TksXMLItem;
  AddItem(Item);
  return Item;
}

void TksXMLItem::AddItem(TksXMLItem* Item) {
  // An element moves from its old parent, so adding a child this element already has moves it to
  // the end.
  if (Item->FParent) Item->FParent->Unhook(Item);
  FItems.push_back(Item);
  Item->FParent = this;
}

void TksXMLItem::InsertItem(int Index, TksXMLItem* Item) {
  // AddItem does the unhooking and parenting; the element then moves from the end to Index,
  // clamped into 0..Count, so Index 99 with three other children puts it last.
  AddItem(Item);
  FItems.pop_back();
  FItems.insert(FItems.begin() + std::clamp(Index, 0, Count()), Item);
}

int TksXMLItem::Find(const String& AName) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextView(FItems[i]->FName, AName)) return i;
  return -1;
}

// Never null: a missing name is added as a new last child.
TksXMLItem* TksXMLItem::FindItem(const String& AName) {
  int i = Find(AName);
  if (i >= 0) return FItems[i];
  TksXMLItem* Item = Add();
  Item->FName = AName;
  return Item;
}

TksXMLItem* TksXMLItem::Root() {
  TksXMLItem* Item = this;
  while (Item->FParent) Item = Item->FParent;
  return Item;
}

int TksXMLItem::IndexOf(const TksXMLItem* Item) const {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

bool TksXMLItem::PropExists(std::u16string_view Index) const {
  size_t NameAt, ValueAt;
  return LocateProp(FText, Index, NameAt, ValueAt);
}

void TksXMLItem::Assign(const TksXMLItem* Item) {
  // A null source leaves the element childless but keeps its own name, text and data.
  Clear();
  if (!Item) return;
  FName = Item->FName;
  FText = Item->FText;
  FData = Item->FData;
  // Children are copied deeply, in order.
  for (const TksXMLItem* Child : Item->FItems) Add()->Assign(Child);
}

void TksXMLItem::SetParent(TksXMLItem* Value) {
  if (FParent) FParent->Unhook(this);
  FParent = Value;
}

String TksXMLItem::Prop(std::u16string_view Index) const { return ksXMLProp(FText, Index); }

void TksXMLItem::SetProp(const String& Index, const String& Value) {
  // The value is escaped on the way in and decoded by Prop: SetProp("b", "x<") on a="1" gives
  // a="1" b="x&#60;".
  String Attr = Index + u"=\"" + ksStrToXML(Value) + u"\"";
  size_t NameAt, ValueAt;
  size_t At = FText.size();
  // An existing attribute is cut from its name to its closing quote and the new one put in its
  // place, keeping the attribute order.
  if (LocateProp(FText, Index, NameAt, ValueAt)) {
    size_t End = FText.find(u'"', ValueAt);
    End = End == String::npos ? FText.size() : End + 1;
    FText.erase(NameAt, End - NameAt);
    At = NameAt;
  }
  // A blank separates the new attribute from preceding text that does not end in one.
  if (At > 0 && FText[At - 1] != u' ') Attr.insert(Attr.begin(), u' ');
  FText.insert(At, Attr);
}

String ksXMLProp(std::u16string_view Attributes, std::u16string_view Name) {
  size_t NameAt, ValueAt;
  if (!LocateProp(Attributes, Name, NameAt, ValueAt)) return {};
  // A value without a closing quote runs to the end of the text.
  size_t End = Attributes.find(u'"', ValueAt);
  if (End == std::u16string_view::npos) End = Attributes.size();
  const std::u16string_view Value = Attributes.substr(ValueAt, End - ValueAt);
  // Values without '&' skip decoding.
  if (Value.find(u'&') == std::u16string_view::npos) return String(Value);
  return ksXMLToStr(String(Value));
}

bool ksXMLPropExists(std::u16string_view Attributes, std::u16string_view Name) {
  size_t NameAt, ValueAt;
  return LocateProp(Attributes, Name, NameAt, ValueAt);
}

// ---------------------------------------------------------------------------------------------
// TksXMLDocument

REGISTER_CLASS(TksXMLItem) {}
REGISTER_CLASS(TksXMLDocument) {}

TksXMLDocument::TksXMLDocument() : FRoot(std::make_unique<TksXMLItem>()) {}
TksXMLDocument::~TksXMLDocument() = default;

void TksXMLDocument::Clear() { FRoot->Clear(); }

std::unique_ptr<TksXMLItem> TksXMLDocument::TakeRoot() {
  auto Root = std::move(FRoot);
  // A fresh root keeps Root() non-null after the handover.
  FRoot = std::make_unique<TksXMLItem>();
  return Root;
}

void TksXMLDocument::LoadFromString(std::string_view Bytes) {
  // A leading UTF-8 byte order mark is skipped.
  if (Bytes.substr(0, 3) == "\xEF\xBB\xBF") Bytes.remove_prefix(3);
  TksXMLReader Reader(Bytes);
  Load(Reader);
}

void TksXMLDocument::Load(TksXMLReader& Reader) {
  // The old tree is cleared first. A header with no element after it leaves the root empty without
  // error, since the result of ReadRootItem is not checked.
  FRoot->Clear();
  Reader.ReadHeader();
  Reader.ReadRootItem(FRoot.get());
}

std::string TksXMLDocument::SaveToString() const {
  // The same bytes SaveToStream writes, built in memory.
  std::string Out = "<?xml version=\"1.0\"?>";
  if (FAutoIndent) Out += "\r\n";
  WriteItem(Out, FRoot.get(), FAutoIndent, 0);
  return Out;
}

void TksXMLDocument::LoadFromFile(const String& FileName) {
  std::ifstream In(StringToUtf8(FileName), std::ios::binary);
  if (!In) throw EFOpenError(u"Cannot open file \"" + FileName + u"\"");
  std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  LoadFromString(Bytes);
}

void TksXMLDocument::SaveToFile(const String& FileName) const {
  const std::string Text = SaveToString();
  ReplaceFile(FileName, [&](TStream* Out) { Out->WriteBuffer(Text.data(), Int64(Text.size())); });
}

void TksXMLDocument::LoadFromStream(TStream* Stream) {
  // When Reader goes out of scope, the stream is set back to just past the last byte the document
  // used.
  TksXMLReader Reader(Stream);
  Load(Reader);
}

void TksXMLDocument::SaveToStream(TStream* Stream) const {
  TksXMLWriter Writer(Stream);
  Writer.WriteHeader(FAutoIndent);
  Writer.WriteRootItem(FRoot.get(), FAutoIndent);
}

// ---------------------------------------------------------------------------------------------
// Escaping

String ksStrToXML(const String& S) {
  String R;
  R.reserve(S.size());
  for (Char C : S) {
    switch (C) {
      // Codes are written in decimal: LF gives &#10; and '&' gives &#38;.
      case 10: case 13: case 34: case 38: case 60: case 62: {
        std::string Code = std::to_string(static_cast<int>(C));
        R += u"&#";
        R.append(Code.begin(), Code.end());
        R += u';';
        break;
      }
      default:
        R += C;
    }
  }
  return R;
}

String ksXMLToStr(const String& S) {
  if (S.find(u'&') == String::npos) return S;
  String R;
  R.reserve(S.size());
  size_t i = 0;
  while (i < S.size()) {
    Char C = S[i];
    if (C == u'&' && i + 1 < S.size()) {
      // Only decimal character references and &quot; are decoded; any other '&', &amp; included,
      // stays as written, and &#; without digits is kept as text.
      if (S[i + 1] == u'#' && i + 3 < S.size() + 1) {
        size_t Semi = S.find(u';', i + 2);
        if (Semi != String::npos && Semi > i + 2) {
          long Code = 0;
          bool Ok = true;
          for (size_t k = i + 2; k < Semi; ++k) {
            // A non-digit between &# and ';' raises EConvertError, as "&#x41;" does.
            if (S[k] < u'0' || S[k] > u'9' || Code > 0x10FFFF) {
              Ok = false;
              break;
            }
            Code = Code * 10 + (S[k] - u'0');
          }
          if (!Ok)
            throw EConvertError(u"'" + S.substr(i + 2, Semi - i - 2) + u"' is not a valid integer value");
          R += static_cast<Char>(Code);
          i = Semi + 1;
          continue;
        }
      } else if (S.compare(i + 1, 5, u"quot;") == 0) {
        R += u'"';
        i += 6;
        continue;
      }
    }
    R += C;
    ++i;
  }
  return R;
}
