// The command line reads the options of every command alike: an option given twice, an unknown
// one and "--" behave the same in each; and the messages name what is at fault.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "tests/app/command_run.h"
#include "tests/datafile/datafile_test_support.h"

namespace meresszim {
namespace {

using testing::CommandRun;
using testing::kSigma0;
using testing::RunCommand;
using testing::TempFolder;

// Expected at the end of a message when the arguments do not begin with a known command, as with
// "--fast" or "meres" alone. Messages from within a command are expected without it.
constexpr const char* kHelpHint = " (súgó: meresszim --help)";

// One row of a table handed to ExpectLines. It is filled as an aggregate in member order, so
// status stays last: its default lets a row give just the arguments and the line.
struct LineCase {
  Arguments args;    // "{dir}" stands for a fresh folder that holds the files below
  std::string line;  // the whole of standard error, without "meresszim: " and the line end
  int status = kExitBadInput;
};

// A folder with a design of two variables, a .csv with a text cell and a file without EREDMENY.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two variables are one fewer than the experiment's three factors, so no --first-column value
    // can make this file a design.
    testing::WriteBytes(folder_.File("two.csv"), "A,B\n13,250\n");
    testing::WriteBytes(folder_.File("text.csv"), "a,b\n1,x\n");
    // A header without rows: the variables suffice for three factors, but there is no case to
    // measure.
    testing::WriteBytes(folder_.File("empty.csv"), "A,B,C\n");
    // The 500 stands in the place of X2, whose range is 210 to 490, so the file has enough columns
    // and still fails on a value.
    testing::WriteBytes(folder_.File("design.csv"), "A,B,C\n13,500,42\n");
  }

  // Works on its own copy of the text and replaces the five characters of "{dir}" until none is
  // left, so "{dir}/two.csv" becomes the folder's path followed by "/two.csv". The search restarts
  // from the beginning each time, so the loop ends only if the folder's path does not itself
  // contain "{dir}".
  std::string Placed(std::string text) const {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) {
      text.replace(at, 5, folder_.path());
    }
    return text;
  }

  // Runs every row through RunCommand and compares status and both streams. The checks are EXPECT,
  // not ASSERT, so one wrong row does not hide the results of the rows after it.
  void ExpectLines(const std::vector<LineCase>& cases) const {
    for (const LineCase& c : cases) {
      Arguments args;
      for (const std::string& arg : c.args) args.push_back(Placed(arg));
      const CommandRun run = RunCommand(args);
      // The arguments after substitution go with each check, since a failure inside this loop
      // would otherwise not tell which row it belongs to.
      const std::string shown = ::testing::PrintToString(args);
      EXPECT_EQ(run.status, c.status) << shown;
      EXPECT_EQ(run.out, "") << shown;
      // The whole stream is compared, so a second line or a missing line end fails too. The
      // expected line also goes through Placed because messages quote the path as it was given.
      EXPECT_EQ(run.err, "meresszim: " + Placed(c.line) + "\n") << shown;
    }
  }

  // GoogleTest builds a new fixture object for each test, so files made or changed by one test are
  // not seen by another.
  TempFolder folder_;
};

// Names such as a.def or a.csv are not created by the fixture: the repeated option has to be
// reported before a missing file is.
TEST_F(CommandLineTest, EveryCommandRefusesAnOptionGivenTwice) {
  // Builds the line expected within a command. The row without a command spells its line out,
  // because there the help hint replaces the full stop.
  const auto twice = [](const char* option) {
    return std::string("A ") + option + " kapcsolót csak egyszer lehet megadni.";
  };
  ExpectLines({
      {{"--definition", "a.def", "--definition", "b.def"},
       "A --definition kapcsolót csak egyszer lehet megadni" + std::string(kHelpHint)},
      {{"measure", "--definition", kSigma0, "--definition", "b.def"}, twice("--definition")},
      {{"series", "--definition", kSigma0, "--definition", "b.def", "{dir}/two.csv"},
       twice("--definition")},
      {{"series", "--first-column", "1", "--first-column", "2", "{dir}/two.csv"},
       twice("--first-column")},
      {{"convert", "--csv-dialect", "tab", "--csv-dialect", "comma", "a.csv", "b.csv"},
       twice("--csv-dialect")},
      {{"key", "--definition", kSigma0, "--definition", "b.def"}, twice("--definition")},
      {{"check", "a.sta", "--first-column", "1", "--first-column", "2"}, twice("--first-column")},
      {{"surface", "a.png", "--size", "800x600", "--size", "900x600"}, twice("--size")},
      {{"variant", "a.def", "--count", "2", "--count", "3"}, twice("--count")},
      {{"class", "new", "{dir}/c", "--roster", "r.csv", "--roster", "s.csv"}, twice("--roster")},
      {{"class", "serve", "{dir}/c", "--listen", "a:1", "--listen", "b:2"}, twice("--listen")},
  });
}

TEST_F(CommandLineTest, EveryCommandNamesAnUnknownOptionAlike) {
  const std::string unknown = "Ismeretlen kapcsoló: --fast";
  std::vector<LineCase> cases = {{{"--fast"}, unknown + kHelpHint}};
  // Each list is taken by value, since the elements of a braced list are const and the option is
  // appended below.
  for (Arguments args :
       {Arguments{"measure"}, Arguments{"series", "d.sta"}, Arguments{"convert", "a.sta", "b.csv"},
        Arguments{"show", "a.sta"}, Arguments{"key"}, Arguments{"check", "a.sta"},
        Arguments{"surface", "a.png"}, Arguments{"variant", "a.def"},
        Arguments{"class", "new", "c"}, Arguments{"class", "serve", "c"},
        Arguments{"class", "definition", "c"}}) {
    // Put after the file names, so the rows also show that an option is recognised behind
    // positional arguments.
    args.push_back("--fast");
    cases.push_back({args, unknown});
  }
  ExpectLines(cases);
}

// After "--" every argument is a name or a value, even one that begins with "--".
TEST_F(CommandLineTest, EveryCommandTakesDoubleDashAsTheEndOfOptions) {
  // Each dashed argument after "--" has to come back in the message as a file name, a value or a
  // surplus argument, not as an unknown option. In the variant row nothing follows, which shows
  // that "--" itself does not count as the output's name.
  ExpectLines({
      {{"--", "--definition"}, "Fölösleges argumentum: --definition" + std::string(kHelpHint)},
      {{"measure", "--", "--5"}, "Hibás adat: Az X1 faktor értéke nem szám: „--5”."},
      {{"series", "--", "{dir}/--design.csv"},
       "{dir}/--design.csv: A fájl megnyitása nem sikerült: a fájl vagy a mappája nem létezik."},
      {{"convert", "--", "{dir}/--in.csv", "{dir}/out.csv"},
       "{dir}/--in.csv: A fájl megnyitása nem sikerült: a fájl vagy a mappája nem létezik."},
      {{"show", "--", "--help"},
       "--help: A fájl megnyitása nem sikerült: a fájl vagy a mappája nem létezik."},
      {{"key", "--", "--definition"}, "Fölösleges argumentum: --definition"},
      {{"check", "--", "--help"},
       "--help: A fájl megnyitása nem sikerült: a fájl vagy a mappája nem létezik."},
      {{"surface", "--", "--a.jpg"}, "A kép neve .png vagy .svg végű legyen: --a.jpg"},
      {{"variant", "--"}, "Egy kimeneti fájl nevét kell megadni."},
  });
  // The accepted counterpart: --definition before "--" is still read as an option. It cannot be a
  // row above, because ExpectLines requires a message and an empty standard output.
  const CommandRun measured = RunCommand({"measure", "--definition", kSigma0, "--", "120", "350"});
  EXPECT_EQ(measured.status, 0) << measured.err;
}

TEST_F(CommandLineTest, MessagesNameWhatIsAtFault) {
  // For --first-column the highest value that fits is variables - factors + 1: design.csv gives 3
  // - 3 + 1 = 1, hence "1 és 1", while two.csv gives 0, so its message offers no range. The name
  // of 300 letters exceeds the 255 bytes that common file systems allow for one name.
  ExpectLines({
      {{"--definition"}, "A --definition után hiányzik az értéke" + std::string(kHelpHint)},
      {{"meres"}, "Ismeretlen parancs: meres" + std::string(kHelpHint)},
      {{"show", "a.sta", "b.sta"}, "Fölösleges argumentum: b.sta"},
      {{"series", "a.sta", "b.sta"}, "Fölösleges argumentum: b.sta"},
      {{"check", "a.sta", "b.sta"}, "Fölösleges argumentum: b.sta"},
      {{"convert", "a.sta", "b.csv", "c.csv"}, "Fölösleges argumentum: c.csv"},
      {{"convert", "{dir}/text.csv", ""},
       "Két fájl nevét kell megadni: a bemenetét és a kimenetét."},
      {{"surface", "a.png", "b.png"}, "Fölösleges argumentum: b.png"},
      {{"class", "definition", "c", "Anna", "Béla"}, "Fölösleges argumentum: Béla"},
      // The input holds what the output cannot; the output's name is its own fault.
      {{"convert", "{dir}/text.csv", "{dir}/new.sta"},
       "{dir}/text.csv: A fájl 1. esetének 2. változójában („b”) szöveg áll: „x”. Ezt a .sta "
       "fájl nem tudja tárolni, ezért a fájl nem készült el."},
      {{"convert", "{dir}/nincs.csv", "{dir}/new.ods"},
       "{dir}/new.ods: „.ods” kiterjesztésű új fájlt a program nem ír; új fájl ezekben a "
       "formátumokban készülhet: .sta, .csv, .xlsx, .sav vagy .dta."},
      // The value given and the values that would fit.
      {{"series", "--first-column", "2", "{dir}/two.csv"},
       "A fájlban 2 változó van, a kísérletnek 3 faktora, így a --first-column értéke (2) nem "
       "segít: a tervfájlban legalább annyi változónak kell lennie, ahány faktora a kísérletnek."},
      {{"series", "--first-column", "2", "{dir}/design.csv"},
       "A fájlban 3 változó van, a kísérletnek 3 faktora, így a --first-column értéke (2) 1 és 1 "
       "között lehet."},
      {{"series", "{dir}/design.csv"},
       "Hibás adat: Az 1. eset X2 faktorának értéke az értelmezési tartományon kívül esik: 500 "
       "(210 és 490 között lehet)."},
      {{"series", "{dir}/empty.csv"}, "Hibás adat: A tervfájlban nincs egyetlen eset sem."},
      {{"check", "{dir}/two.csv"}, "{dir}/two.csv: Nincs EREDMENY nevű változó."},
      {{"measure", "300"},
       "Hibás adat: Az X1 faktor értéke az értelmezési tartományon kívül esik: „300” (0 és "
       "240 között lehet)."},
      {{"measure", "--definition", "{dir}/" + std::string(300, 'a')},
       "A kísérletleírás nem olvasható, mert túl hosszú a fájl neve: {dir}/" +
           std::string(300, 'a')},
  });
}

// A definition that the user may not read says so; root reads every file.
TEST_F(CommandLineTest, AnUnreadableDefinitionSaysWhy) {
  // Mode 0 does not stop root from opening the file, so the refusal expected below would not come.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  testing::WriteBytes(folder_.File("closed.def"), "0=3\n");
  // The mode also shuts out the file's owner. ASSERT ends the test here if the change fails, since
  // the file would then still be readable and the next check would mislead.
  ASSERT_EQ(::chmod(folder_.File("closed.def").c_str(), 0), 0);
  ExpectLines({{{"key", "--definition", "{dir}/closed.def"},
                "A kísérletleírás nem olvasható, mert nincs hozzá jogosultság: {dir}/closed.def"}});
}

}  // namespace
}  // namespace meresszim
