// TestFoldersTest.cpp - a test CTest runs has folders of its own (tests/TestFolder.cpp): the
// temporary, runtime, settings and state folders that Qt, the standard library and our own code
// take are the ones made for the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/classes/Registry.h"
#include "platform/classes/WriteRecovery.h"
#include "platform/rtl/SysUtils.h"

TEST(TestFolders, QtTheStandardLibraryAndOurCodeTakeTheTestsOwn) {
  const char* Given = std::getenv("VORENTA_TEST_FOLDER");
  if (!Given) GTEST_SKIP() << "started by hand, not by CTest";
  const std::string Own = Given;
  const std::string Tmp = Own + "/tmp";
  EXPECT_EQ(std::filesystem::temp_directory_path().string(), Tmp);
  EXPECT_EQ(QDir::tempPath().toStdString(), Tmp);
  EXPECT_EQ(StringToUtf8(GetTempDir()), Tmp + "/");
  EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString(), Own + "/runtime");
  EXPECT_EQ(StringToUtf8(TRegistry::StorageFolder()), Own + "/config/vorenta");
  int Code = 0;
  EXPECT_EQ(RecoveryFolder(Code).rfind(Own + "/state/", 0), 0u);
  EXPECT_EQ(Code, 0);
}
