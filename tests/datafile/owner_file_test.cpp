// A data file that a spreadsheet has open, shown by the owner file the spreadsheet keeps beside
// it, is treated as locked: it is not opened, replaced or written, and the message names the
// program and its user.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "datafile/sta.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

const std::string kDesignText = "x1;x2\n1;2\n";

// An owner file as the program writes it, and what the message says of it.
struct Owner {
  const char* name;
  std::string fileName;  // beside "design.csv"
  std::string bytes;
  std::string program;
  std::string user;
  // Names the case in test output.
  friend void PrintTo(const Owner& c, std::ostream* os) { *os << c.name; }
};

class OwnerFileTest : public ::testing::TestWithParam<Owner> {
 protected:
  void SetUp() override {
    WriteBytes(path_, kDesignText);
    WriteBytes(folder_.File(GetParam().fileName), GetParam().bytes);
  }

  void ExpectRefusal() const {
    EXPECT_EQ(StaLastFailure(), StaFailure::Locked);
    EXPECT_THAT(StaLastError(), AllOf(HasSubstr(GetParam().program), HasSubstr(GetParam().user),
                                      HasSubstr("zárja be"), HasSubstr(GetParam().fileName)));
  }

  TempFolder folder_;
  std::string path_ = folder_.File("design.csv");
};

TEST_P(OwnerFileTest, FileIsNotOpened) {
  EXPECT_EQ(StaOpenFile(path_.c_str()), 0);
  ExpectRefusal();
}

TEST_P(OwnerFileTest, FileIsNotReplaced) {
  EXPECT_EQ(StaCreateFile(2, 1, path_.c_str()), 0);
  ExpectRefusal();
  const std::string source = folder_.File("source.sta");
  testing::WriteContents(source, {{"A"}, {{1}}});
  const StaHandle file = StaOpenFile(source.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  EXPECT_NE(StaSaveFileAs(file, path_.c_str()), 0);
  ExpectRefusal();
  StaCloseFile(file);
  EXPECT_EQ(ReadBytes(path_), kDesignText);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, OwnerFileTest,
    ::testing::Values(
        Owner{"LibreOffice", ".~lock.design.csv#",
              "Kiss Anna,kissa,gep12,15.12.2026 20:10,file:///home/kissa/.config/libreoffice/4;",
              "LibreOffice", "Kiss Anna"},
        Owner{"LibreOfficeWithoutAFullName", ".~lock.design.csv#",
              ",kissa,gep12,15.12.2026 20:10,file:///home/kissa/.config/libreoffice/4;",
              "LibreOffice", "kissa"},
        Owner{"LibreOfficeEscapedComma", ".~lock.design.csv#",
              "Kiss\\, Anna,kissa,gep12,15.12.2026 20:10,file:///x;", "LibreOffice", "Kiss, Anna"},
        Owner{"Excel", "~$design.csv", "\x09Kiss Anna" + std::string(44, ' '), "Excel",
              "Kiss Anna"},
        Owner{"ExcelWindows1250", "~$design.csv",
              "\x0AKiss \xC1rp\xE1"
              "d" +
                  std::string(43, ' '),
              "Excel", "Kiss Árpád"}),
    [](const auto& info) { return std::string(info.param.name); });

const std::string kLibreOfficeOwner = "Kiss Anna,kissa,gep12,15.12.2026 20:10,file:///x;";

// Our own lock keeps our other openers away; a spreadsheet that opens the file while we hold it
// does not see that lock, so a write finds its owner file first and leaves the file alone.
TEST(OwnerFileWhileHeldTest, WritesWaitUntilTheSpreadsheetClosesTheFile) {
  TempFolder folder;
  const std::string path = folder.File("result.csv");
  WriteBytes(path, "X1;EREDMENY\n1;2\n");
  const StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  const std::string owner = folder.File(".~lock.result.csv#");
  WriteBytes(owner, kLibreOfficeOwner);
  StaAddCases(file, 1, 1);
  StaSetData(file, 1, 2, 3);
  StaSetData(file, 2, 2, 4);
  EXPECT_NE(StaAddCases(file, 2, 1), 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::Locked);
  EXPECT_EQ(ReadBytes(path), "X1;EREDMENY\n1;2\n");
  std::filesystem::remove(owner);
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  EXPECT_EQ(ReadBytes(path), "X1;EREDMENY\n1;2\n3;4\n;\n");
}

TEST(OwnerFileWhileHeldTest, WholeFileIsNotReplaced) {
  TempFolder folder;
  const std::string path = folder.File("design.csv");
  WriteBytes(path, kDesignText);
  const StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  WriteBytes(folder.File("~$design.csv"),
             "\x05"
             "kissa");
  StaAddVars(file, 2, 1);
  StaSetData(file, 3, 1, 0.5);
  EXPECT_NE(StaCloseFile(file), 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::Locked);
  EXPECT_THAT(StaLastError(), HasSubstr("kissa"));
  EXPECT_EQ(ReadBytes(path), kDesignText);
}

// The owner file's name is made of the data file's own name, in the data file's own folder.
TEST(OwnerFilePlaceTest, OnlyTheDataFilesOwnOwnerFileCounts) {
  TempFolder folder;
  std::filesystem::create_directory(folder.File("other"));
  const std::string path = folder.File("design.csv");
  WriteBytes(path, kDesignText);
  for (const char* elsewhere :
       {".~lock.design.csv", ".~lock.other.csv#", "other/.~lock.design.csv#", "~$other.csv",
        "other/~$design.csv", "~$design.cs"}) {
    WriteBytes(folder.File(elsewhere), kLibreOfficeOwner);
  }
  const StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
}

TEST(OwnerFilePlaceTest, BareNameLooksInTheWorkingFolder) {
  TempFolder folder;
  WriteBytes(folder.File("design.csv"), kDesignText);
  WriteBytes(folder.File(".~lock.design.csv#"), kLibreOfficeOwner);
  EXPECT_EQ(testing::RunInChild([&] {
              if (::chdir(folder.path().c_str()) != 0) return 1;
              if (StaOpenFile("design.csv") != 0) return 2;
              return StaLastFailure() == StaFailure::Locked ? 0 : 3;
            }),
            0);
}

// A spreadsheet opened the file through a link or at its target: either owner file counts.
TEST(OwnerFilePlaceTest, LinkAndTargetBothCount) {
  TempFolder folder;
  std::filesystem::create_directory(folder.File("real"));
  const std::string target = folder.File("real/design.csv");
  const std::string link = folder.File("link.csv");
  WriteBytes(target, kDesignText);
  std::filesystem::create_symlink(target, link);
  for (const std::string& owner :
       {folder.File("real/.~lock.design.csv#"), folder.File(".~lock.link.csv#")}) {
    WriteBytes(owner, kLibreOfficeOwner);
    EXPECT_EQ(StaOpenFile(link.c_str()), 0) << owner;
    EXPECT_EQ(StaLastFailure(), StaFailure::Locked);
    std::filesystem::remove(owner);
  }
  const StaHandle file = StaOpenFile(link.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  StaCloseFile(file);
}

}  // namespace
}  // namespace meresszim
