/*
 * Compares folded forms only: topics are folded once when built, the query at each search, both by
 * FoldedForSearch(), so the two sides agree. Query words match anywhere in a text, inside longer
 * words too. The results point into the caller's vector and are valid only while it stays
 * unchanged.
 */
#include "help/topic_search.h"

#include <QStringList>
#include <algorithm>

namespace meresszim {
namespace {

qsizetype Occurrences(const QString& text, const QStringList& words) {
  qsizetype count = 0;
  for (const QString& word : words) count += text.count(word);
  return count;
}

bool HoldsEvery(const QString& text, const QStringList& words) {
  return std::all_of(words.begin(), words.end(),
                     [&](const QString& word) { return text.contains(word); });
}

struct Match {
  const SearchableTopic* topic;
  bool inTitle;
  qsizetype occurrences;
};

}  // namespace

// foldedTitle reads the member because the parameter has been moved from; this relies on title
// being declared before foldedTitle.
SearchableTopic::SearchableTopic(QString path, QString title, const QString& text)
    : path(std::move(path)),
      title(std::move(title)),
      foldedTitle(FoldedForSearch(this->title)),
      foldedText(FoldedForSearch(text)) {}

QString FoldedForSearch(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_KD);
  QString folded;
  folded.reserve(decomposed.size());
  // Decomposition has split "É" into "E" and a combining accent, and the accent is a non-spacing
  // mark.
  for (const QChar c : decomposed) {
    if (c.category() != QChar::Mark_NonSpacing) folded += c;
  }
  return folded.toCaseFolded();
}

std::vector<const SearchableTopic*> SearchTopics(const std::vector<SearchableTopic>& topics,
                                                 const QString& query) {
  const QStringList words = FoldedForSearch(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (words.isEmpty()) return {};
  std::vector<Match> matches;
  for (const SearchableTopic& topic : topics) {
    const bool inTitle = HoldsEvery(topic.foldedTitle, words);
    // The space keeps a word from matching across the seam: "ab" and "cd" must not yield "bc".
    if (inTitle || HoldsEvery(topic.foldedTitle + QLatin1Char(' ') + topic.foldedText, words)) {
      matches.push_back({&topic, inTitle, Occurrences(topic.foldedText, words)});
    }
  }
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    if (a.inTitle != b.inTitle) return a.inTitle;
    return a.occurrences > b.occurrences;
  });
  std::vector<const SearchableTopic*> found;
  for (const Match& match : matches) found.push_back(match.topic);
  return found;
}

}  // namespace meresszim
