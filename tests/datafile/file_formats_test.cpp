// The table of formats against the library: a path's extension in any case chooses the row's
// format, and the name limits the table gives are the ones each format keeps to.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "datafile/file_formats.h"
#include "datafile/sta.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using testing::TempFolder;

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

struct PathCase {
  const char* path;
  const char* extension;
};

TEST(FileFormats, APathsExtensionInAnyCaseChoosesItsFormatAnyOtherIsSta) {
  for (const PathCase& c :
       {PathCase{"a.csv", ".csv"}, PathCase{"a.CSV", ".csv"}, PathCase{"mappa/a.Xlsx", ".xlsx"},
        PathCase{"a.SAV", ".sav"}, PathCase{"a.dTa", ".dta"}, PathCase{"a.sta", ".sta"},
        PathCase{"a.TXT", ".txt"}, PathCase{"a.ods", ".sta"}, PathCase{"a.csv.bak", ".sta"},
        PathCase{"csv", ".sta"}, PathCase{"", ".sta"}}) {
    EXPECT_EQ(StaFileFormatFor(c.path).extension, c.extension) << c.path;
  }
  EXPECT_EQ(StaExtensionList(), ".sta, .csv, .txt, .xlsx, .sav vagy .dta");
  EXPECT_EQ(StaNewFileExtensionList(), ".sta, .csv, .xlsx, .sav vagy .dta");
}

// A .sta file under another program's extension would only pass for that program's file.
TEST(FileFormats, NoNewFileIsMadeUnderAForeignOrAReadOnlyExtension) {
  TempFolder folder;
  const std::string source = folder.File("forras.csv");
  testing::WriteBytes(source, "X1;X2\n1;2\n");
  const StaHandle file = StaOpenFile(source.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  for (const char* name : {"a.ods", "a.XLS", "a.json", "a.txt", "a.tsv"}) {
    const std::string path = folder.File(name);
    EXPECT_NE(StaSaveFileAs(file, path.c_str()), 0) << name;
    EXPECT_EQ(StaLastFailure(), StaFailure::BadArgument) << name;
    EXPECT_THAT(StaLastError(), ::testing::HasSubstr(StaNewFileExtensionList())) << name;
    EXPECT_EQ(StaCreateFile(2, 1, path.c_str()), 0) << name;
    EXPECT_FALSE(std::filesystem::exists(path)) << name;
  }
  for (const char* name : {"a.sta", "a", "a.adat", "a.csv.bak", "a.xlsx"}) {
    EXPECT_EQ(StaSaveFileAs(file, folder.File(name).c_str()), 0) << name << StaLastError();
  }
  StaCloseFile(file);
}

// A file made under the upper-case extension is a file of that format: it opens under the
// lower-case one.
TEST(FileFormats, AFileMadeUnderAnUpperCaseExtensionIsOfThatFormat) {
  TempFolder folder;
  for (const std::string& extension : testing::EveryExtension()) {
    const std::string upper = folder.File("adat" + UpperCase(extension));
    const std::string lower = folder.File("adat" + extension);
    testing::WriteContents(upper, {{"X1"}, {{1.5}}});
    ASSERT_EQ(std::rename(upper.c_str(), lower.c_str()), 0);
    EXPECT_EQ(testing::ReadContents(lower), (testing::Contents{{"X1"}, {{1.5}}})) << extension;
  }
}

// A name of `length` units; accented where the unit is not the byte, so that counting bytes
// instead would be caught.
std::string NameOf(std::size_t length, StaNameLimit::Unit unit) {
  if (unit == StaNameLimit::Unit::Bytes) return std::string(length, 'x');
  std::string name = "x";
  for (std::size_t i = 1; i < length; ++i) name += "ő";
  return name;
}

// Saves a .csv file whose one variable is named `name` in the format of `extension`.
StaStatus SaveNamed(const TempFolder& folder, const std::string& name, std::string_view extension) {
  const std::string source = folder.File("forras.csv");
  testing::WriteBytes(source, name + "\n1\n");
  const StaHandle file = StaOpenFile(source.c_str());
  EXPECT_NE(file, 0) << StaLastError();
  const StaStatus status = StaSaveFileAs(file, folder.File("cel" + std::string(extension)).c_str());
  StaCloseFile(file);
  return status;
}

TEST(FileFormats, EachFormatHoldsNamesUpToItsLimitAndRefusesLonger) {
  TempFolder folder;
  for (const StaFileFormat& format : StaFileFormats()) {
    if (!format.names) continue;
    const auto [length, unit] = *format.names;
    EXPECT_EQ(SaveNamed(folder, NameOf(length, unit), format.extension), 0)
        << format.extension << ": " << StaLastError();
    EXPECT_NE(SaveNamed(folder, NameOf(length + 1, unit), format.extension), 0) << format.extension;
    EXPECT_EQ(StaLastFailure(), StaFailure::BadArgument) << format.extension;
  }
}

}  // namespace
}  // namespace meresszim
