// Files that are not data files of ours, or are damaged, fail to open with a reason; nothing
// crashes, nothing wrong is read, and nothing is allocated beyond what the file's length allows.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <limits>

#include "datafile/sta.h"
#include "datafile/sta/checksum.h"
#include "datafile/sta/format.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

namespace layout = datafile::sta_format;
using testing::Contents;
using ::testing::HasSubstr;
using testing::kBlank;
using testing::TempFolder;

// Opens path expecting a refusal as "not a data file"; returns the reason.
std::string RefusalOf(const std::string& path) {
  // Gives back one of three kinds of text: "opened", "failed otherwise: ..." for a failure of
  // another kind, or the bare message. Callers search the message or compare with "opened", so an
  // unexpected outcome shows up in the test's output.
  const StaHandle file = StaOpenFile(path.c_str());
  if (file != 0) {
    StaCloseFile(file);
    return "opened";
  }
  if (StaLastFailure() != StaFailure::NotDataFile) return "failed otherwise: " + StaLastError();
  return StaLastError();
}

// Overwrites size bytes in place, lowest first: 40000 (0x9C40) in two bytes becomes 40 9C. The
// string does not grow, so offset + size must lie within it.
void PutLittleEndian(std::string& bytes, std::size_t offset, std::uint64_t value, int size) {
  for (int k = 0; k < size; ++k) bytes[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

std::uint32_t CrcOf(std::string_view bytes) {
  return datafile::Crc32({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

// Re-checksums the header and both commit slots, so that a test reaches the checks behind them.
void FixChecksums(std::string& bytes, int vars) {
  // vars is the number of names really in the file, not the count in its header, which a test may
  // have falsified.
  const std::string names = bytes.substr(layout::kNamesOffset, layout::kNameFieldSize * vars);
  // One checksum runs over two separate pieces: the CRC of the header bytes before the checksum
  // field is the starting value for the CRC of the names.
  const std::uint32_t header =
      datafile::Crc32({reinterpret_cast<const unsigned char*>(names.data()), names.size()},
                      CrcOf(std::string_view(bytes).substr(0, layout::kHeaderCrcOffset)));
  PutLittleEndian(bytes, layout::kHeaderCrcOffset, header, 4);
  // A slot's checksum covers the slot's bytes up to the checksum field itself, so it has to be
  // computed after every other change to the slot.
  for (std::size_t slot : layout::kSlotOffsets) {
    PutLittleEndian(bytes, slot + layout::kSlotCrc,
                    CrcOf(std::string_view(bytes).substr(slot, layout::kSlotCrc)), 4);
  }
}

// Both slots get the same value, because a file with one good slot may still open from that one
// and hide the change.
void SetBothSlots(std::string& bytes, std::size_t field, std::uint64_t value, int size) {
  for (std::size_t slot : layout::kSlotOffsets) PutLittleEndian(bytes, slot + field, value, size);
}

class DamagedStaTest : public ::testing::Test {
 protected:
  // The undamaged file is made by the library itself, then kept as bytes, so each test damages a
  // fresh copy of a valid file.
  void SetUp() override {
    testing::WriteContents(path_, original_);
    bytes_ = testing::ReadBytes(path_);
  }

  // Replaces the file with these bytes, tries to open it and returns what RefusalOf says.
  std::string Write(const std::string& bytes) {
    testing::WriteBytes(path_, bytes);
    return RefusalOf(path_);
  }

  TempFolder folder_;
  std::string path_ = folder_.File("data.sta");
  // Three variables and three cases, with a blank, a negative and a large number. The tests below
  // rely on these sizes: they pass 3 to FixChecksums, and a case count of 4 is one too many.
  Contents original_{{"X1", "X2", "EREDMENY"}, {{1, 2, 3}, {4, kBlank, 6}, {-7.5, 8e10, 9}}};
  std::string bytes_;
};

// True for offsets from a slot's first byte up to, but not including, its first byte plus
// kSlotSize.
bool InASlot(std::size_t offset) {
  for (std::size_t slot : layout::kSlotOffsets) {
    if (offset >= slot && offset < slot + layout::kSlotSize) return true;
  }
  return false;
}

TEST_F(DamagedStaTest, EveryFlippedByteIsCaughtOrHarmless) {
  for (std::size_t offset = 0; offset < bytes_.size(); ++offset) {
    // The masks flip the lowest bit, the highest bit and all eight. None is zero, so XOR changes
    // the byte every time.
    for (unsigned char mask : {0x01, 0x80, 0xFF}) {
      std::string damaged = bytes_;
      damaged[offset] = static_cast<char>(damaged[offset] ^ mask);
      const std::string outcome = Write(damaged);
      // Damage in a slot may end either way: a refusal, checked below like the others, or an
      // opening from the intact slot. Outside the slots an opening is a failure.
      if (InASlot(offset) && outcome == "opened") {
        // The other slot records the same state, so the contents must be the original.
        EXPECT_EQ(testing::ReadContents(path_), original_) << "byte " << offset;
        continue;
      }
      EXPECT_NE(outcome, "opened") << "byte " << offset << " mask " << int{mask};
      EXPECT_THAT(outcome, HasSubstr("A fájl nem a program adatfájlja")) << offset;
    }
  }
}

TEST_F(DamagedStaTest, EveryTruncationIsCaught) {
  // Runs from the empty file to one that lacks just its last byte.
  for (std::size_t length = 0; length < bytes_.size(); ++length) {
    EXPECT_NE(Write(bytes_.substr(0, length)), "opened") << "length " << length;
  }
}

TEST_F(DamagedStaTest, CountsBeyondTheFilesLengthAreCaughtBeforeAllocating) {
  // One false statement in the file: tell writes it into the bytes, and reason is a part of the
  // message that must refuse it.
  struct Lie {
    const char* what;
    std::function<void(std::string&)> tell;
    const char* reason;
  };
  // The values sit at the edges of the checks. 0x7FFFFFFF is the largest signed 32-bit count, and
  // 0x80000000 is one more; 32767 is the largest signed 16-bit count, and 40000 lies beyond it.
  // With three cases in the file, a case count of 4 claims a row that is not there, and a stored
  // count of 4 exceeds the case count.
  const std::vector<Lie> lies = {
      {"largest case count",
       [](std::string& b) { SetBothSlots(b, layout::kSlotCases, 0x7FFFFFFF, 4); },
       "rövidebb, mint amennyi esetet"},
      {"case count beyond 32 bits signed",
       [](std::string& b) { SetBothSlots(b, layout::kSlotCases, 0x80000000u, 4); }, "esetek száma"},
      {"one case more", [](std::string& b) { SetBothSlots(b, layout::kSlotCases, 4, 4); },
       "rövidebb, mint amennyi esetet"},
      {"more stored than cases", [](std::string& b) { SetBothSlots(b, layout::kSlotStored, 4, 4); },
       "esetek száma"},
      {"largest variable count",
       [](std::string& b) { PutLittleEndian(b, layout::kVarCountOffset, 32767, 2); },
       "rövidebb, mint a fejléce"},
      {"variable count beyond 16 bits signed",
       [](std::string& b) { PutLittleEndian(b, layout::kVarCountOffset, 40000, 2); },
       "változók száma"},
      {"a later version", [](std::string& b) { PutLittleEndian(b, layout::kVersionOffset, 2, 2); },
       "2. változatát"},
  };
  for (const Lie& lie : lies) {
    std::string damaged = bytes_;
    lie.tell(damaged);
    // Without fresh checksums the file could be refused for a wrong checksum, and the check of the
    // count itself would go untested.
    FixChecksums(damaged, 3);
    EXPECT_THAT(Write(damaged), HasSubstr(lie.reason)) << lie.what;
  }
}

TEST_F(DamagedStaTest, InfinityInACellIsRefused) {
  std::string damaged = bytes_;
  // The cells begin right behind the three name fields.
  const std::size_t cell = layout::kNamesOffset + 3 * layout::kNameFieldSize;
  const std::uint64_t before = 0x3FF0'0000'0000'0000;  // 1.0, the first cell
  const std::uint64_t infinity = 0x7FF0'0000'0000'0000;
  PutLittleEndian(damaged, cell, infinity, 8);
  // Keep the sum true, so that only the value itself can give it away.
  std::uint64_t sum = 0;
  // The sum is taken from the first slot; both slots record the same state, so it serves for both.
  std::memcpy(&sum, damaged.data() + layout::kSlotOffsets[0] + layout::kSlotSum, 8);
  // The sum adds up the cells' bit patterns as 64-bit integers, so replacing one cell means taking
  // the old pattern out and putting the new one in. Here it grows by 0x4000000000000000; unsigned
  // arithmetic wraps, so an overflow does no harm.
  SetBothSlots(damaged, layout::kSlotSum, sum - before + infinity, 8);
  // Comes last, since the slot checksums cover the sum just changed.
  FixChecksums(damaged, 3);
  EXPECT_THAT(Write(damaged), HasSubstr("végtelen"));
}

TEST(ForeignFileTest, FilesOfOtherKindsAreRefused) {
  TempFolder folder;
  // The length of 16 is given because the picture's bytes contain zeros, at which a plain literal
  // would end. The same bytes appear under both endings, so each format's reader must refuse them.
  // "magic-only.sta" holds eight bytes and no header behind them.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"empty.sta", ""},
      {"text.sta", "X1,X2\n1,2\n"},
      {"picture.sta", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"magic-only.sta", "MERESSZ\x1a"},
      {"zeros.sta", std::string(4096, '\0')},
      {"binary.csv", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"empty.csv", ""},
  };
  for (const auto& [name, bytes] : files) {
    testing::WriteBytes(folder.File(name), bytes);
    EXPECT_THAT(RefusalOf(folder.File(name)), HasSubstr("A fájl nem a program adatfájlja")) << name;
  }
}

// A file beyond what one open file may hold is called too large, not damaged; it is refused from
// its length, before anything is read (the file here is sparse).
TEST(ForeignFileTest, AFileTooLargeToHoldIsCalledSo) {
  TempFolder folder;
  const std::string path = folder.File("huge.csv");
  testing::WriteBytes(path, "A,B\n");
  // The length becomes 2147483649 bytes, one more than 2 GiB. The shift is done in off_t, as it
  // would overflow an int.
  ASSERT_EQ(::truncate(path.c_str(), (off_t{1} << 31) + 1), 0);
  EXPECT_EQ(StaOpenFile(path.c_str()), 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::TooLarge);
  EXPECT_THAT(StaLastError(), HasSubstr("túl nagy"));
  EXPECT_THAT(StaLastError(), ::testing::Not(HasSubstr("megsérült")));
}

TEST(ForeignFileTest, FolderIsRefused) {
  TempFolder folder;
  EXPECT_EQ(StaOpenFile(folder.path().c_str()), 0);
  // Only the presence of a failure is asked for; its kind is left open.
  EXPECT_NE(StaLastFailure(), StaFailure::None);
}

struct CsvCase {
  const char* name;
  // A std::string rather than a plain literal, so that a text may hold a zero byte.
  std::string text;
  const char* reason;
  // Names the case in test output.
  friend void PrintTo(const CsvCase& c, std::ostream* os) { *os << c.name; }
};

class BadCsvTest : public ::testing::TestWithParam<CsvCase> {};

TEST_P(BadCsvTest, IsRefusedNamingTheLine) {
  TempFolder folder;
  const std::string path = folder.File("data.csv");
  testing::WriteBytes(path, GetParam().text);
  // If the file opens after all, RefusalOf returns "opened", which holds none of the reasons, so
  // the test fails then too.
  EXPECT_THAT(RefusalOf(path), HasSubstr(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadCsvTest,
    ::testing::Values(
        CsvCase{"RowTooShort", "A,B\n1,2\n3\n", "3. sorában 1 érték áll 2 helyett"},
        CsvCase{"RowTooLong", "A,B\n1,2,3\n", "2. sorában 3 érték áll 2 helyett"},
        CsvCase{"EmptyLineAmongTwoVariables", "A,B\n1,2\n\n3,4\n", "3. sorában 1 érték"},
        CsvCase{"DecimalCommaUnquotedInCommaFile", "A,B\n1,5,2\n", "3 érték áll 2 helyett"},
        CsvCase{"TwoSeparatorsTwoTables", "A;B,C\n1;2,3\n", "„,” és „;” is elválaszthatja"},
        CsvCase{"TabOrCommaTwoTables", "A\tB,C\n1\t2,3\n", "„,” és tabulátor is"},
        CsvCase{"NeitherUtf8NorWindows1250", "A\n\x81\n", "sem UTF-8, sem Windows-1250"},
        CsvCase{"NulBytes", std::string("A\n1\0\n", 5), "nem szöveges"},
        CsvCase{"UnclosedQuote", "\"A,B\n1\n", "nincs lezárva az idézőjel"},
        CsvCase{"TextAfterQuote", "\"A\"x,B\n1,2\n", "1. sorában hibás az idézőjelezés"},
        // One column whose quotes would split it into two once a line end follows them.
        CsvCase{"OneColumnWithAStrayQuote", "\b\r,\"a,b\"\"c\"\r\r",
                "2. sorában hibás az idézőjelezés"},
        CsvCase{"OneColumnRowWithAStrayQuote", "A\n1\nx\"y\n", "3. sorában hibás az idézőjelezés"},
        CsvCase{"ABlankRowOfTheWrongLengthBetweenCases", "A;B\n1;2\n;;\n3;4\n",
                "3. sorában 3 érték áll 2 helyett"},
        CsvCase{"OnlyAByteOrderMark", "\xEF\xBB\xBF", "üres"}),
    [](const auto& info) { return std::string(info.param.name); });

struct GoodCsv {
  const char* name;
  std::string text;
  Contents contents;
  // Names the case in test output.
  friend void PrintTo(const GoodCsv& c, std::ostream* os) { *os << c.name; }
};

class GoodCsvTest : public ::testing::TestWithParam<GoodCsv> {};

TEST_P(GoodCsvTest, ReadsAsExpected) {
  TempFolder folder;
  const std::string path = folder.File("data.csv");
  testing::WriteBytes(path, GetParam().text);
  // ReadContents goes through the public calls, so names arrive as a caller gets them, already cut
  // to length.
  const Contents read = testing::ReadContents(path);
  EXPECT_EQ(read, GetParam().contents) << testing::Describe(read);
}

// Names are cut to at most nine bytes of UTF-8, never inside a character: "Hőmérs" takes eight,
// and the next é would need two more. Cells that are not wholly a number read as blank, as do
// 1e999, which no double can hold, and 1.234,5 with its grouped digits. Blank rows behind the last
// case are dropped whatever their length, while one between cases counts. In a file of one
// variable, an empty line between cases is a blank case.
INSTANTIATE_TEST_SUITE_P(
    Table, GoodCsvTest,
    ::testing::Values(
        GoodCsv{"CommaAndDot", "X1,X2\n1.5,-2e3\n", {{"X1", "X2"}, {{1.5, -2000}}}},
        GoodCsv{"SemicolonAndDecimalComma",
                "X1;X2\n1,5;2\n3.25;-0,125\n",
                {{"X1", "X2"}, {{1.5, 2}, {3.25, -0.125}}}},
        GoodCsv{"BlankCells",
                "A,B,C\n,2,\n , ,3\n",
                {{"A", "B", "C"}, {{kBlank, 2, kBlank}, {kBlank, kBlank, 3}}}},
        GoodCsv{
            "WindowsLineEndsNoFinalLineEnd", "A,B\r\n1,2\r\n3,4", {{"A", "B"}, {{1, 2}, {3, 4}}}},
        GoodCsv{"ByteOrderMark", "\xEF\xBB\xBFX1\n7\n", {{"X1"}, {{7}}}},
        GoodCsv{"QuotedNamesAndCells",
                "\"A,1\",\"B \"\"q\"\"\",C\n\"1.5\",2,\"\"\n",
                {{"A,1", "B \"q\"", "C"}, {{1.5, 2, kBlank}}}},
        GoodCsv{"QuotedNameAcrossLines", "\"A\nB\",C\n1,2\n", {{"A\nB", "C"}, {{1, 2}}}},
        GoodCsv{"OneVariableWithDecimalComma", "Y\n4,5\n\n7\n", {{"Y"}, {{4.5}, {kBlank}, {7}}}},
        GoodCsv{"RowsWithoutAValueBehindTheLastCaseAreNoCases",
                "A;B;C\n1;2;3\n;;\n\"\";\" \";\n;;;;;\n\n;",
                {{"A", "B", "C"}, {{1, 2, 3}}}},
        GoodCsv{"ABlankRowBetweenCasesIsACase",
                "A;B\r1;2\r;\r3;4\r;\r",
                {{"A", "B"}, {{1, 2}, {kBlank, kBlank}, {3, 4}}}},
        GoodCsv{"LongNamesGivenCutBetweenCharacters",
                "ABCDEFGHIJKL,Hőmérséklet\n1,2\n",
                {{"ABCDEFGHI", "Hőmérs"}, {{1, 2}}}},
        GoodCsv{"TextCellsReadAsBlank",
                "A,B,C,D,E,F,G,H\n1,abc,1.5kg,inf,nan,1e999,0x10,-+0\n",
                {{"A", "B", "C", "D", "E", "F", "G", "H"},
                 {{1, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank}}}},
        GoodCsv{"GroupedDigitsAreText", "A;B\n1.234,5;2\n", {{"A", "B"}, {{kBlank, 2}}}},
        GoodCsv{"TabAndDecimalComma", "A\tB\r\n1,5\t-2\r\n", {{"A", "B"}, {{1.5, -2}}}},
        GoodCsv{"TabAndDot", "A\tB\n1.5\t\n", {{"A", "B"}, {{1.5, kBlank}}}},
        GoodCsv{"SemicolonAndDot", "A;B\n1.5;2\n", {{"A", "B"}, {{1.5, 2}}}},
        GoodCsv{"CommaInsideQuotesOfASemicolonFile",
                "A;\"B,C\"\n1,5;\"x, y\"\n",
                {{"A", "B,C"}, {{1.5, kBlank}}}},
        GoodCsv{"Windows1250Names",
                "H\xF5"
                "fok;Nyom\xE1s\r\n1;2\r\n",
                {{"Hőfok", "Nyomás"}, {{1, 2}}}},
        GoodCsv{"Utf8WithByteOrderMark",
                "\xEF\xBB\xBFH\xC5\x91"
                "fok;X\n1;2\n",
                {{"Hőfok", "X"}, {{1, 2}}}},
        GoodCsv{"HeaderOnly", "A,B\n", {{"A", "B"}, {}}},
        GoodCsv{"NoVariables", "\n\n\n", {{}, {}}},
        GoodCsv{"OneEmptyName", "\"\"\n1\n", {{""}, {{1}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace meresszim
