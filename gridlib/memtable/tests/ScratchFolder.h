// ScratchFolder.h - a folder of this process's own for a generator that writes its file thousands
// of times a run: in memory where the system offers a file system there, so no write waits for
// the disk.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

inline std::filesystem::path ScratchFolder(const std::string& Name) {
  namespace fs = std::filesystem;
  const fs::path Base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path Dir = Base / ("vorenta-" + Name + "-" + std::to_string(getpid()));
  fs::create_directories(Dir);
  return Dir;
}
