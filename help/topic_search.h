#pragma once
// The search over a help file's topics: every word of the query must occur in a topic, with
// accents and case aside ("meres" finds "Mérés"); topics whose title holds every word come
// first, then those whose text holds the words most often.

#include <QString>
#include <vector>

namespace meresszim {

struct SearchableTopic {
  SearchableTopic(QString path, QString title, const QString& text);

  QString path;
  QString title;
  QString foldedTitle;
  QString foldedText;
};

// The text without accents and in folded case.
QString FoldedForSearch(const QString& text);

// The topics that hold every word of the query, best first; ties keep the topics' order.
std::vector<const SearchableTopic*> SearchTopics(const std::vector<SearchableTopic>& topics,
                                                 const QString& query);

}  // namespace meresszim
