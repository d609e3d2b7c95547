// Reader.cpp - TReader: components, properties and values from the binary stream format.
//
// Every length and count is checked against the bytes left in the stream before anything is
// allocated, and nesting is bounded, so a damaged or hostile stream ends in EReadError.
#include "platform/classes/Filer.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/classes/ClassUtils_p.h"
#include "platform/classes/Encoding.h"
#include "platform/classes/Filer_p.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/Variants.h"

using namespace classes_detail;
using namespace filer_detail;

REGISTER_CLASS(TReader) {}

// The default reads the component's own entry: its property list and then its child components,
// through ReadData.
void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }

TReader::~TReader() = default;

namespace {

// Registered for the destruction of each component the reader loads, it takes a destroyed
// component out of the reader's list, so the later SetReading and Loaded calls never reach a freed
// object.
class TLoadedWatch : public TComponent {
public:
  // It has no owner and holds a reference to the reader's vector, so it lives exactly as long as
  // the reader's FLoadedWatch pointer.
  explicit TLoadedWatch(std::vector<TComponent*>& Loaded) : TComponent(nullptr), FLoaded(Loaded) {}
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // std::erase removes every occurrence, so a component added twice is dropped entirely.
    if (Operation == opRemove) std::erase(FLoaded, AComponent);
  }

private:
  std::vector<TComponent*>& FLoaded;
};

}  // namespace

void TReader::AddLoaded(TComponent* Component) {
  // The watcher is made on the first component, so a reader that never loads one allocates none.
  if (!FLoadedWatch) FLoadedWatch = std::make_unique<TLoadedWatch>(FLoaded);
  FLoaded.push_back(Component);
  Component->FreeNotification(FLoadedWatch.get());
}

// The swap leaves FLoaded empty for the reader; after the unsubscribe, the returned list is no
// longer trimmed when one of its components is destroyed.
std::vector<TComponent*> TReader::TakeLoaded() {
  std::vector<TComponent*> Loaded;
  Loaded.swap(FLoaded);
  for (TComponent* C : Loaded) C->RemoveFreeNotification(FLoadedWatch.get());
  return Loaded;
}

namespace {
// Raises the depth count for one nested entry or list.
class TDepthGuard {
public:
  // The count goes up before the check and back down on failure, because a constructor that throws
  // runs no destructor; without that step the depth would stay one too high.
  TDepthGuard(TReader* Reader, int& Depth) : FDepth(Depth) {
    if (++FDepth > kMaxDepth) {
      --FDepth;
      Reader->ReadError(u"Nesting too deep");
    }
  }
  ~TDepthGuard() { --FDepth; }

private:
  int& FDepth;
};

template <class T>
T GetLE(const unsigned char* In) {
  T Value;
  std::memcpy(&Value, In, sizeof(T));
  return Value;
}
}  // namespace

// Every reader failure ends here, naming the property being read and the current offset, e.g.
// "Error reading Width: Invalid property value at offset 57"; callers seek back onto a bad tag
// first so the offset points at it.
void TReader::ReadError(const String& Reason) {
  String Where = FPropName.empty() ? String() : u"Error reading " + FPropName + u": ";
  throw EReadError(Where + Reason + u" at offset " + IntToStr(FStream->Position()));
}

// --- Components ---------------------------------------------------------------------------------

TComponent* TReader::ReadRootComponent(TComponent* ARoot) {
  // Only the root entry carries the signature; nested entries begin with their optional prefix.
  ReadSignature();
  TFilerFlags Flags;
  int ChildPos = 0;
  ReadPrefix(Flags, ChildPos);
  String ClassName = ReadStr();
  String Name = ReadStr();
  bool Created = false;
  // Without a given root, the class named in the stream is made with no owner; Created marks it as
  // this method's, to delete on failure, while a root passed in is left to its caller.
  if (!ARoot) {
    TClass Class = GetClass(ClassName);
    if (!Class) ReadError(Format(u"Class %s not found", {ClassName}));
    if (!Class->IsComponentClass()) ReadError(Format(u"%s is not a component class", {ClassName}));
    ARoot = Class->CreateComponent(nullptr);
    Created = true;
  }
  try {
    // Root, owner and parent all start at the root; ReadData moves owner and parent to what the
    // root offers its children.
    FRoot = ARoot;
    FOwner = ARoot;
    FParent = ARoot;
    if (!Name.empty() && !IsValidIdent(Name))
      ReadError(Format(u"'%s' is not a valid component name", {Name}));
    ARoot->ChangeName(Name);
    ARoot->SetLoading(true);
    ARoot->SetReading(true);
    AddLoaded(ARoot);
    ARoot->ReadState(this);
    // References by name are set only once the whole tree exists, since a property may name a
    // component that comes later in the stream.
    ResolveFixups();
  } catch (...) {
    // Each component marked so far has its flags cleared, but none gets Loaded.
    for (TComponent* C : TakeLoaded()) {
      C->SetReading(false);
      C->SetLoading(false);
    }
    if (Created) delete ARoot;
    throw;
  }
  // Reading is cleared on every component before any Loaded runs, the root first, in the order
  // they were read.
  const std::vector<TComponent*> Loaded = TakeLoaded();
  for (TComponent* C : Loaded) C->SetReading(false);
  // A component another one needed while they were loaded in turn (a dataset opened by a
  // driver) may have finished loading already.
  for (TComponent* C : Loaded)
    if (C->ComponentState().Contains(csLoading)) C->Loaded();
  // References that wait for a root to be read get their chance now that this one is.
  GlobalFixupReferences();
  return ARoot;
}

TComponent* TReader::ReadComponent(TComponent* Component) {
  // The guard lasts for the whole entry, children read through ReadState included, so each level
  // of nesting counts once.
  TDepthGuard Guard(this, FDepth);
  TFilerFlags Flags;
  int ChildPos = 0;
  ReadPrefix(Flags, ChildPos);
  String ClassName = ReadStr();
  String Name = ReadStr();
  if (!Name.empty() && !IsValidIdent(Name))
    ReadError(Format(u"'%s' is not a valid component name", {Name}));
  // An inherited entry updates the owner's existing component of that name instead of making a new
  // one.
  if (!Component && Flags.Contains(ffInherited) && FOwner) Component = FOwner->FindComponent(Name);
  if (!Component) {
    TClass Class = GetClass(ClassName);
    if (!Class) ReadError(Format(u"Class %s not found", {ClassName}));
    // The handler sees the class before anything is created: it may refuse the entry or
    // hand over an existing component (which keeps its own name).
    if (FOnCreateComponent) FOnCreateComponent(this, Class, Component);
  }
  if (!Component) {
    TClass Class = GetClass(ClassName);
    if (!Class->IsComponentClass()) ReadError(Format(u"%s is not a component class", {ClassName}));
    // A duplicate name under the same owner is refused before anything is created.
    if (FOwner && FOwner->FindComponent(Name))
      ReadError(Format(u"A component named %s already exists", {Name}));
    Component = Class->CreateComponent(FOwner);
    Component->ChangeName(Name);
  }
  Component->SetLoading(true);
  Component->SetReading(true);
  AddLoaded(Component);
  if (Flags.Contains(ffInline)) Component->SetInline(true);
  // Only components that report HasParent get the current parent.
  if (Component->HasParent()) Component->SetParentComponent(FParent);
  // ReadData inside ReadState moves owner and parent to this component's children; both are put
  // back on either path, so the next sibling is read under the same ones. On failure the component
  // stays in the loaded list for the root's handler to clear.
  TComponent* OldOwner = FOwner;
  TComponent* OldParent = FParent;
  try {
    Component->ReadState(this);
  } catch (...) {
    FOwner = OldOwner;
    FParent = OldParent;
    throw;
  }
  FOwner = OldOwner;
  FParent = OldParent;
  return Component;
}

// An entry's body is its property list ended by a null tag, then its child entries ended by
// another.
void TReader::ReadData(TComponent* Instance) {
  while (!EndOfList()) ReadProperty(Instance);
  ReadListEnd();
  // Children get the instance's own child owner and parent where it gives them, the root
  // otherwise.
  FOwner = Instance->GetChildOwner() ? Instance->GetChildOwner() : FRoot;
  FParent = Instance->GetChildParent() ? Instance->GetChildParent() : FRoot;
  while (!EndOfList()) ReadComponent(nullptr);
  ReadListEnd();
}

void TReader::ReadSignature() {
  char Signature[4];
  ReadBytes(Signature, 4);
  if (std::memcmp(Signature, kSignature, 4) != 0) ReadError(u"Invalid stream format");
}

// The prefix byte is optional: only a high nibble equal to kPrefixMark marks one, and any other
// byte, the class name's length byte, is put back. Bit 3 is refused, the low three bits are the
// flags, and ffChildPos adds an integer.
void TReader::ReadPrefix(TFilerFlags& Flags, int& ChildPos) {
  Flags = TFilerFlags();
  unsigned char Byte = 0;
  Int64 Start = FStream->Position();
  if (FStream->Read(&Byte, 1) != 1) ReadError(u"Stream read error");
  if ((Byte & 0xF0) != kPrefixMark) {
    FStream->SetPosition(Start);
    return;
  }
  if (Byte & 0x08) ReadError(u"Invalid stream format");
  Flags = TFilerFlags::FromBits(Byte & 0x07);
  if (Flags.Contains(ffChildPos)) ChildPos = ReadInteger();
}

// --- Properties ---------------------------------------------------------------------------------

void TReader::ReadProperty(TPersistent* Instance) {
  // The name may be a dotted path: each part before the last must be a class property holding a
  // TPersistent, and the walk goes on in that object; "Font.Name" reads Name on the object in
  // Font.
  String Path = ReadStr();
  FPropName = Path;
  TPersistent* Target = Instance;
  std::size_t Start = 0;
  for (std::size_t Dot = Path.find(u'.'); Dot != String::npos; Dot = Path.find(u'.', Start)) {
    const TPropInfo* Prop = Target->ClassType()->FindProperty(Path.substr(Start, Dot - Start));
    auto* Next = Prop && Prop->Kind() == tkClass
                     ? dynamic_cast<TPersistent*>(Prop->GetObject(Target)) : nullptr;
    if (!Next) ReadError(Format(u"Property %s does not exist", {Path}));
    Target = Next;
    Start = Dot + 1;
  }
  String Name = Path.substr(Start);
  // A name with no published property is offered to the target's DefineProperties, whose Define
  // calls read the value and set FPropHandled when the name matches; FPropName is narrowed to the
  // last part for that comparison, then put back for messages.
  if (const TPropInfo* Prop = Target->ClassType()->FindProperty(Name)) {
    ReadPropValue(Target, Prop);
  } else {
    FPropHandled = false;
    String OldName = FPropName;
    FPropName = Name;
    Target->DefineProperties(this);
    FPropName = OldName;
    if (!FPropHandled) ReadError(Format(u"Property %s does not exist", {Name}));
  }
  // Cleared so that errors outside a property carry no name.
  FPropName.clear();
}

// A read-only class property still passes, since a collection is read into the object the property
// already holds.
void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo* Prop) {
  if (Prop->ReadOnly() && Prop->Kind() != tkClass)
    ReadError(Format(u"Property %s is read-only", {Prop->Name()}));
  try {
    switch (Prop->Kind()) {
      case tkInteger: {
        // An integer may be written as a number or as an identifier that the property's Idents
        // turn into one.
        if (NextValue() != vaIdent) return Prop->SetOrd(Instance, ReadInteger());
        const String Ident = ReadIdent();
        Int64 Value;
        if (!IdentToInt(Ident, Value, Prop->Idents())) ReadError(u"Invalid property value");
        return Prop->SetOrd(Instance, Value);
      }
      case tkInt64: return Prop->SetOrd(Instance, ReadInt64());
      case tkChar: return Prop->SetOrd(Instance, ReadChar());
      case tkSet: return Prop->SetOrd(Instance, static_cast<Int64>(ReadSet(Prop->EnumType())));
      case tkEnumeration: {
        TValueType Tag = NextValue();
        // A boolean is stored as a vaTrue or vaFalse tag, another enumeration by ordinal or by
        // name, e.g. its third name gives ordinal 2.
        if (Tag == vaFalse || Tag == vaTrue) return Prop->SetOrd(Instance, ReadBoolean());
        if (Tag != vaIdent) return Prop->SetOrd(Instance, ReadInteger());
        String Ident = ReadIdent();
        int Ordinal = Prop->EnumType()->IndexOf(Ident);
        if (Ordinal < 0) ReadError(u"Invalid property value");
        return Prop->SetOrd(Instance, Ordinal);
      }
      case tkFloat:
        // A currency read exactly; any other float or integer converted.
        if (Prop->FloatType() == TFloatType::ftCurr)
          return Prop->SetCurr(Instance, NextValue() == vaCurrency ? ReadCurrency() : Currency(ReadFloat()));
        // Any float tag or an integer is taken here, through ReadFloat.
        return Prop->SetFloat(Instance, ReadFloat());
      case tkString: return Prop->SetStr(Instance, ReadString());
      case tkVariant: return Prop->SetVariant(Instance, ReadVariant());
      case tkMethod: {
        if (NextValue() == vaNil) {
          ReadValue();
          return Prop->SetMethod(Instance, std::any());
        }
        // A handler is stored by method name and found through the root.
        return Prop->SetMethodName(Instance, FRoot, ReadIdent());
      }
      case tkClass: {
        TValueType Tag = NextValue();
        if (Tag == vaCollection) {
          auto* Collection = dynamic_cast<TCollection*>(Prop->GetObject(Instance));
          if (!Collection) ReadError(u"Invalid property value");
          return ReadCollection(Collection);
        }
        if (Tag == vaNil) {
          ReadValue();
          return Prop->SetObject(Instance, nullptr);
        }
        // A component reference is only recorded here and set by ResolveFixups, since the named
        // component may not exist yet.
        FFixups.push_back({Instance, Prop, ReadIdent()});
        return;
      }
      case tkUnknown: break;
    }
  } catch (const EReadError&) {
    throw;
  } catch (const Exception& E) {
    ReadError(E.Message());
  }
  // Reached only from tkUnknown, the one kind the switch does not return from.
  ReadError(u"Invalid property value");
}

void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc&,
                             bool) {
  // Only the first declared name matching FPropName, case ignored, is read, and only when there is
  // a read procedure.
  if (FPropHandled || !ReadData || !SameText(Name, FPropName)) return;
  ReadData(this);
  FPropHandled = true;
}

void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData,
                                   const TStreamProc&, bool) {
  if (FPropHandled || !ReadData || !SameText(Name, FPropName)) return;
  // The value is a vaBinary tag, a checked 4-byte length, then the bytes, copied into a memory
  // stream at position 0 that the callback reads as a stream of its own.
  CheckValue(vaBinary, ReadValue());
  Int64 Count = ReadLength();
  std::string Bytes(static_cast<std::size_t>(Count), '\0');
  ReadBytes(Bytes.data(), Count);
  TMemoryStream Data;
  Data.WriteBuffer(Bytes.data(), Count);
  Data.SetPosition(0);
  ReadData(&Data);
  FPropHandled = true;
}

// "Owner" is the root; a plain name is one of the root's components; in "Head.Tail", Head is this
// root, one of its components or a global component, and Tail is a component of it, or Head itself
// when it is "Owner".
TComponent* TReader::FindReference(const String& Name) const {
  if (SameText(Name, u"Owner")) return FRoot;
  std::size_t Dot = Name.find(u'.');
  if (Dot == String::npos) return FRoot->FindComponent(Name);
  String Head = Name.substr(0, Dot);
  String Tail = Name.substr(Dot + 1);
  TComponent* Owner = SameText(Head, FRoot->Name()) ? FRoot : FRoot->FindComponent(Head);
  if (!Owner) Owner = FindGlobalComponent(Head);
  if (!Owner) return nullptr;
  return SameText(Tail, u"Owner") ? Owner : Owner->FindComponent(Tail);
}

// "Root.Component" naming a root that is neither this one, one of its components, nor a global
// component yet: the reference waits for that root to be read.
bool TReader::WaitsForGlobalRoot(const String& Name) const {
  const std::size_t Dot = Name.find(u'.');
  if (Dot == String::npos) return false;
  const String Head = Name.substr(0, Dot);
  return !SameText(Head, FRoot->Name()) && !FRoot->FindComponent(Head) &&
         !FindGlobalComponent(Head);
}

void TReader::ResolveFixups() {
  // The list is swapped out so that FFixups is empty however the loop ends.
  std::vector<TFixup> Fixups;
  Fixups.swap(FFixups);
  for (const TFixup& Fixup : Fixups) {
    TComponent* Target = FindReference(Fixup.Name);
    FPropName = Fixup.Prop->Name();
    // A missing target whose head names no known root is deferred to that root's reading, not an
    // error.
    if (!Target && WaitsForGlobalRoot(Fixup.Name)) {
      AddGlobalFixup(FRoot, Fixup.Instance, Fixup.Prop, Fixup.Name);
      continue;
    }
    if (!Target) ReadError(Format(u"Unresolved reference to %s", {Fixup.Name}));
    try {
      Fixup.Prop->SetObject(Fixup.Instance, Target);
    } catch (const Exception& E) {
      ReadError(E.Message());
    }
  }
  FPropName.clear();
}

// --- Values -------------------------------------------------------------------------------------

void TReader::ReadBytes(void* Data, Int64 Count) {
  // A negative count is refused, and a short read is an error, never partial data.
  if (Count < 0 || FStream->Read(Data, Count) != Count) ReadError(u"Stream read error");
}

Int64 TReader::ReadLength() {
  unsigned char Bytes[4];
  ReadBytes(Bytes, 4);
  Int64 Length = GetLE<std::int32_t>(Bytes);
  // Lengths are signed 32-bit; a negative one, or one beyond the bytes left (1,000,000 with 20
  // left), fails before the caller allocates.
  if (Length < 0 || Length > FStream->Size() - FStream->Position()) ReadError(u"Stream read error");
  return Length;
}

void TReader::CheckValue(TValueType Expected, TValueType Found) {
  if (Expected != Found) ReadError(u"Invalid property value");
}

TValueType TReader::ReadValue() {
  unsigned char Tag;
  ReadBytes(&Tag, 1);
  if (Tag > vaDouble) {
    // Back onto the tag so the error's offset points at it.
    FStream->Seek(-1, soCurrent);
    ReadError(u"Invalid value type");
  }
  return static_cast<TValueType>(Tag);
}

TValueType TReader::NextValue() {
  TValueType Tag = ReadValue();
  // Stepping back after ReadValue leaves the tag for the method that reads the value.
  FStream->Seek(-1, soCurrent);
  return Tag;
}

// Peeks the raw byte: where a list may end, a property or class name may begin instead, and
// its length byte can be any value (a name of 21 characters starts with 0x15).
bool TReader::EndOfList() {
  unsigned char Tag;
  ReadBytes(&Tag, 1);
  FStream->Seek(-1, soCurrent);
  return Tag == vaNull;
}

void TReader::ReadListBegin() { CheckValue(vaList, ReadValue()); }

void TReader::ReadListEnd() { CheckValue(vaNull, ReadValue()); }

// Each integer is stored in the smallest width that holds it and sign-extended here: vaInt8 with
// 0xFF gives -1.
Int64 TReader::ReadInt64() {
  unsigned char Bytes[8];
  switch (ReadValue()) {
    case vaInt8: ReadBytes(Bytes, 1); return GetLE<std::int8_t>(Bytes);
    case vaInt16: ReadBytes(Bytes, 2); return GetLE<std::int16_t>(Bytes);
    case vaInt32: ReadBytes(Bytes, 4); return GetLE<std::int32_t>(Bytes);
    case vaInt64: ReadBytes(Bytes, 8); return GetLE<std::int64_t>(Bytes);
    default: break;
  }
  FStream->Seek(-1, soCurrent);
  ReadError(u"Invalid property value");
}

int TReader::ReadInteger() {
  Int64 Value = ReadInt64();
  // The range check keeps a vaInt64 value from being cut short to an int.
  if (Value < INT32_MIN || Value > INT32_MAX) ReadError(u"Invalid property value");
  return static_cast<int>(Value);
}

bool TReader::ReadBoolean() {
  TValueType Tag = ReadValue();
  if (Tag != vaTrue && Tag != vaFalse) ReadError(u"Invalid property value");
  return Tag == vaTrue;
}

// vaString has a one-byte length, at most 255, the other kinds a checked 4-byte one; vaString and
// vaLString are decoded as ANSI text, vaUTF8String as UTF-8.
String TReader::ReadString() {
  TValueType Tag = ReadValue();
  switch (Tag) {
    case vaString:
    case vaLString: {
      Int64 Count;
      if (Tag == vaString) {
        unsigned char Short;
        ReadBytes(&Short, 1);
        Count = Short;
      } else {
        Count = ReadLength();
      }
      std::string Bytes(static_cast<std::size_t>(Count), '\0');
      ReadBytes(Bytes.data(), Count);
      return AnsiToString(Bytes);
    }
    case vaUTF8String: {
      Int64 Count = ReadLength();
      std::string Bytes(static_cast<std::size_t>(Count), '\0');
      ReadBytes(Bytes.data(), Count);
      return Utf8ToString(Bytes);
    }
    case vaWString: {
      Int64 Count = ReadLength();
      // The length counts UTF-16 units, so the bytes left are checked again for twice that number;
      // ReadLength checked the count alone.
      if (Count * 2 > FStream->Size() - FStream->Position()) ReadError(u"Stream read error");
      std::string Bytes(static_cast<std::size_t>(Count * 2), '\0');
      ReadBytes(Bytes.data(), Count * 2);
      return DecodeText(Bytes, TEncoding::Unicode);
    }
    default: break;
  }
  FStream->Seek(-1, soCurrent);
  ReadError(u"Invalid property value");
}

// A character is stored as a one-character string; any other length fails.
Char TReader::ReadChar() {
  String Text = ReadString();
  if (Text.size() != 1) ReadError(u"Invalid property value");
  return Text[0];
}

Extended TReader::ReadFloat() {
  unsigned char Bytes[10];
  switch (ReadValue()) {
    // vaExtended is decoded by DecodeExtended, vaDate read as a double, and vaCurrency as a raw
    // 64-bit value made into a Currency.
    case vaExtended: ReadBytes(Bytes, 10); return DecodeExtended(Bytes);
    case vaSingle: ReadBytes(Bytes, 4); return GetLE<float>(Bytes);
    case vaDate:
    case vaDouble: ReadBytes(Bytes, 8); return GetLE<double>(Bytes);
    case vaCurrency: ReadBytes(Bytes, 8); return Currency::FromRaw(GetLE<Int64>(Bytes)).ToExtended();
    default: break;
  }
  FStream->Seek(-1, soCurrent);
  // Integers are accepted where a float is expected, as they are written without a fraction.
  return static_cast<Extended>(ReadInt64());
}

Single TReader::ReadSingle() {
  // A stored single is read bit for bit; anything else goes through ReadFloat and is narrowed.
  if (NextValue() != vaSingle) return static_cast<Single>(ReadFloat());
  unsigned char Bytes[4];
  ReadValue();
  ReadBytes(Bytes, 4);
  return GetLE<float>(Bytes);
}

Currency TReader::ReadCurrency() {
  // Only a currency tag is taken, which keeps the value exact.
  if (NextValue() != vaCurrency) ReadError(u"Invalid property value");
  unsigned char Bytes[8];
  ReadValue();
  ReadBytes(Bytes, 8);
  return Currency::FromRaw(GetLE<Int64>(Bytes));
}

TDateTime TReader::ReadDate() {
  if (NextValue() != vaDate) return static_cast<TDateTime>(ReadFloat());
  unsigned char Bytes[8];
  ReadValue();
  ReadBytes(Bytes, 8);
  return GetLE<double>(Bytes);
}

// The fixed tags stand for names, so a value written as True or nil reads back as that name.
String TReader::ReadIdent() {
  TValueType Tag = ReadValue();
  switch (Tag) {
    case vaIdent: return ReadStr();
    case vaFalse: return u"False";
    case vaTrue: return u"True";
    case vaNil: return u"nil";
    case vaNull: return u"Null";
    default: break;
  }
  FStream->Seek(-1, soCurrent);
  ReadError(u"Invalid property value");
}

// A bare name with no tag, one length byte and up to 255 UTF-8 bytes; an empty one ends a set.
String TReader::ReadStr() {
  unsigned char Length;
  ReadBytes(&Length, 1);
  std::string Bytes(Length, '\0');
  ReadBytes(Bytes.data(), Length);
  return Utf8ToString(Bytes);
}

// Each name sets the bit of its ordinal, for at most 64 elements: ordinals 0 and 3 give 9.
std::uint64_t TReader::ReadSet(const TEnumInfo* ElementType) {
  CheckValue(vaSet, ReadValue());
  std::uint64_t Bits = 0;
  for (String Name = ReadStr(); !Name.empty(); Name = ReadStr()) {
    int Ordinal = ElementType->IndexOf(Name);
    if (Ordinal < 0 || Ordinal >= 64) ReadError(u"Invalid property value");
    Bits |= std::uint64_t{1} << Ordinal;
  }
  return Bits;
}

// BeginUpdate and EndUpdate bracket the whole read, failure included; Clear makes the stream's
// items replace the old ones. Each item is an optional integer, then properties up to a null tag,
// and FPropName goes back to the collection's name after each item.
void TReader::ReadCollection(TCollection* Collection) {
  TDepthGuard Guard(this, FDepth);
  CheckValue(vaCollection, ReadValue());
  String OuterProp = FPropName;
  Collection->BeginUpdate();
  try {
    Collection->Clear();
    while (!EndOfList()) {
      TValueType Tag = NextValue();
      if (Tag == vaInt8 || Tag == vaInt16 || Tag == vaInt32) ReadInteger();  // item order: unused
      ReadListBegin();
      TCollectionItem* Item = Collection->Add();
      while (!EndOfList()) ReadProperty(Item);
      FPropName = OuterProp;
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    Collection->EndUpdate();
    throw;
  }
  Collection->EndUpdate();
}

// A list becomes a variant array from 0: three items give bounds 0..2 and an empty one 0..-1; the
// guard bounds lists within lists.
Variant TReader::ReadVariant() {
  TDepthGuard Guard(this, FDepth);
  switch (NextValue()) {
    case vaNil: ReadValue(); return Variant();
    case vaNull: ReadValue(); return Null();
    case vaFalse:
    case vaTrue: return Variant(ReadBoolean());
    case vaInt8:
    case vaInt16:
    case vaInt32: return Variant(ReadInteger());
    case vaInt64: return Variant(static_cast<long long>(ReadInt64()));
    case vaExtended:
    case vaDouble: return Variant(static_cast<double>(ReadFloat()));
    case vaSingle: return Variant(ReadSingle());
    case vaCurrency: return Variant(ReadCurrency());
    case vaDate: return Variant::FromDateTime(ReadDate());
    case vaString:
    case vaLString:
    case vaWString:
    case vaUTF8String: return Variant(ReadString());
    case vaIdent: return Variant(ReadIdent());
    case vaList: {
      ReadListBegin();
      std::vector<Variant> Items;
      while (!EndOfList()) Items.push_back(ReadVariant());
      ReadListEnd();
      Variant Result = VarArrayCreate(0, static_cast<int>(Items.size()) - 1, varVariant);
      for (std::size_t I = 0; I < Items.size(); ++I) Result[static_cast<int>(I)] = Items[I];
      return Result;
    }
    default: break;
  }
  // Reached for any tag with no case above.
  ReadError(u"Invalid property value");
}

// Moves past one value of any kind without building it, with the same layout as the readers: fixed
// widths for numbers, names for sets and identifiers, and recursion for lists and collection
// items, under the depth guard.
void TReader::SkipValue() {
  TDepthGuard Guard(this, FDepth);
  unsigned char Bytes[10];
  switch (ReadValue()) {
    case vaNull: case vaFalse: case vaTrue: case vaNil: return;
    case vaList:
      while (!EndOfList()) SkipValue();
      return ReadListEnd();
    case vaInt8: return ReadBytes(Bytes, 1);
    case vaInt16: return ReadBytes(Bytes, 2);
    case vaInt32: case vaSingle: return ReadBytes(Bytes, 4);
    case vaInt64: case vaCurrency: case vaDate: case vaDouble: return ReadBytes(Bytes, 8);
    case vaExtended: return ReadBytes(Bytes, 10);
    case vaIdent: ReadStr(); return;
    case vaSet: while (!ReadStr().empty()) {} return;
    case vaCollection:
      while (!EndOfList()) {
        if (NextValue() != vaList) ReadInteger();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      return ReadListEnd();
    default:  // the string kinds and binary: back up and read them as what they are
      FStream->Seek(-1, soCurrent);
      if (NextValue() == vaBinary) {
        ReadValue();
        Int64 Count = ReadLength();
        // The count was checked against the bytes left, so the seek stays inside the stream.
        FStream->Seek(Count, soCurrent);
        return;
      }
      ReadString();
  }
}

// --- Whole streams ------------------------------------------------------------------------------

void WriteComponentToStream(TComponent* Root, TStream* Stream) {
  TWriter Writer(Stream);
  Writer.WriteRootComponent(Root);
}

// A null Root makes ReadRootComponent create the class named in the stream.
TComponent* ReadComponentFromStream(TStream* Stream, TComponent* Root) {
  TReader Reader(Stream);
  return Reader.ReadRootComponent(Root);
}
