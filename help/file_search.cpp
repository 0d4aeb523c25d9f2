#include "help/file_search.h"

#include <QDir>
#include <QFileInfo>

namespace meresszim {
namespace {

// "*" stands for any run of characters, "?" for one character; all else matches itself.
// A failed match resumes after the latest "*", so the cost stays at name × pattern.
bool MatchesPattern(QStringView name, QStringView pattern) {
  qsizetype n = 0, p = 0, star = -1, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == QLatin1Char('?') || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
      star = p++;
      resume = n;
    } else if (star >= 0) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == QLatin1Char('*')) ++p;
  return p == pattern.size();
}

}  // namespace

bool FindFirstMatch(const QString& path) {
  if (path.isEmpty()) return false;
  QFileInfo info(path);
  QString pattern = info.fileName();
  if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?'))) {
    return info.exists();
  }
  const QStringList names =
      QDir(info.path())
          .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  return std::any_of(names.begin(), names.end(),
                     [&](const QString& name) { return MatchesPattern(name, pattern); });
}

QString GetLongFileName(const QString& path) { return path; }

}  // namespace meresszim
