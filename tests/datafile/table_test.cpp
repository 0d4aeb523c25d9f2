// The table in memory: variables added anywhere keep every cell in its place, whether the cells
// have room to spread out in or are moved into new room.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "datafile/table.h"

namespace meresszim {
namespace {

// Adds blank variables to a small table held in memory and checks that the old cells keep their
// values and the new ones are blank. Each row of parameters gives a place, a count and spare
// capacity, and one test body runs them all against the same three variables and five cases.
struct AddedVars {
  const char* name;
  // Counted from 1, so 0 puts the new variables in front and 3 puts them after the last.
  std::int32_t after;
  std::int32_t count;
  std::size_t spareRoom;  // cells of room beyond the table's own
};

class TableAddVarsTest : public ::testing::TestWithParam<AddedVars> {};

INSTANTIATE_TEST_SUITE_P(Places, TableAddVarsTest,
                         ::testing::Values(AddedVars{"AtTheEnd", 3, 1, 0},
                                           AddedVars{"AtTheEndInRoom", 3, 1, 4 * 5},
                                           AddedVars{"InFront", 0, 2, 0},
                                           AddedVars{"InTheMiddleInRoom", 1, 3, 100},
                                           AddedVars{"InTheMiddle", 2, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(TableAddVarsTest, KeepsEveryCellAndBlanksTheNewOnes) {
  constexpr std::int32_t kVars = 3;
  constexpr std::int32_t kCases = 5;
  const AddedVars added = GetParam();
  datafile::Cells cells;
  // With 20 spare cells the capacity is at least 35, while four variables by five cases need 20.
  cells.reserve(kVars * kCases + added.spareRoom);
  // Each cell holds its own index, case by case, so a misplaced cell shows by its value.
  for (std::int32_t k = 0; k < kVars * kCases; ++k) cells.push_back(k);
  datafile::Table table({"A", "B", "C"}, kCases, std::move(cells));

  table.AddVars(added.after, added.count);

  ASSERT_EQ(table.vars(), kVars + added.count);
  for (std::int32_t caseNo = 1; caseNo <= kCases; ++caseNo) {
    for (std::int32_t var = 1; var <= table.vars(); ++var) {
      const bool isNew = var > added.after && var <= added.after + added.count;
      // With one variable added after 2, variable 4 was 3, and in case 2 it must hold 3 + 3 - 1 =
      // 5.
      const std::int32_t old = var <= added.after ? var : var - added.count;
      if (isNew) {
        EXPECT_TRUE(datafile::IsBlankCell(table.Get(var, caseNo))) << var << "," << caseNo;
      } else {
        EXPECT_EQ(table.Get(var, caseNo), (caseNo - 1) * kVars + old - 1) << var << "," << caseNo;
      }
    }
  }
  EXPECT_EQ(table.Name(added.after + 1), datafile::Table::DefaultName(added.after + 1));
  // C stays last unless the new variables follow it.
  EXPECT_EQ(table.Name(table.vars()),
            added.after == kVars ? datafile::Table::DefaultName(table.vars()) : "C");
}

}  // namespace
}  // namespace meresszim
