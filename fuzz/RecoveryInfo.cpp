// RecoveryInfo.cpp - fuzz target: the info of a record in the recovery folder, read at the
// program's start (whoever may write the folder made it), then written back and read again.
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "platform/classes/WriteRecovery.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  FuzzRun([&] {
    TRecoveryInfo Info;
    if (!ParseRecoveryInfo(FuzzBytes(Data, Size), Info)) return;
    if (Info.Target.empty() || Info.Target[0] != '/') std::abort();
    // What was taken is what an info of the same fields says.
    const std::string Again = "vorenta-recovery 1\n" + std::string(1, Info.Kind) + "\n" + std::to_string(Info.Device) +
                              " " + std::to_string(Info.Inode) + "\n" + Info.Target;
    TRecoveryInfo Back;
    if (!ParseRecoveryInfo(Again, Back) || Back.Kind != Info.Kind || Back.Device != Info.Device ||
        Back.Inode != Info.Inode || Back.Target != Info.Target)
      std::abort();
  });
  return 0;
}
