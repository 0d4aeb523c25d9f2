// .sav and .dta files as statistics packages write them: read with their text and missing values,
// rewritten keeping what the program does not show, and names the format cannot hold refused.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "datafile/file_formats.h"
#include "datafile/sta.h"
#include "datafile/stats/file.h"
#include "datafile/stats/sav_marks.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using ::testing::HasSubstr;
using testing::kBlank;
using testing::TempFolder;

const std::string kFixtures = MERESSZIM_FIXTURES_DIR "/stats/";

// The file as the library reads it, with what its Source keeps.
datafile::Loaded Load(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0) << path;
  const off_t length = ::lseek(fd, 0, SEEK_END);
  auto loaded = datafile::FormatFor(path).Load(fd, static_cast<std::uint64_t>(length));
  ::close(fd);
  if (!loaded.ok()) ADD_FAILURE() << loaded.failure().message;
  return std::move(loaded.value());
}

const datafile::StatsSource& SourceOf(const datafile::Loaded& loaded) {
  return *loaded.origin.Own<datafile::StatsSource>();
}

// The series run: EREDMENY behind the other variables, one result per case.
void AddResults(const std::string& path) {
  const StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  const std::int16_t vars = StaGetNVars(file);
  StaAddVars(file, vars, 1);
  StaSetVarName(file, vars + 1, "EREDMENY");
  for (std::int32_t k = 1; k <= StaGetNCases(file); ++k) StaSetData(file, vars + 1, k, k + 0.5);
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
}

bool SameValue(const datafile::StatsValue& a, const datafile::StatsValue& b) {
  return a.isText == b.isText && a.text == b.text && a.tag == b.tag &&
         (a.number == b.number || (std::isnan(a.number) && std::isnan(b.number)));
}

void ExpectSameVariable(const datafile::StatsVariable& a, const datafile::StatsVariable& b) {
  EXPECT_EQ(a.isText, b.isText);
  EXPECT_EQ(a.label, b.label);
  EXPECT_EQ(a.format, b.format);
  EXPECT_EQ(a.labelSet.empty(), b.labelSet.empty());
  EXPECT_EQ(a.measure, b.measure);
  ASSERT_EQ(a.missing.size(), b.missing.size());
  for (std::size_t k = 0; k < a.missing.size(); ++k) {
    EXPECT_TRUE(SameValue(a.missing[k].first, b.missing[k].first));
    EXPECT_TRUE(SameValue(a.missing[k].second, b.missing[k].second));
  }
}

// The labels of the value labels a variable uses, by their value's text or number.
std::map<std::string, std::string> ValueLabels(const datafile::StatsSource& source,
                                               const datafile::StatsVariable& variable) {
  std::map<std::string, std::string> labels;
  for (const auto& set : source.labelSets) {
    if (set.name != variable.labelSet) continue;
    for (const auto& entry : set.labels) {
      labels[entry.value.isText ? entry.value.text : std::to_string(entry.value.number)] =
          entry.label;
    }
  }
  return labels;
}

class StatsFixtureTest : public ::testing::TestWithParam<const char*> {
 protected:
  std::string Name() const { return std::string("design") + GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(ToolFiles, StatsFixtureTest, ::testing::Values(".sav", ".dta"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST_P(StatsFixtureTest, ReadsNumbersTextAndMissingValuesAsBlanks) {
  TempFolder folder;
  const std::string path = folder.CopyOf(kFixtures + Name());
  const testing::Contents contents = testing::ReadContents(path);
  EXPECT_EQ(contents.names, (std::vector<std::string>{"Futas", "Minta", "X1", "X2", "X3",
                                                      "Ismetles", "Megjegyze"}));
  EXPECT_EQ(contents, (testing::Contents{contents.names,
                                         {{1, kBlank, 13, 250, 42, 1, kBlank},
                                          {2, kBlank, 240, 490, 0, kBlank, kBlank},
                                          {3, kBlank, 120, 350, 50, 2, kBlank}}}))
      << testing::Describe(contents);
  const StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  EXPECT_EQ(StaGetText(file, 2, 2), "++-");
  EXPECT_EQ(StaGetText(file, 7, 1), "első próba");
  EXPECT_EQ(StaGetText(file, 7, 2), std::nullopt) << "an empty string is a blank cell";
  EXPECT_EQ(StaGetText(file, 6, 2), std::nullopt);
  StaCloseFile(file);

  const datafile::Loaded loaded = Load(path);
  const datafile::StatsSource& source = SourceOf(loaded);
  EXPECT_EQ(source.variables[0].label, "Futás sorszáma");
  EXPECT_EQ(source.variables[2].label, "Hőmérséklet (°C)");
  const auto labels = ValueLabels(source, source.variables[4]);
  EXPECT_EQ(labels.size(), 2u);
  EXPECT_THAT(labels, ::testing::Contains(::testing::Pair(::testing::_, "közép")));
}

TEST_P(StatsFixtureTest, ARewriteKeepsWhatTheProgramDoesNotShow) {
  TempFolder folder;
  const std::string path = folder.CopyOf(kFixtures + Name());
  const datafile::Loaded before = Load(path);
  AddResults(path);
  const datafile::Loaded after = Load(path);
  const datafile::StatsSource& was = SourceOf(before);
  const datafile::StatsSource& is = SourceOf(after);
  EXPECT_EQ(is.info.version, was.info.version);
  EXPECT_EQ(is.info.compression, was.info.compression);
  ASSERT_EQ(is.variables.size(), was.variables.size() + 1);
  for (std::size_t k = 0; k < was.variables.size(); ++k) {
    SCOPED_TRACE(before.table.Name(static_cast<std::int32_t>(k) + 1));
    ExpectSameVariable(is.variables[k], was.variables[k]);
    EXPECT_EQ(ValueLabels(is, is.variables[k]), ValueLabels(was, was.variables[k]));
  }
  EXPECT_EQ(is.textCells.size(), was.textCells.size());
  EXPECT_EQ(is.texts, was.texts);
  ASSERT_EQ(is.missingCells.size(), was.missingCells.size());
  for (std::size_t k = 0; k < was.missingCells.size(); ++k) {
    EXPECT_TRUE(SameValue(is.missingCells[k].code, was.missingCells[k].code))
        << "the code of a missing cell";
  }
  const datafile::StatsVariable& result = is.variables.back();
  EXPECT_FALSE(result.isText);
  EXPECT_TRUE(result.label.empty());
  EXPECT_TRUE(result.missing.empty());
  const testing::Contents contents = testing::ReadContents(path);
  EXPECT_EQ(contents.names.back(), "EREDMENY");
  EXPECT_EQ(contents.cases[2].back(), 3.5);
}

TEST(StatsSavFixture, DeclaredMissingValueIsKeptInItsCell) {
  TempFolder folder;
  const std::string path = folder.CopyOf(kFixtures + "design.sav");
  AddResults(path);
  const datafile::Loaded loaded = Load(path);
  const datafile::StatsSource& source = SourceOf(loaded);
  ASSERT_EQ(source.missingCells.size(), 1u);
  EXPECT_EQ(source.missingCells[0].place.row, 1);
  EXPECT_EQ(source.missingCells[0].code.number, 99);
  ASSERT_EQ(source.variables[5].missing.size(), 1u);
  EXPECT_EQ(source.variables[5].missing[0].first.number, 99);
  ASSERT_EQ(source.variables[1].missing.size(), 1u);
  EXPECT_EQ(source.variables[1].missing[0].first.text, "???");
}

// The cells' texts of a data file, by variable and case.
std::vector<std::optional<std::string>> TextsOf(const std::string& path) {
  std::vector<std::optional<std::string>> texts;
  const StaHandle file = StaOpenFile(path.c_str());
  EXPECT_NE(file, 0) << StaLastError();
  for (std::int16_t var = 1; var <= StaGetNVars(file); ++var) {
    for (std::int32_t k = 1; k <= StaGetNCases(file); ++k)
      texts.push_back(StaGetText(file, var, k));
  }
  StaCloseFile(file);
  return texts;
}

// Files whose text is in Windows-1250, in the layouts that hold a single-byte code page: old .dta
// formats, as pandas and R's foreign write them, and a .sav of a Hungarian Windows.
class SingleByteTextTest : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(OldFiles, SingleByteTextTest,
                         ::testing::Values("old114.dta", "old117.dta", "cp1250.sav"),
                         [](const auto& info) {
                           std::string name = info.param;
                           name[name.find('.')] = '_';
                           return name;
                         });

// The texts of the fixtures, in the file's bytes: a text cell, a variable label, the file label
// and a value label.
const std::vector<std::string> kWindows1250Texts = {"k\xFCls\xF5 pont", "H\xF5m\xE9rs\xE9klet",
                                                    "M\xE9r\xE9s napl\xF3", "m\xE1sodik"};

// The code page that a .sav file's machine information record declares.

// The machine information record of a little-endian .sav file, as the writers make it.
const std::string kSavIntegerInfo("\x07\0\0\0\x03\0\0\0\x04\0\0\0\x08\0\0\0", 16);
constexpr std::size_t kCodePageInRecord = 16 + 28;

// The code page that a .sav file's machine information record declares.
std::int32_t DeclaredCodePage(const std::string& bytes) {
  const std::size_t at = bytes.find(kSavIntegerInfo);
  if (at == std::string::npos || at + kCodePageInRecord + 4 > bytes.size()) return 0;
  std::int32_t codePage = 0;
  std::memcpy(&codePage, bytes.data() + at + kCodePageInRecord, sizeof codePage);
  return codePage;
}

TEST_P(SingleByteTextTest, TextThatIsNotUtf8ReadsAsWindows1250) {
  TempFolder folder;
  const StaHandle file = StaOpenFile(folder.CopyOf(kFixtures + GetParam()).c_str());
  ASSERT_NE(file, 0) << StaLastError();
  EXPECT_EQ(StaGetText(file, 2, 1), "külső pont");
  EXPECT_EQ(StaGetText(file, 2, 2), "belső");
  EXPECT_EQ(StaGetFullVarName(file, 3), "X1");
  StaCloseFile(file);
}

TEST_P(SingleByteTextTest, ARewriteKeepsTheBytesOfEveryTextAndTheFormat) {
  TempFolder folder;
  const std::string path = folder.CopyOf(kFixtures + GetParam());
  const long version = SourceOf(Load(path)).info.version;
  AddResults(path);
  const std::string bytes = testing::ReadBytes(path);
  for (const std::string& text : kWindows1250Texts) {
    EXPECT_NE(bytes.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(bytes.find("külső"), std::string::npos) << "written as UTF-8";
  EXPECT_EQ(SourceOf(Load(path)).info.version, version);
  if (std::string(GetParam()).ends_with(".sav")) {
    EXPECT_EQ(DeclaredCodePage(bytes), 1250);
  }
  const StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  EXPECT_EQ(StaGetText(file, 2, 1), "külső pont");
  EXPECT_EQ(StaGetFullVarName(file, 4), "EREDMENY");
  StaCloseFile(file);
}

struct DeclaredCodePageCase {
  const char* label;
  std::int32_t declared;   // 0: the file declares none
  const char* text;        // the fixture's "k\xFCls\xF5 pont" read in it
  std::int32_t rewritten;  // the code page that a rewrite declares
  friend void PrintTo(const DeclaredCodePageCase& c, std::ostream* os) { *os << c.label; }
};

// The fixture with its code page changed, or with its machine information record turned into
// one of a kind the readers pass over.
std::string WithCodePage(const std::string& path, std::int32_t declared) {
  std::string bytes = testing::ReadBytes(path);
  const std::size_t at = bytes.find(kSavIntegerInfo);
  EXPECT_NE(at, std::string::npos);
  if (declared == 0) {
    bytes[at + 4] = 99;
  } else {
    std::memcpy(bytes.data() + at + kCodePageInRecord, &declared, sizeof declared);
  }
  testing::WriteBytes(path, bytes);
  return bytes;
}

class DeclaredCodePageTest : public ::testing::TestWithParam<DeclaredCodePageCase> {};

// A .sav file's text is in the code page it declares, and a rewrite keeps the bytes and the
// code page; only a file that declares none is taken as Windows-1250 when it is not UTF-8.
TEST_P(DeclaredCodePageTest, TextIsReadInItAndARewriteKeepsIt) {
  TempFolder folder;
  const std::string path = folder.CopyOf(kFixtures + "cp1250.sav");
  WithCodePage(path, GetParam().declared);
  EXPECT_EQ(TextsOf(path)[2], GetParam().text);
  AddResults(path);
  const std::string bytes = testing::ReadBytes(path);
  EXPECT_NE(bytes.find("k\xFCls\xF5 pont"), std::string::npos) << "the text's bytes";
  EXPECT_EQ(DeclaredCodePage(bytes), GetParam().rewritten);
  EXPECT_EQ(TextsOf(path)[2], GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeclaredCodePageTest,
    ::testing::Values(DeclaredCodePageCase{"Windows1250", 1250, "külső pont", 1250},
                      DeclaredCodePageCase{"Windows1252", 1252, "külsõ pont", 1252},
                      DeclaredCodePageCase{"Latin2", 28592, "külső pont", 28592},
                      // holds a letter back for an accent that may follow
                      DeclaredCodePageCase{"Windows1258", 1258, "külsơ pont", 1258},
                      DeclaredCodePageCase{"None", 0, "külső pont", 1250}),
    [](const auto& info) { return std::string(info.param.label); });

// A dictionary of one machine information record that declares code page 1252, in the byte order
// of a little- or big-endian machine, as the header's layout code says.
std::string IntegerInfoDictionary(bool bigEndian) {
  std::string bytes;
  const auto add = [&](std::int32_t value) {
    for (int k = 0; k < 4; ++k) {
      bytes.push_back(static_cast<char>((value >> (8 * (bigEndian ? 3 - k : k))) & 0xFF));
    }
  };
  bytes = "$FL2" + std::string(60, ' ');
  add(2);  // the layout code
  bytes.resize(176, '\0');
  for (std::int32_t value : {7, 3, 4, 8, 20, 0, 0, -1, 1, 1, 2, 1252, 999, 0}) add(value);
  return bytes;
}

TEST(StatsDeclaredCodePage, IsFoundInEitherByteOrder) {
  for (const bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    std::string bytes = IntegerInfoDictionary(bigEndian);
    EXPECT_EQ(datafile::SavCodePage(bytes), 1252);
    ASSERT_TRUE(datafile::MarkSavCodePage(bytes, 1250));
    EXPECT_EQ(datafile::SavCodePage(bytes), 1250);
    EXPECT_EQ(datafile::SavCodePage(bytes.substr(0, bytes.size() - 20)), std::nullopt);
    EXPECT_EQ(datafile::SavCodePage(bytes.substr(0, 100)), std::nullopt) << "no whole header";
  }
}

// "São" in Windows-1252 is not "Săo", as the same byte reads in Windows-1250; a new name goes
// into the file in its code page, or is refused naming it.
TEST(StatsDeclaredCodePage, ANewNameIsWrittenInTheFilesCodePageOrRefused) {
  TempFolder folder;
  const std::string path = folder.CopyOf(kFixtures + "cp1250.sav");
  WithCodePage(path, 1252);
  StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  StaSetVarName(file, 3, "São");
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  EXPECT_NE(testing::ReadBytes(path).find("S\xE3o"), std::string::npos);
  EXPECT_EQ(Load(path).table.Name(3), "São");

  const std::string before = testing::ReadBytes(path);
  file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  StaSetVarName(file, 3, "Hőfok");  // Windows-1252 has no ő
  EXPECT_NE(StaCloseFile(file), 0);
  EXPECT_THAT(StaLastError(), HasSubstr("Windows-1252"));
  EXPECT_EQ(testing::ReadBytes(path), before);
}

TEST(StatsSingleByteSav, ANewNameIsWrittenInWindows1250OrRefused) {
  TempFolder folder;
  const std::string path = folder.CopyOf(kFixtures + "cp1250.sav");
  StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  StaSetVarName(file, 3, "Hőfok");
  ASSERT_EQ(StaCloseFile(file), 0) << StaLastError();
  EXPECT_NE(testing::ReadBytes(path).find("H\xF5"
                                          "fok"),
            std::string::npos);
  EXPECT_EQ(DeclaredCodePage(testing::ReadBytes(path)), 1250);

  const std::string before = testing::ReadBytes(path);
  file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  StaSetVarName(file, 3, "X\xE6\x97\xA5");  // a CJK character, which Windows-1250 lacks
  EXPECT_NE(StaCloseFile(file), 0);
  EXPECT_THAT(StaLastError(), HasSubstr("Windows-1250"));
  EXPECT_EQ(testing::ReadBytes(path), before);
}

// A .sav whose names are Windows-1250 bytes that no name should hold (0xFF among them), kept
// among the fuzz seeds: its rewrite once gave a file that would not read again. A rewrite now
// either reads back or is refused, leaving the file as it was.
TEST(StatsSingleByteSav, ARewriteThatWouldNotReadAgainIsRefused) {
  TempFolder folder;
  const std::string seed = testing::ReadBytes(MERESSZIM_FIXTURES_DIR
                                              "/../../fuzz/corpus/stats_reader/bad-utf8-name.sav");
  const std::string path = folder.File("names.sav");
  testing::WriteBytes(path, seed.substr(1));  // the seed's first byte chooses the format
  const std::string before = testing::ReadBytes(path);
  StaHandle file = StaOpenFile(path.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  const std::int16_t vars = StaGetNVars(file);
  StaAddVars(file, vars, 1);
  StaSetVarName(file, vars + 1, "EREDMENY");
  if (StaCloseFile(file) != 0) {
    EXPECT_THAT(StaLastError(), HasSubstr("újra olvasható"));
    EXPECT_EQ(testing::ReadBytes(path), before);
    return;
  }
  file = StaOpenFile(path.c_str());
  EXPECT_NE(file, 0) << StaLastError();
  StaCloseFile(file);
}

// The file names value labels it does not hold, in bytes that are not UTF-8, and has UTF-8
// texts: a rewrite cannot write those labels back, so they must not make the texts read as
// Windows-1250 once and as UTF-8 after the rewrite.
TEST(StatsTextEncoding, ARewriteReadsAsTheFileDid) {
  TempFolder folder;
  const std::string seed = testing::ReadBytes(
      MERESSZIM_FIXTURES_DIR "/../../fuzz/corpus/stats_reader/dangling-label-set.dta");
  const std::string path = folder.File("design.dta");
  testing::WriteBytes(path, seed.substr(1));  // the seed's first byte chooses the format
  const auto before = TextsOf(path);
  EXPECT_THAT(before, ::testing::Contains(std::optional<std::string>("első próba")));
  AddResults(path);
  auto after = TextsOf(path);
  after.resize(before.size());  // without EREDMENY
  EXPECT_EQ(after, before);
}

// Where a .sav file's header holds its case count, and the product that wrote it.
constexpr std::size_t kSavCaseCountAt = 80;
constexpr std::size_t kSavProductAt = 4;
constexpr std::size_t kSavProductSize = 60;

std::int32_t SavCaseCount(const std::string& bytes) {
  std::int32_t count = 0;
  std::memcpy(&count, bytes.data() + kSavCaseCountAt, sizeof count);
  return count;
}

class UnknownCaseCountTest : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(CompressedAndNot, UnknownCaseCountTest,
                         ::testing::Values("design.sav", "cp1250.sav"), [](const auto& info) {
                           return std::string(info.param).substr(0, std::strlen(info.param) - 4);
                         });

// A .sav written where its output could not be rewound says -1 cases: they are read to the end
// of the data, and a rewrite writes every one of them with their count.
TEST_P(UnknownCaseCountTest, CasesAreReadToTheEndOfTheData) {
  TempFolder folder;
  const std::string path = folder.CopyOf(kFixtures + GetParam());
  const testing::Contents expected = testing::ReadContents(path);
  ASSERT_FALSE(expected.cases.empty());
  std::string bytes = testing::ReadBytes(path);
  const std::int32_t unknown = -1;
  std::memcpy(bytes.data() + kSavCaseCountAt, &unknown, sizeof unknown);
  testing::WriteBytes(path, bytes);
  EXPECT_EQ(testing::ReadContents(path), expected);

  AddResults(path);
  testing::Contents after = testing::ReadContents(path);
  ASSERT_EQ(after.cases.size(), expected.cases.size());
  EXPECT_EQ(after.cases.back().back(), static_cast<double>(expected.cases.size()) + 0.5);
  EXPECT_EQ(SavCaseCount(testing::ReadBytes(path)),
            static_cast<std::int32_t>(expected.cases.size()));
}

// Its cases are 4 pieces of 8 bytes: with one piece fewer, the last case is cut, and the file is
// refused rather than read without it; without the whole last case, it is read as one case.
TEST(StatsUnknownCaseCount, DataThatEndsInsideACaseIsRefused) {
  TempFolder folder;
  std::string bytes = testing::ReadBytes(kFixtures + "cp1250.sav");
  const std::int32_t unknown = -1;
  std::memcpy(bytes.data() + kSavCaseCountAt, &unknown, sizeof unknown);
  const std::string cut = folder.File("cut.sav");
  testing::WriteBytes(cut, bytes.substr(0, bytes.size() - 8));
  EXPECT_EQ(StaOpenFile(cut.c_str()), 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::NotDataFile);
  EXPECT_THAT(StaLastError(), HasSubstr("eset közepén"));

  const std::string shorter = folder.File("shorter.sav");
  testing::WriteBytes(shorter, bytes.substr(0, bytes.size() - 32));
  EXPECT_EQ(testing::ReadContents(shorter).cases.size(), 1u);
}

// A .sav file names the program that wrote it: a rewritten one names this program, not the
// library that its bytes go through.
TEST(StatsSavProduct, ARewrittenFileNamesThisProgram) {
  TempFolder folder;
  const std::string path = folder.CopyOf(kFixtures + "design.sav");
  AddResults(path);
  std::string expected = "@(#) SPSS DATA FILE meresszim " MERESSZIM_VERSION;
  expected.resize(kSavProductSize, ' ');
  EXPECT_EQ(testing::ReadBytes(path).substr(kSavProductAt, kSavProductSize), expected);
}

// A .dta file's long strings (strL), as pandas and R's haven write them: a text longer than a str
// variable can hold, one that two cases share and an empty one. A rewrite writes them back as
// strL.
TEST(StatsLongText, IsReadAndWrittenBackAsLongText) {
  TempFolder folder;
  const std::string path = folder.CopyOf(kFixtures + "long_text.dta");
  const std::string text = [] {
    std::string repeated;
    for (int k = 0; k < 100; ++k) repeated += "Árvíztűrő tükörfúrógép, ";
    return repeated;
  }();
  const std::vector<std::optional<std::string>> texts = {text, "rövid megjegyzés",
                                                         "rövid megjegyzés", std::nullopt};
  const auto column = [](const std::vector<std::optional<std::string>>& all) {
    return std::vector<std::optional<std::string>>(all.begin() + 4, all.begin() + 8);
  };
  EXPECT_EQ(column(TextsOf(path)), texts);

  AddResults(path);
  EXPECT_EQ(column(TextsOf(path)), texts);
  const datafile::Loaded loaded = Load(path);
  const datafile::StatsSource& source = SourceOf(loaded);
  EXPECT_TRUE(source.variables[1].strL);
  EXPECT_EQ(source.variables[1].label, "Megjegyzés");
  EXPECT_EQ(source.info.version, 118);
  EXPECT_EQ(loaded.table.Get(3, 4), 7.75);
  EXPECT_EQ(loaded.table.Get(4, 4), 4.5);
}

// The parser hands a long string on as a C string: one whose bytes do not end in a NUL is
// refused before it would be read past its end.
TEST(StatsLongText, OneThatDoesNotEndInNulIsRefused) {
  const std::string fixture = testing::ReadBytes(kFixtures + "long_text.dta");
  const std::string shortText = std::string("rövid megjegyzés") + '\0';
  const std::size_t at = fixture.find(shortText);
  ASSERT_NE(at, std::string::npos);
  const std::size_t lengthAt = at - 4;
  for (const bool emptied : {false, true}) {
    SCOPED_TRACE(emptied ? "no bytes" : "no NUL");
    std::string bytes = fixture;
    if (emptied) {
      bytes.replace(lengthAt, 4 + shortText.size(), std::string(4, '\0'));
    } else {
      bytes[at + shortText.size() - 1] = 'x';
    }
    TempFolder folder;
    const std::string path = folder.File("long_text.dta");
    testing::WriteBytes(path, bytes);
    EXPECT_EQ(StaOpenFile(path.c_str()), 0);
    EXPECT_EQ(StaLastFailure(), StaFailure::NotDataFile) << StaLastError();
    EXPECT_THAT(StaLastError(), HasSubstr("strL"));
  }
}

struct DeclaredCases {
  const char* file;
  std::size_t countAt;  // where the file's case count stands
};

class HugeDeclaredTableTest : public ::testing::TestWithParam<DeclaredCases> {};

INSTANTIATE_TEST_SUITE_P(SmallFiles, HugeDeclaredTableTest,
                         ::testing::Values(DeclaredCases{"cp1250.sav", kSavCaseCountAt},
                                           DeclaredCases{"old114.dta", 6}),
                         [](const auto& info) {
                           return std::string(info.param.file).substr(0, 6);
                         });

// A few hundred bytes cannot hold a hundred million cases: refused before the cells are made.
TEST_P(HugeDeclaredTableTest, IsRefusedAsTooLarge) {
  TempFolder folder;
  const std::string path = folder.CopyOf(kFixtures + GetParam().file);
  std::string bytes = testing::ReadBytes(path);
  const std::int32_t cases = 100'000'000;
  std::memcpy(bytes.data() + GetParam().countAt, &cases, sizeof cases);
  testing::WriteBytes(path, bytes);
  EXPECT_EQ(StaOpenFile(path.c_str()), 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::TooLarge) << StaLastError();
}

struct NameCase {
  const char* label;
  const char* extension;
  std::string name;
  const char* refusal;       // a part of the message; "" when the name is taken
  std::int32_t refused = 1;  // the variable the message names: 2 when VAR2 clashes with it
  // Names the case in test output.
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }
};

class StatsNameTest : public ::testing::TestWithParam<NameCase> {};

// A .csv file whose first variable bears the name is saved in the format: the name is written
// whole, or refused and nothing is written.
TEST_P(StatsNameTest, IsWrittenWholeOrRefusedNamingTheVariable) {
  TempFolder folder;
  const std::string csv = folder.File("names.csv");
  testing::WriteBytes(csv, "\"" + GetParam().name + "\",VAR2\n7,8\n");
  const std::string path = folder.File(std::string("names") + GetParam().extension);
  const StaHandle file = StaOpenFile(csv.c_str());
  ASSERT_NE(file, 0) << StaLastError();
  const StaStatus status = StaSaveFileAs(file, path.c_str());
  StaCloseFile(file);
  if (*GetParam().refusal == '\0') {
    ASSERT_EQ(status, 0) << StaLastError();
    EXPECT_EQ(Load(path).table.Name(1), GetParam().name);
    return;
  }
  EXPECT_NE(status, 0);
  EXPECT_EQ(StaLastFailure(), StaFailure::BadArgument);
  const std::string named = GetParam().refused == 1 ? GetParam().name : "VAR2";
  EXPECT_THAT(StaLastError(), HasSubstr(std::to_string(GetParam().refused) +
                                        ". változójának neve („" + named + "”)"));
  EXPECT_THAT(StaLastError(), HasSubstr(GetParam().refusal));
  EXPECT_FALSE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatsNameTest,
    ::testing::Values(
        NameCase{"SavResult", ".sav", "EREDMENY", ""},
        NameCase{"DtaResult", ".dta", "EREDMENY", ""},
        NameCase{"SavAccented64Bytes", ".sav", "hőmérséklet" + std::string(50, 'x'), ""},
        NameCase{"SavTooLong", ".sav", std::string(65, 'x'), "hosszabb 64 bájtnál"},
        NameCase{"DtaAccented32Characters", ".dta", "hőmérséklet" + std::string(21, 'x'), ""},
        NameCase{"DtaTooLong", ".dta", std::string(33, 'x'), "hosszabb 32 karakternél"},
        NameCase{"SavBlank", ".sav", "a b", "nem megengedett karaktert"},
        NameCase{"DtaBlank", ".dta", "a b", "nem megengedett karaktert"},
        NameCase{"SavDigitFirst", ".sav", "1x", "nem kezdődhet"},
        NameCase{"DtaReserved", ".dta", "byte", "foglalt szava"},
        NameCase{"SavReserved", ".sav", "ALL", "foglalt szava"},
        NameCase{"SavEmpty", ".sav", "", "üres"}, NameCase{"DtaEmpty", ".dta", "", "üres"},
        NameCase{"SavSameInOtherCase", ".sav", "var2", "egyezik a(z) 1. változó nevével", 2},
        NameCase{"DtaOtherCaseIsAnotherName", ".dta", "var2", ""}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace meresszim
