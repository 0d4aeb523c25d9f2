// The file search under the help class.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "help/file_search.h"

namespace meresszim {
namespace {

TEST(FindFirstMatch, FilesFoldersAndPatterns) {
  QTemporaryDir temp;
  QDir(temp.path()).mkpath(QStringLiteral("docs/sub"));
  QFile file(temp.filePath(QStringLiteral("docs/Guide.chm")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The file on disk is Guide.chm, so docs/guide.chm tests that case counts. A question mark takes
  // exactly one character: G?ide fits, G?de is one short. Brackets have no special meaning here,
  // and folders match as files do.
  const std::vector<std::pair<const char*, bool>> cases = {
      {"docs/Guide.chm", true}, {"docs/sub", true},       {"docs/guide.chm", false},
      {"docs/None.chm", false}, {"docs/*.chm", true},     {"docs/*.txt", false},
      {"docs/G?ide.chm", true}, {"docs/G?de.chm", false}, {"docs/*", true},
      {"docs/*i*e*.chm", true}, {"none/*.chm", false},    {"docs/[G]uide.chm", false},
  };
  for (const auto& [relative, matches] : cases) {
    EXPECT_EQ(FindFirstMatch(temp.filePath(QString::fromUtf8(relative))), matches) << relative;
  }
  EXPECT_FALSE(FindFirstMatch(QString()));
}

TEST(FindFirstMatch, LongPatternAgainstLongNameStaysQuick) {
  QTemporaryDir temp;
  QFile file(temp.filePath(QString(200, QLatin1Char('a'))));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // Each of the 40 stars can end at many places among the 200 letters, and the final b fails them
  // all, so a matcher that tried every split would not finish in reasonable time.
  QString pattern = QStringLiteral("*a").repeated(40) + QStringLiteral("b");
  EXPECT_FALSE(FindFirstMatch(temp.filePath(pattern)));
}

}  // namespace
}  // namespace meresszim
