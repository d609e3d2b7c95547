// FileAttributes.cpp - the owner, group, extended attributes and mode of a replaced file.
#include "platform/classes/FileAttributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// The names of the extended attributes of Path, or none where it has none or they cannot be
// read.
std::vector<std::string> ExtendedAttributeNames(const std::string& Path) {
  for (;;) {
    const ssize_t Size = ::listxattr(Path.c_str(), nullptr, 0);
    if (Size <= 0) return {};
    std::string List(static_cast<std::size_t>(Size), '\0');
    const ssize_t Got = ::listxattr(Path.c_str(), List.data(), List.size());
    if (Got < 0 && errno == ERANGE) continue;   // grew meanwhile
    if (Got < 0) return {};
    std::vector<std::string> Names;
    for (std::size_t At = 0; At < std::size_t(Got);) {
      const std::size_t End = List.find('\0', At);
      if (End == std::string::npos || End == At) break;
      Names.push_back(List.substr(At, End - At));
      At = End + 1;
    }
    return Names;
  }
}

// Copies every extended attribute of Path that this process may read and set; the access
// list (system.posix_acl_access) is one of them.
void CopyExtendedAttributes(const std::string& Path, int Handle) {
  for (const std::string& Name : ExtendedAttributeNames(Path)) {
    for (;;) {
      const ssize_t Size = ::getxattr(Path.c_str(), Name.c_str(), nullptr, 0);
      if (Size < 0) break;
      std::string Value(static_cast<std::size_t>(Size), '\0');
      const ssize_t Got = ::getxattr(Path.c_str(), Name.c_str(), Value.data(), Value.size());
      if (Got < 0 && errno == ERANGE) continue;
      if (Got >= 0) ::fsetxattr(Handle, Name.c_str(), Value.data(), std::size_t(Got), 0);
      break;
    }
  }
}

}  // namespace

TKeptAttributes KeepFileAttributes(const std::string& OldPath, int Handle) {
  struct stat Old{};
  if (::stat(OldPath.c_str(), &Old) != 0) return {};
  TKeptAttributes Kept;
  Kept.Owner = ::fchown(Handle, Old.st_uid, gid_t(-1)) == 0;
  Kept.Group = ::fchown(Handle, uid_t(-1), Old.st_gid) == 0;
  CopyExtendedAttributes(OldPath, Handle);
  // A change of owner or group clears the set-id bits, and the access list sets the group's
  // bits: the mode comes last. A set-id bit for someone the file no longer belongs to would
  // hand the writer's rights to whoever runs it.
  mode_t Mode = Old.st_mode & 07777;
  if (!Kept.Owner) Mode &= mode_t(~S_ISUID);
  if (!Kept.Group) Mode &= mode_t(~S_ISGID);
  Kept.Mode = Mode;
  ::fchmod(Handle, Mode);
  return Kept;
}

void RestoreKeptMode(int Handle, const TKeptAttributes& Kept) { ::fchmod(Handle, mode_t(Kept.Mode)); }
