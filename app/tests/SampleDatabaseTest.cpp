// SampleDatabaseTest.cpp - the generated large catalogue for measuring.
#include "app/SampleDatabase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/tests/SampleCopy.h"
#include "platform/classes/Strings.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/sqlite/ADODB.h"

namespace {

namespace fs = std::filesystem;

// Builds a 250-colour catalogue from the sample script in a per-process temporary file, then reads
// it back through the program's own connection and query classes.
TEST(SampleDatabase, GeneratedCatalogueHasFullRecipes) {
  const fs::path File =
      fs::temp_directory_path() / ("vorenta_gen_" + std::to_string(::getpid()) + ".data");
  // Clears a file left under the same name, so the database is built on an empty path.
  fs::remove(File);
  const String Path = Utf8ToString(File.string());
  CreateDatabaseFile(Path, GeneratedCatalogueScript(
                               ReadTextFile(Utf8ToString(VORENTA_SAMPLE_SQL)), 250));
  TADOConnection Connection(nullptr);
  Connection.SetConnectionString(u"Data Source=" + Path);
  Connection.Open();
  // Gives the first column of the first row as text, so counts compare as strings such as "250".
  auto Scalar = [&](const String& Sql) {
    TADOQuery Query(nullptr);
    Query.SetConnection(&Connection);
    Query.SQL()->SetText(Sql);
    Query.Open();
    return Query.Fields()->Fields(0)->AsString();
  };
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DS_COLOR"), u"250");
  // Every colour's recipes add up to 100 % with one base line.
  for (const char16_t* Table : {u"DS_COLOR_REC", u"DS_COLOR_REC_A"})
    EXPECT_EQ(Scalar(String(u"SELECT COUNT(*) FROM (SELECT COLOR_ID FROM ") + Table +
                     u" GROUP BY COLOR_ID HAVING SUM(AM)=100 AND SUM(LKM_TP_ID=1)=1)"),
              u"250");
  EXPECT_EQ(Scalar(u"SELECT NM FROM DS_COLOR WHERE ID=201"), u"К 02-01");
  Connection.Close();
  fs::remove(File);
  EXPECT_THROW(GeneratedCatalogueScript("", 0), EConvertError);
}

// The tests' copies of the sample hold what the script makes, byte for byte, each a fresh file
// whatever was written into an earlier one; a file in the way is not overwritten.
TEST(SampleDatabase, EachCopyForTheTestsIsTheDatabaseTheScriptMakes) {
  const fs::path Dir =
      fs::temp_directory_path() / ("vorenta_copies_" + std::to_string(::getpid()));
  // Clears leftovers so each copy lands on a missing path, since CopySampleDatabase fails where a
  // file is in the way.
  fs::remove_all(Dir);
  auto Bytes = [](const fs::path& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  };
  const String Made = Utf8ToString((Dir / "made.data").string());
  const String First = Utf8ToString((Dir / "first.data").string());
  const String Second = Utf8ToString((Dir / "DATA/second.data").string());
  CreateDatabaseFile(Made, ReadTextFile(Utf8ToString(VORENTA_SAMPLE_SQL)));
  // Unless VORENTA_TEST_SAMPLE_FROM_SCRIPT is set, the process's first copy also builds the
  // template.
  CopySampleDatabase(First);
  {
    TADOConnection Connection(nullptr);
    Connection.SetConnectionString(u"Data Source=" + First);
    Connection.Open();
    // Alters First, so Second matching made.data shows that a copy does not carry an earlier
    // copy's changes.
    Connection.Execute(u"DELETE FROM DS_COLOR; CREATE TABLE T (A)");
  }
  // The connection has closed with its scope by now. Second's DATA folder does not exist yet, and
  // the copy creates it.
  CopySampleDatabase(Second);
  EXPECT_EQ(Bytes(Dir / "DATA/second.data"), Bytes(Dir / "made.data"));
  EXPECT_NE(Bytes(Dir / "first.data"), Bytes(Dir / "made.data"));
  // Copying onto the existing First must throw and leave its altered bytes in place.
  EXPECT_ANY_THROW(CopySampleDatabase(First));
  EXPECT_NE(Bytes(Dir / "first.data"), Bytes(Dir / "made.data")) << "left as it was";
  fs::remove_all(Dir);
}

}  // namespace
