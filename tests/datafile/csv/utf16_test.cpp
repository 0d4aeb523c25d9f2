// "Unicode text" from spreadsheets: a .csv file in UTF-16 with a byte-order mark is read, and a
// rewrite stays UTF-16 and keeps every byte it did not mean to change.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "datafile/sta.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using testing::Contents;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The bytes of a UTF-16 text in the given order, written out by hand.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
  // Each UTF-16 unit becomes two bytes, so ő (0x0151) gives 51 01 in little-endian order and 01 51
  // in big-endian. The byte-order mark is simply the first unit of the text passed in: U+FEFF
  // comes out as FF FE or FE FF, and nothing here adds one.
  std::string bytes;
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

// A file as a spreadsheet exports it, and the same after the series run's column: "EREDMENY"
// with 0.5 and 1.25 in cases 1 and 2.
struct Utf16File {
  // Becomes the end of the test's name as well, so it must be unique and made of letters, digits
  // and underscores.
  const char* name;
  bool bigEndian;
  std::u16string before;
  std::u16string after;
  Contents read;
  // Names the case in test output.
  friend void PrintTo(const Utf16File& c, std::ostream* os) { *os << c.name; }
};

class Utf16Test : public ::testing::TestWithParam<Utf16File> {
 protected:
  // Must stay declared before path_, whose initializer calls File() on it.
  TempFolder folder_;
  std::string path_ = folder_.File("design.csv");
};

TEST_P(Utf16Test, ReadsTheTable) {
  WriteBytes(path_, Utf16Bytes(GetParam().before, GetParam().bigEndian));
  EXPECT_EQ(testing::ReadContents(path_), GetParam().read);
}

TEST_P(Utf16Test, NewColumnAloneChangesAndTheFileStaysUtf16) {
  WriteBytes(path_, Utf16Bytes(GetParam().before, GetParam().bigEndian));
  const StaHandle file = StaOpenFile(path_.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  // The new column goes behind the last one: with two variables, one is added after number 2 and
  // gets number 3.
  const std::int16_t vars = StaGetNVars(file);
  const auto added = static_cast<std::int16_t>(vars + 1);
  StaAddVars(file, vars, 1);
  StaSetVarName(file, added, "EREDMENY");
  StaSetData(file, added, 1, 0.5);
  StaSetData(file, added, 2, 1.25);
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  // Comparing bytes rather than values also pins the byte-order mark, the line ends and the
  // quoting of the old cells.
  EXPECT_EQ(ReadBytes(path_), Utf16Bytes(GetParam().after, GetParam().bigEndian));
}

// The new numbers take each file's own style: 0,5 beside tabs or semicolons, 0.5 in the comma
// file. The second file has no final line end and must not gain one. In the third, the row "3,"
// ends in a blank cell, so 1.25 comes after a second comma, and the emoji is a surrogate pair, two
// units for one character.
INSTANTIATE_TEST_SUITE_P(
    Exports, Utf16Test,
    ::testing::Values(Utf16File{"LittleEndianTabs",
                                false,
                                u"\uFEFFHőfok\tNyomás\r\n1,5\t2\r\n3\t4\r\n",
                                u"\uFEFFHőfok\tNyomás\tEREDMENY\r\n1,5\t2\t0,5\r\n3\t4\t1,25\r\n",
                                {{"Hőfok", "Nyomás"}, {{1.5, 2}, {3, 4}}}},
                      Utf16File{"BigEndianSemicolons",
                                true,
                                u"\uFEFFx1;x2\n-1;1\n1;-1",
                                u"\uFEFFx1;x2;EREDMENY\n-1;1;0,5\n1;-1;1,25",
                                {{"x1", "x2"}, {{-1, 1}, {1, -1}}}},
                      Utf16File{"TextBeyondTheBasicPlane",
                                false,
                                u"\uFEFFx1,Megj\n2.5,\"Ő \U0001F600, jó\"\n3,\n",
                                u"\uFEFFx1,Megj,EREDMENY\n2.5,\"Ő \U0001F600, jó\",0.5\n3,,1.25\n",
                                {{"x1", "Megj"}, {{2.5, testing::kBlank}, {3, testing::kBlank}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Utf16LoggingTest, AppendedRowsAreUtf16) {
  TempFolder folder;
  const std::string path = folder.File("result.csv");
  WriteBytes(path, Utf16Bytes(u"\uFEFFX1;EREDMENY\r\n1,5;2\r\n", false));
  const StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  // Adds case 2, whose two cells the next lines fill.
  StaAddCases(file, 1, 1);
  StaSetData(file, 1, 2, 2.25);
  StaSetData(file, 2, 2, 10);
  // Adding case 3 is what brings the finished case 2 to the disk, as the next check sees while the
  // file is still open. The blank case 3 appears as ";" only after the close.
  ASSERT_EQ(StaAddCases(file, 2, 1), 0) << StaLastError();
  EXPECT_EQ(ReadBytes(path), Utf16Bytes(u"\uFEFFX1;EREDMENY\r\n1,5;2\r\n2,25;10\r\n", false));
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  EXPECT_EQ(ReadBytes(path), Utf16Bytes(u"\uFEFFX1;EREDMENY\r\n1,5;2\r\n2,25;10\r\n;\r\n", false));
}

TEST(Utf16RefusalTest, BrokenUtf16IsNotADataFile) {
  TempFolder folder;
  const std::string path = folder.File("broken.csv");
  using namespace std::string_literals;
  // The units are A, a line feed, 0xD800 with no low half after it, and 1. The literals are split
  // because "\xFE" followed directly by A would read as one longer hex escape; the s suffix keeps
  // the zero bytes.
  const std::string loneSurrogate =
      "\xFF\xFE"
      "A\0\n\0\x00\xD8"
      "1\0"s;
  // Seven bytes: the mark, two whole units and half of a third.
  const std::string oddLength =
      "\xFF\xFE"
      "A\0\n\0"
      "1"s;
  for (const std::string& bytes : {loneSurrogate, oddLength}) {
    WriteBytes(path, bytes);
    const StaHandle file = StaOpenFile(path.c_str());
    EXPECT_EQ(file, 0);
    if (file != 0) StaCloseFile(file);
    EXPECT_EQ(StaLastFailure(), StaFailure::NotDataFile);
    EXPECT_THAT(StaLastError(), HasSubstr("UTF-16"));
  }
}

}  // namespace
}  // namespace meresszim
