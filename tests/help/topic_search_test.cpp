// The help search: accents and case aside, titles first, then the topics that hold the words
// most often.

#include "help/topic_search.h"

#include <gtest/gtest.h>

namespace meresszim {
namespace {

struct FoldCase {
  const char* name;
  const char* text;
  const char* folded;
  // Names the case in test output.
  friend void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.name; }
};

class FoldedForSearchTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldedForSearchTest, DropsAccentsAndCase) {
  EXPECT_EQ(FoldedForSearch(QString::fromUtf8(GetParam().text)),
            QString::fromUtf8(GetParam().folded));
}

// The accented forms of o and u all fold to the plain letter, so the folded text keeps its length;
// digits, spaces and marks pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, FoldedForSearchTest,
    ::testing::Values(FoldCase{"Plain", "meres", "meres"}, FoldCase{"Acute", "Mérés", "meres"},
                      FoldCase{"DoubleAcute", "ŐSZ Ű", "osz u"},
                      FoldCase{"EveryHungarianVowel", "ÁÉÍÓÖŐÚÜŰáéíóöőúüű", "aeiooouuuaeiooouuu"},
                      FoldCase{"DigitsAndMarks", "x1 = 4,3!", "x1 = 4,3!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Keeps the order of the hits, so a comparison checks the ranking as well as the choice of topics.
std::vector<QString> Titles(const std::vector<const SearchableTopic*>& found) {
  std::vector<QString> titles;
  for (const SearchableTopic* topic : found) titles.push_back(topic->title);
  return titles;
}

class SearchTopicsTest : public ::testing::Test {
 protected:
  // Folded, "meres" occurs three times in the text of /a.htm, twice in /e.htm and once in /b.htm;
  // /c.htm has it in the title only, /d.htm nowhere.
  std::vector<SearchableTopic> topics_{
      {"/a.htm", "Bevezetés", "A mérés menete. Egy mérés, két mérés."},
      {"/b.htm", "Kísérlettervezés", "Egy mérés leírása."},
      {"/c.htm", "Mérések sorozata", "Sorozat: tervfájl."},
      {"/d.htm", "Súgó", "Semmi köze hozzá."},
      {"/e.htm", "Eredmény", "A mérés eredménye, mérés után."},
  };
};

// /c.htm leads although its text lacks the word; the others follow by count: 3, 2, 1.
TEST_F(SearchTopicsTest, TitlesFirstThenTheTextsHoldingTheWordsMostOften) {
  EXPECT_EQ(
      Titles(SearchTopics(topics_, QStringLiteral("meres"))),
      (std::vector<QString>{"Mérések sorozata", "Bevezetés", "Eredmény", "Kísérlettervezés"}));
}

TEST_F(SearchTopicsTest, EveryWordMustOccurInTheTitleOrTheText) {
  // One word is in the title and the other in the text, and the double space adds no empty word.
  EXPECT_EQ(Titles(SearchTopics(topics_, QStringLiteral("MÉRÉS  tervfajl"))),
            (std::vector<QString>{"Mérések sorozata"}));
  EXPECT_TRUE(SearchTopics(topics_, QStringLiteral("meres nincsilyen")).empty());
  // A query of blanks holds no word and finds nothing, rather than every topic.
  EXPECT_TRUE(SearchTopics(topics_, QStringLiteral("  ")).empty());
}

}  // namespace
}  // namespace meresszim
