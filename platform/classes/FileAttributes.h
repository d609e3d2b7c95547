// FileAttributes.h - what a file written anew keeps of the file it replaces.
#pragma once

#include <string>

// What of the old file the new one could be given: the owner and the group are kept only
// where the system lets the writer give them (the owner for the administrator, the group for
// a member of it).
struct TKeptAttributes {
  bool Owner = false;
  bool Group = false;
  unsigned Mode = 0;   // the mode given, set-id bits only where kept
  // The new file is the old one's as it was: the same owner, group, mode and extended
  // attributes (the access list among them), no more and no fewer.
  bool Exact = false;
};

// Gives the new file open as Handle what the file at OldPath has, as far as the system lets
// this process: the owner and the group (each on its own, so that a member of the group keeps
// the group where only the administrator could keep the owner), the extended attributes with
// the access list among them, and last the mode, set-user and set-group bits only where the
// owner, resp. the group, was kept. Attributes the system refuses (security.*, trusted.* for
// anyone but the administrator) are left out, and so are attributes the new file was given
// that the old one has not (an access list from the folder's default one); nothing here fails
// the write. Exact tells whether the new file could be made the old one's in every respect.
TKeptAttributes KeepFileAttributes(const std::string& OldPath, int Handle);
// Gives the file the kept mode again once it is written: a write by anyone but the
// administrator clears the set-user bit (and the set-group bit of a program).
void RestoreKeptMode(int Handle, const TKeptAttributes& Kept);
