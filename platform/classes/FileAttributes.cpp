// FileAttributes.cpp - the owner, group, extended attributes and mode of a replaced file.
#include "platform/classes/FileAttributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// The names of the extended attributes of Path (of the open file Handle, when Path is empty),
// or none where it has none or they cannot be read.
std::vector<std::string> ExtendedAttributeNames(const std::string& Path, int Handle = -1) {
  const auto List = [&](char* To, std::size_t Size) {
    return Path.empty() ? ::flistxattr(Handle, To, Size) : ::listxattr(Path.c_str(), To, Size);
  };
  for (;;) {
    const ssize_t Size = List(nullptr, 0);
    if (Size <= 0) return {};
    std::string Names(static_cast<std::size_t>(Size), '\0');
    const ssize_t Got = List(Names.data(), Names.size());
    if (Got < 0 && errno == ERANGE) continue;   // grew meanwhile
    if (Got < 0) return {};
    std::vector<std::string> Found;
    for (std::size_t At = 0; At < std::size_t(Got);) {
      const std::size_t End = Names.find('\0', At);
      if (End == std::string::npos || End == At) break;
      Found.push_back(Names.substr(At, End - At));
      At = End + 1;
    }
    return Found;
  }
}

// The value of the attribute Name of Path (of Handle, when Path is empty); false where it
// cannot be read.
bool AttributeValue(const std::string& Path, int Handle, const std::string& Name, std::string& Value) {
  const auto Get = [&](char* To, std::size_t Size) {
    return Path.empty() ? ::fgetxattr(Handle, Name.c_str(), To, Size)
                        : ::getxattr(Path.c_str(), Name.c_str(), To, Size);
  };
  for (;;) {
    const ssize_t Size = Get(nullptr, 0);
    if (Size < 0) return false;
    Value.assign(static_cast<std::size_t>(Size), '\0');
    const ssize_t Got = Get(Value.data(), Value.size());
    if (Got < 0 && errno == ERANGE) continue;   // grew meanwhile
    if (Got < 0) return false;
    Value.resize(std::size_t(Got));
    return true;
  }
}

// Gives the new file open as Handle every extended attribute of Path that this process may
// read and set, the access list (system.posix_acl_access) among them, and takes from it those
// Path has not (an access list the folder's default one gave it). True when the new file's
// attributes are then exactly the old one's.
bool CopyExtendedAttributes(const std::string& Path, int Handle) {
  const std::vector<std::string> Old = ExtendedAttributeNames(Path);
  for (const std::string& Name : ExtendedAttributeNames(std::string(), Handle))
    if (std::find(Old.begin(), Old.end(), Name) == Old.end()) ::fremovexattr(Handle, Name.c_str());
  bool Exact = true;
  for (const std::string& Name : Old) {
    std::string Value;
    Exact = AttributeValue(Path, -1, Name, Value) &&
            ::fsetxattr(Handle, Name.c_str(), Value.data(), Value.size(), 0) == 0 && Exact;
  }
  return Exact;
}

// Whether the new file open as Handle has exactly the extended attributes of Path.
bool SameExtendedAttributes(const std::string& Path, int Handle) {
  std::vector<std::string> Old = ExtendedAttributeNames(Path), New = ExtendedAttributeNames(std::string(), Handle);
  std::sort(Old.begin(), Old.end());
  std::sort(New.begin(), New.end());
  if (Old != New) return false;
  for (const std::string& Name : Old) {
    std::string Was, Is;
    if (!AttributeValue(Path, -1, Name, Was) || !AttributeValue(std::string(), Handle, Name, Is) || Was != Is)
      return false;
  }
  return true;
}

}  // namespace

TKeptAttributes KeepFileAttributes(const std::string& OldPath, int Handle) {
  struct stat Old{};
  if (::stat(OldPath.c_str(), &Old) != 0) return {};
  TKeptAttributes Kept;
  Kept.Owner = ::fchown(Handle, Old.st_uid, gid_t(-1)) == 0;
  Kept.Group = ::fchown(Handle, uid_t(-1), Old.st_gid) == 0;
  const bool Attributes = CopyExtendedAttributes(OldPath, Handle);
  // A change of owner or group clears the set-id bits, and the access list sets the group's
  // bits: the mode comes last. A set-id bit for someone the file no longer belongs to would
  // hand the writer's rights to whoever runs it.
  mode_t Mode = Old.st_mode & 07777;
  if (!Kept.Owner) Mode &= mode_t(~S_ISUID);
  if (!Kept.Group) Mode &= mode_t(~S_ISGID);
  Kept.Mode = Mode;
  ::fchmod(Handle, Mode);
  // The mode sets the access list's mask: the lists are compared as they now stand.
  struct stat New{};
  Kept.Exact = Kept.Owner && Kept.Group && Attributes && ::fstat(Handle, &New) == 0 &&
               (New.st_mode & 07777) == (Old.st_mode & 07777) && SameExtendedAttributes(OldPath, Handle);
  return Kept;
}

void RestoreKeptMode(int Handle, const TKeptAttributes& Kept) { ::fchmod(Handle, mode_t(Kept.Mode)); }
