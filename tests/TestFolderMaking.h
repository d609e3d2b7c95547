// TestFolderMaking.h - the folders a test runs in, made one way for CTest's launcher
// (TestFolder.cpp) and for a test program started by hand (OwnTestFolder.cpp).
#pragma once

#include <string>

// Makes a fresh folder from Pattern (mkdtemp's: it ends in XXXXXX) holding
//   tmp/      TMPDIR: what std::filesystem::temp_directory_path, Qt's QDir::tempPath, our
//             GetTempDir, mktemp and Python's tempfile read;
//   runtime/  XDG_RUNTIME_DIR, the user's alone (as Qt asks);
//   config/ state/ cache/ data/
//             the XDG homes: the registry's ini files, the write recovery records, the file
//             dialogs' history and a window manager's log start empty and stay the test's;
// and points those variables and VORENTA_TEST_FOLDER at it. Returns the folder, or "" with
// what failed in Failure; the environment is then as it was.
std::string MakeTestFolder(const std::string& Pattern, std::string& Failure);
