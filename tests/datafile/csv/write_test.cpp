// A .csv file written in Windows-1250 from a table whose text cells came from another format: a
// text that the encoding has no letters for refuses the file, for written as a blank it would be
// lost without a word.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datafile/csv/text.h"

namespace meresszim::datafile {
namespace {

// One text cell, at the first case of the first variable, as a workbook's reading keeps it.
class OneTextCell final : public OwnSource<OneTextCell> {
 public:
  explicit OneTextCell(std::string text) : text_(std::move(text)) {}
  const std::vector<CellPlace>& TextCells() const override { return places_; }
  std::string Text(CellPlace) const override { return text_; }

 private:
  std::vector<CellPlace> places_{{0, 0}};
  std::string text_;
};

struct Written {
  Outcome<std::uint64_t> length;
  std::string bytes;
};

Written WriteInWindows1250(const std::string& cellText) {
  auto texts = std::make_shared<const OneTextCell>(cellText);
  CsvDialect dialect;
  dialect.windows1250 = true;
  auto csv = std::make_shared<const CsvSource>(dialect, texts);
  const Origin origin = Origin(texts, 1, 1).WithSource(csv);
  Table table(1, 1);
  table.SetName(1, "Megjegyzés");
  std::string bytes;
  Outcome<std::uint64_t> length = WriteCsvFile(table, origin, *csv, 1, IntoString(bytes));
  return {std::move(length), std::move(bytes)};
}

TEST(CsvWindows1250Text, ATextItsLettersCanWriteIsWrittenInThem) {
  Written written = WriteInWindows1250("első próba");
  ASSERT_TRUE(written.length.ok()) << written.length.failure().message;
  EXPECT_EQ(written.bytes,
            "Megjegyz\xE9s\nels\xF5 pr\xF3"
            "ba\n");
}

TEST(CsvWindows1250Text, ATextItsLettersCannotWriteRefusesTheFileNamingTheCase) {
  Written written = WriteInWindows1250("日本");
  ASSERT_FALSE(written.length.ok());
  EXPECT_EQ(written.length.failure().kind, StaFailure::BadArgument);
  EXPECT_NE(written.length.failure().message.find("1. esetének"), std::string::npos)
      << written.length.failure().message;
}

}  // namespace
}  // namespace meresszim::datafile
