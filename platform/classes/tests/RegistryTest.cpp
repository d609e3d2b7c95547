// RegistryTest.cpp - the registry stand-in under a temporary XDG_CONFIG_HOME.
#include "platform/classes/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/classes/Strings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/classes/tests/TestDir.h"
#include "platform/classes/tests/ErrorMessage.h"

namespace {

// Each test points XDG_CONFIG_HOME at a fresh folder, so TRegistry keeps each root key in its own
// file under that folder's "vorenta" subfolder, and RootFile reads such a file back as raw text.
// The tests cover five things: values written through one TRegistry and read back through another;
// the errors for missing values, wrong kinds and read-only keys; keys that nest, delete and list;
// TRegIniFile and TRegistryIniFile treating sections as subkeys; and files edited by hand. SetUp
// saves the old variable and TearDown restores it, so later tests in the process see the original
// setting.
class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override {
    const char* Old = std::getenv("XDG_CONFIG_HOME");
    // Records whether the variable was set at all, so TearDown can unset it instead of setting it
    // to an empty string.
    FOld = Old ? std::optional<std::string>(Old) : std::nullopt;
    FDir = FreshTestDir("reg");
    ::setenv("XDG_CONFIG_HOME", FDir.c_str(), 1);
  }
  void TearDown() override {
    if (FOld)
      ::setenv("XDG_CONFIG_HOME", FOld->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(FDir);
  }
  std::string RootFile(const char* Name) const {
    // If the file does not exist, In fails and RootFile returns "". The check at 274 relies on
    // this to show that no file was made for another root.
    std::ifstream In(FDir / "vorenta" / Name, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }

  std::filesystem::path FDir;
  std::optional<std::string> FOld;
};

TEST_F(RegistryTest, ValuesRoundTripThroughTheRootFile) {
  {
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // OpenKey with false fails on a key that is not there yet, and with true it creates the key.
    // CurrentPath drops the leading backslash.
    EXPECT_FALSE(Reg.OpenKey(u"\\Software\\Quillerant\\Connections", false));
    ASSERT_TRUE(Reg.OpenKey(u"\\Software\\Quillerant\\Connections", true));
    EXPECT_EQ(Reg.CurrentPath(), u"Software\\Quillerant\\Connections");
    Reg.WriteString(u"Main", u"Data Source=shop.db;\"quoted\"\\x");
    Reg.WriteString(u"", u"default");
    // A name containing = is quoted, and = in a name or in data is written as \x3D. The CR and LF
    // in the data are escaped, so the value stays on one line.
    Reg.WriteString(u"a=b", u"line1\r\nline2");
    // -2 is stored as dword FFFFFFFE and read back as signed -2 at 264.
    Reg.WriteInteger(u"Count", -2);
    Reg.WriteBool(u"On", true);
    Reg.WriteFloat(u"Ratio", 0.1);
    const unsigned char Blob[] = {0, 1, 0xFE};
    Reg.WriteBinaryData(u"Blob", Blob, 3);
  }
  // The file is checked only after the writing TRegistry was destroyed at the end of the block
  // above.
  EXPECT_EQ(RootFile("HKEY_LOCAL_MACHINE.ini"),
            "[Software\\Quillerant\\Connections]\n"
            "Main=\"Data Source\\x3Dshop.db;\\\"quoted\\\"\\\\x\"\n"
            "@=\"default\"\n"
            "\"a\\x3Db\"=\"line1\\r\\nline2\"\n"
            "Count=dword:FFFFFFFE\n"
            "On=dword:00000001\n"
            "Ratio=hex:9a,99,99,99,99,99,b9,3f\n"
            "Blob=hex:00,01,fe\n");
  TRegistry Reg;
  Reg.SetRootKey(HKEY_LOCAL_MACHINE);
  // The key path and the value names are matched regardless of case: "quillerant", "CONNECTIONS"
  // and "main" all find what was written.
  ASSERT_TRUE(Reg.OpenKeyReadOnly(u"Software\\quillerant\\CONNECTIONS"));
  EXPECT_EQ(Reg.ReadString(u"main"), u"Data Source=shop.db;\"quoted\"\\x");
  EXPECT_EQ(Reg.ReadString(u""), u"default");
  EXPECT_EQ(Reg.ReadString(u"a=b"), u"line1\r\nline2");
  EXPECT_EQ(Reg.ReadInteger(u"Count"), -2);
  EXPECT_TRUE(Reg.ReadBool(u"On"));
  EXPECT_DOUBLE_EQ(Reg.ReadFloat(u"Ratio"), 0.1);
  unsigned char Buffer[8] = {};
  EXPECT_EQ(Reg.ReadBinaryData(u"Blob", Buffer, sizeof Buffer), 3);
  EXPECT_EQ(Buffer[2], 0xFE);
  // A binary value that does not exist reads as 0 bytes and does not raise.
  EXPECT_EQ(Reg.ReadBinaryData(u"None", Buffer, sizeof Buffer), 0);
  TStringList Names;
  Reg.GetValueNames(&Names);
  // Names come back in write order. The default value shows as the empty item between the two
  // commas.
  EXPECT_EQ(Names.CommaText(), u"Main,,a=b,Count,On,Ratio,Blob");
  EXPECT_EQ(RootFile("HKEY_CURRENT_USER.ini"), "") << "each root has its own file";
}

TEST_F(RegistryTest, ErrorsForMissingValuesWrongKindsAndReadOnlyKeys) {
  TRegistry Reg;
  // There is no SetRootKey here, so the default root is used. The hand-edited test shows that this
  // root is HKEY_CURRENT_USER.
  ASSERT_TRUE(Reg.OpenKey(u"Software\\Test", true));
  Reg.WriteString(u"S", u"text");
  Reg.WriteInteger(u"I", 5);
  // A missing string reads as empty, while ReadInteger on the same missing name raises.
  EXPECT_EQ(Reg.ReadString(u"Missing"), u"");
  EXPECT_EQ(MessageOf<ERegistryException>([&] { Reg.ReadInteger(u"Missing"); }),
            u"Failed to get data for 'Missing'");
  EXPECT_EQ(MessageOf<ERegistryException>([&] { Reg.ReadInteger(u"S"); }),
            u"Invalid data type for 'S'");
  EXPECT_EQ(MessageOf<ERegistryException>([&] { Reg.ReadString(u"I"); }),
            u"Invalid data type for 'I'");
  EXPECT_EQ(MessageOf<ERegistryException>([&] { Reg.ReadFloat(u"I"); }),
            u"Invalid data type for 'I'");
  Reg.WriteBinaryData(u"B", "abcd", 4);
  char Small[2];
  // The stored value is 4 bytes but the buffer holds only 2, so the read raises.
  EXPECT_THROW(Reg.ReadBinaryData(u"B", Small, 2), ERegistryException);
  // Reopening the key read-only makes writes raise, while reads still succeed.
  ASSERT_TRUE(Reg.OpenKeyReadOnly(u"\\Software\\Test"));
  EXPECT_EQ(MessageOf<ERegistryException>([&] { Reg.WriteString(u"S", u"x"); }),
            u"Failed to set data for 'S'");
  EXPECT_EQ(Reg.ReadString(u"S"), u"text");
}

TEST_F(RegistryTest, KeysNestDeleteAndList) {
  TRegistry Reg;
  // Creating this key also creates every missing key above it.
  ASSERT_TRUE(Reg.OpenKey(u"\\Software\\Quillerant\\Grids\\Orders", true));
  Reg.WriteString(u"Grid1.Price", u"0,64,0,1,0,7,0,0,1");
  ASSERT_TRUE(Reg.OpenKey(u"\\Software\\Quillerant\\Connections", true));
  // A path without a leading backslash is taken relative to the key that is open.
  ASSERT_TRUE(Reg.OpenKey(u"Local", true)) << "relative to the open key";
  EXPECT_EQ(Reg.CurrentPath(), u"Software\\Quillerant\\Connections\\Local");
  // Grids was never opened itself; it exists because Orders was created under it.
  EXPECT_TRUE(Reg.KeyExists(u"\\Software\\Quillerant\\Grids")) << "a parent exists by its children";
  // A prefix of a key's name is not a key.
  EXPECT_FALSE(Reg.KeyExists(u"\\Software\\Quill"));
  Reg.CloseKey();
  ASSERT_TRUE(Reg.OpenKey(u"Software\\Quillerant", false));
  TStringList Keys;
  Reg.GetKeyNames(&Keys);
  // Subkeys are listed in the order they were created.
  EXPECT_EQ(Keys.CommaText(), u"Grids,Connections");
  EXPECT_TRUE(Reg.DeleteKey(u"Grids"));
  EXPECT_FALSE(Reg.KeyExists(u"Grids\\Orders"));
  // Deleting removed Orders too, so a second delete of Grids returns false.
  EXPECT_FALSE(Reg.DeleteKey(u"Grids"));
  Reg.GetKeyNames(&Keys);
  EXPECT_EQ(Keys.CommaText(), u"Connections");
}

TEST_F(RegistryTest, RegIniFileSectionsAreSubkeysAndDefaultValueIsUnnamed) {
  {
    // Sections and values are written under this base key. The block ends the writer's life before
    // the reader opens the key.
    TRegIniFile Ini(u"\\Software\\Quillerant");
    Ini.WriteString(u"TForm1Grid1", u"Grid1.Price", u"0,64,0,1,0,7,0,0,1");
    Ini.WriteString(u"TForm1Grid1", u"", u"18,1");
    Ini.WriteInteger(u"Form.TvqrDesignerForm", u"Units", 2);
    Ini.WriteBool(u"Form.TvqrDesignerForm", u"Grid", true);
  }
  TRegistryIniFile Ini(u"\\Software\\Quillerant");
  // The empty name reads the default value that TRegIniFile wrote.
  EXPECT_EQ(Ini.ReadString(u"TForm1Grid1", u"", u""), u"18,1");
  EXPECT_EQ(Ini.ReadInteger(u"Form.TvqrDesignerForm", u"Units", 0), 2);
  EXPECT_TRUE(Ini.ReadBool(u"Form.TvqrDesignerForm", u"Grid", false));
  EXPECT_EQ(Ini.ReadInteger(u"Missing", u"Units", 7), 7);
  TStringList List;
  Ini.ReadSections(&List);
  EXPECT_EQ(List.CommaText(), u"TForm1Grid1,Form.TvqrDesignerForm");
  Ini.ReadSectionValues(u"TForm1Grid1", &List);
  // Items are joined with CRLF, and the default value appears as "=18,1".
  EXPECT_EQ(List.Text(), u"Grid1.Price=0,64,0,1,0,7,0,0,1\r\n=18,1\r\n");
  EXPECT_TRUE(Ini.ValueExists(u"TForm1Grid1", u"Grid1.Price"));
  Ini.DeleteKey(u"TForm1Grid1", u"Grid1.Price");
  EXPECT_FALSE(Ini.ValueExists(u"TForm1Grid1", u"Grid1.Price"));
  Ini.EraseSection(u"TForm1Grid1");
  EXPECT_FALSE(Ini.SectionExists(u"TForm1Grid1"));
  EXPECT_TRUE(Ini.SectionExists(u"Form.TvqrDesignerForm"));
  EXPECT_EQ(Ini.RegIniFile()->CurrentPath(), u"Software\\Quillerant") << "the base key stays open";
}

TEST_F(RegistryTest, HandEditedFileIsReadLeniently) {
  std::filesystem::create_directories(FDir / "vorenta");
  // The file holds a comment line, unquoted plain data and hex data that does not parse.
  std::ofstream(FDir / "vorenta" / "HKEY_CURRENT_USER.ini")
      << "; edited by hand\n[Software\\X]\nPlain=some text\nBadHex=hex:zz\n";
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey(u"Software\\X", false));
  EXPECT_EQ(Reg.ReadString(u"Plain"), u"some text");
  // Hex data that does not parse is returned as its raw text.
  EXPECT_EQ(Reg.ReadString(u"BadHex"), u"hex:zz");
  Reg.WriteInteger(u"N", 1);
  // A write keeps the comment and the existing lines as they were, and adds N at the end of its
  // key's section.
  EXPECT_EQ(RootFile("HKEY_CURRENT_USER.ini"),
            "; edited by hand\n[Software\\X]\nPlain=some text\nBadHex=hex:zz\nN=dword:00000001\n");
}

}  // namespace
