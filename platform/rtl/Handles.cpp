// Handles.cpp - the checked handle registry.
#include "platform/rtl/Handles.h"

#include <string>

#include "platform/rtl/Exceptions.h"

namespace {

// Renders the handle's number in decimal for the error messages, e.g. 65536 for the first handle
// ever given out.
String HandleText(TObjectHandle Handle) {
  return Utf8ToString(std::to_string(static_cast<std::uint64_t>(Handle)));
}

[[noreturn]] void RaiseNil() { throw EHandleError(u"Object handle is nil"); }

[[noreturn]] void RaiseUnknown(TObjectHandle Handle) {
  throw EHandleError(u"Invalid object handle " + HandleText(Handle));
}

[[noreturn]] void RaiseReleased(TObjectHandle Handle) {
  throw EHandleError(u"Object handle " + HandleText(Handle) + u" refers to a released object");
}

[[noreturn]] void RaiseWrongType(TObjectHandle Handle, std::string_view Registered,
                                 std::string_view Requested) {
  throw EHandleError(u"Object handle " + HandleText(Handle) + u" refers to a " +
                     Utf8ToString(Registered) + u", not a " + Utf8ToString(Requested));
}

}  // namespace

THandleRegistry::THandleRegistry() = default;
THandleRegistry::~THandleRegistry() = default;

TObjectHandle THandleRegistry::Register(void* Object, std::string_view TypeTag) {
  if (Object == nullptr) throw EHandleError(u"Cannot register a nil object");
  // A known address either gives back its handle or, under another tag, is dropped so that a fresh
  // handle replaces it.
  auto Known = FByObject.find(Object);
  if (Known != FByObject.end()) {
    TEntry& Entry = FEntries.at(Known->second);
    // Registering twice under the same tag neither makes a second handle nor advances the counter.
    if (Entry.TypeTag == TypeTag) return TObjectHandle{Known->second};
    // Same address under another type: the old object is gone and its memory reused.
    FEntries.erase(Known->second);
    FByObject.erase(Known);
  }
  // The counter only grows, so the new handle exceeds every handle given out before, whether
  // released or not.
  const std::uint64_t Handle = FNext++;
  FEntries.emplace(Handle, TEntry{Object, std::string(TypeTag)});
  FByObject.emplace(Object, Handle);
  // Marks the address in the filter so that ReleaseObject searches for it; the bit stays set until
  // the registry empties.
  const std::size_t Bit = FilterBit(Object);
  FFilter[Bit / 64] |= std::uint64_t{1} << (Bit % 64);
  return TObjectHandle{Handle};
}

// Gives the entry of a live handle or raises: 0 is nil, a number from FirstHandle up to below the
// counter was given out and since released, anything else was never a handle.
const THandleRegistry::TEntry& THandleRegistry::Checked(TObjectHandle Handle) const {
  const auto Value = static_cast<std::uint64_t>(Handle);
  if (Value == 0) RaiseNil();
  auto It = FEntries.find(Value);
  if (It != FEntries.end()) return It->second;
  // E.g. with FNext at 65540, a missing 65537 is reported as released, while 12 or 70000 is
  // reported as invalid.
  if (Value >= FirstHandle && Value < FNext) RaiseReleased(Handle);
  RaiseUnknown(Handle);
}

void THandleRegistry::Release(TObjectHandle Handle) {
  // Checked raises before anything is erased, so releasing an already released handle throws
  // rather than doing nothing.
  const TEntry& Entry = Checked(Handle);
  // Entry lives in FEntries, so its Object is used to erase from FByObject before the entry itself
  // goes.
  FByObject.erase(Entry.Object);
  FEntries.erase(static_cast<std::uint64_t>(Handle));
  ForgetIfEmpty();
}

void THandleRegistry::Shrink() {
  auto ShrinkMap = [](auto& Map) {
    // Only a table with more than 64 buckets and over eight buckets per element is rehashed;
    // rehash(0) lets the map pick the smallest bucket count for its size.
    if (Map.bucket_count() > 64 && Map.bucket_count() > 8 * Map.size()) Map.rehash(0);
  };
  ShrinkMap(FEntries);
  ShrinkMap(FByObject);
}

void THandleRegistry::ForgetIfEmpty() noexcept {
  // With no handle out, no stale bit can matter, so the whole filter clears and later
  // ReleaseObject calls skip the search.
  if (FByObject.empty()) FFilter.fill(0);
}

void THandleRegistry::ReleaseRegistered(const void* Object) noexcept {
  auto It = FByObject.find(Object);
  // A stale filter bit ends here with a failed find.
  if (It == FByObject.end()) return;
  FEntries.erase(It->second);
  FByObject.erase(It);
  ForgetIfEmpty();
}

void* THandleRegistry::Lookup(TObjectHandle Handle, std::string_view TypeTag) const {
  const TEntry& Entry = Checked(Handle);
  if (Entry.TypeTag == TypeTag) return Entry.Object;
  // Unequal tags pass only when a compatibility test was set and accepts them.
  if (FTypeCompatibility && FTypeCompatibility(Entry.TypeTag, TypeTag)) return Entry.Object;
  RaiseWrongType(Handle, Entry.TypeTag, TypeTag);
}

void* THandleRegistry::Lookup(TObjectHandle Handle) const { return Checked(Handle).Object; }

const std::string& THandleRegistry::TypeTagOf(TObjectHandle Handle) const {
  return Checked(Handle).TypeTag;
}

bool THandleRegistry::IsValid(TObjectHandle Handle) const noexcept {
  // Nil, unknown and released handles all give false here alike, without raising.
  return FEntries.count(static_cast<std::uint64_t>(Handle)) != 0;
}

void* THandleRegistry::Find(TObjectHandle Handle) const noexcept {
  auto It = FEntries.find(static_cast<std::uint64_t>(Handle));
  return It == FEntries.end() ? nullptr : It->second.Object;
}

TObjectHandle THandleRegistry::HandleOf(const void* Object) const noexcept {
  auto It = FByObject.find(Object);
  return It == FByObject.end() ? TObjectHandle::Nil : TObjectHandle{It->second};
}
