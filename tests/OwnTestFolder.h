// OwnTestFolder.h - the folders of a test program started by hand (OwnTestFolder.cpp).
#pragma once

// Tells on standard error that the program's own folder is kept, naming it; nothing for a
// program CTest's launcher started. Safe in a signal handler.
void SayOwnTestFolderKept();
