/*
 * Makes a class by running the program itself and reads the codes back from the folder it leaves.
 * MakeClass writes the roster beside the class folder, runs `class new` with a fixed seed and
 * hands over to ReadCodes, so equal rosters can be compared between classes.
 */
#include "tests/classroom/class_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/app/command_run.h"

namespace meresszim::testing {

ClassCodes ReadCodes(const std::string& folder) {
  ClassCodes codes;
  std::istringstream handout(ReadBytes(folder + "/kiosztas.csv"));
  std::string line;
  std::getline(handout, line);  // the header
  while (std::getline(handout, line)) {
    // The last comma, because a name may hold one: `"Dénes, Ede",code` splits before the code, and
    // the quotes are then taken off.
    const std::size_t comma = line.rfind(',');
    std::string name = line.substr(0, comma);
    if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.size() - 2);
    codes.students[name] = line.substr(comma + 1);
  }
  codes.instructor = ReadBytes(folder + "/tanar-kod.txt");
  if (!codes.instructor.empty()) codes.instructor.pop_back();  // the line end
  return codes;
}

ClassCodes MakeClass(const TempFolder& temp, const std::string& folder,
                     const std::string& rosterCsv, std::optional<int> budget) {
  const std::string roster = temp.File(folder + "-nevsor.csv");
  WriteBytes(roster, rosterCsv);
  Arguments args = {"class",           "new",    temp.File(folder),
                    "--roster",        roster,   "--definition",
                    kSigma0Definition, "--seed", "11"};
  // Without a budget the option is left out altogether.
  if (budget) args.insert(args.end(), {"--budget", std::to_string(*budget)});
  const CommandRun run = RunCommand(args);
  EXPECT_EQ(run.status, 0) << run.err;
  return ReadCodes(temp.File(folder));
}

}  // namespace meresszim::testing
