// The text formats inside a help file: contents and index lists, popup texts, popup fonts.

#include <gtest/gtest.h>

#include <QFont>
#include <functional>

#include "help/help_popup.h"
#include "help/sitemap.h"

namespace meresszim {
namespace {

TEST(ParseSitemap, NestedListsBecomeChildren) {
  std::vector<SitemapEntry> entries = ParseSitemap(QStringLiteral(R"(
    <HTML><BODY><OBJECT type="text/site properties"><param name="Window Styles" value="0x800025"></OBJECT>
    <UL>
      <LI><OBJECT type="text/sitemap"><param name="Name" value="Kezdőlap"><param name="Local" value="Sugo.htm"></OBJECT>
      <UL>
        <LI><object TYPE='text/sitemap'><PARAM NAME=Name VALUE="Mérés &amp; fájl"><param name="Local" value="a.htm#x"></object>
        <LI><OBJECT type="text/sitemap"><param name="Name" value="Két téma"><param name="Name" value="Első"><param name="Local" value="b.htm"><param name="Name" value="Második"><param name="Local" value="c.htm"></OBJECT>
      </UL>
      <LI><OBJECT type="text/sitemap"><param name="Name" value="Fejezet"></OBJECT>
    </UL></BODY></HTML>)"));
  // Two top-level entries, though three objects stand outside the inner list: the one of type
  // text/site properties makes no entry.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, QStringLiteral("Kezdőlap"));
  EXPECT_EQ(entries[0].locals, QStringList{QStringLiteral("Sugo.htm")});
  // The inner list follows Kezdőlap's object, so its entries become that entry's children.
  ASSERT_EQ(entries[0].children.size(), 2u);
  EXPECT_EQ(entries[0].children[0].name, QStringLiteral("Mérés & fájl"));
  EXPECT_EQ(entries[0].children[0].locals, QStringList{QStringLiteral("a.htm#x")});
  // Of several Name params in one object the first names the entry; the Local values are gathered
  // in the order written.
  EXPECT_EQ(entries[0].children[1].name, QStringLiteral("Két téma"));
  EXPECT_EQ(entries[0].children[1].locals,
            (QStringList{QStringLiteral("b.htm"), QStringLiteral("c.htm")}));
  EXPECT_EQ(entries[1].name, QStringLiteral("Fejezet"));
  EXPECT_TRUE(entries[1].locals.isEmpty());
}

TEST(ParseSitemap, UnbalancedListsDoNotLoseEntries) {
  // Two closing tags come before any list is open, and neither list is closed at the end. The
  // stray ones must not lift later entries out of place: A stays at the top and B goes below it.
  std::vector<SitemapEntry> entries = ParseSitemap(QStringLiteral(
      R"(</UL></UL><UL><LI><OBJECT type="text/sitemap"><param name="Name" value="A"></OBJECT>)"
      R"(<UL><LI><OBJECT type="text/sitemap"><param name="Name" value="B"></OBJECT>)"
      R"(<LI><OBJECT type="text/sitemap"><param name="Name" value="C">)"));
  ASSERT_EQ(entries.size(), 1u);
  // Just B: the object named C is never closed, and it makes no entry.
  ASSERT_EQ(entries[0].children.size(), 1u);
  EXPECT_EQ(entries[0].children[0].name, QStringLiteral("B"));
  EXPECT_TRUE(ParseSitemap(QString()).empty());
  // A param outside an object has no entry to belong to and is dropped.
  EXPECT_TRUE(ParseSitemap(QStringLiteral("<param name=\"Name\" value=\"x\">")).empty());
}

// How the reader takes markup apart: tag and attribute names in any case, spaces inside tags,
// the three ways of writing a value, and a name that only begins like a tag's.
TEST(ParseSitemap, TagsAndAttributesAsMarkupWritesThem) {
  struct Case {
    const char* html;
    const char* expected;  // the entries as "name:local" outermost first, nested after '/'
  };
  // The less obvious rows: a value whose quote never closes is read up to the end of the tag, with
  // the quote kept as part of it. data-type must not be taken for type. A no-break space does not
  // end a tag name, so that param is not recognised and the entry stays nameless. ul_x is no list,
  // so a and b remain side by side, whereas the spaced ul tags do open and close one, putting b
  // below a and c back at the top.
  const Case cases[] = {
      {R"(<OBJECT TYPE=text/sitemap><PARAM NAME = 'Name' VALUE= "a b"></OBJECT>)", "a b:"},
      {R"(<object type="text/sitemap"><param name=Local value="x.htm" ></object >)", ":x.htm"},
      {R"(<object type="text/sitemap"><param name="Name" value="unclosed></object>)",
       "\"unclosed:"},
      {R"(<object data-type="x" type="text/sitemap"><param name="Name" value="t"></object>)", "t:"},
      {"<object type=\"text/sitemap\"><param\u00a0name=\"Name\" value=\"nbsp\"></object>", ":"},
      {R"(<object type="text/sitemap"><param name="Name" value="a"></object>)"
       R"(<ul_x><object type="text/sitemap"><param name="Name" value="b"></object>)",
       "a:,b:"},
      {R"(<object type="text/sitemap"><param name="Name" value="a"></object>)"
       R"(< ul ><object type="text/sitemap"><param name="Name" value="b"></object>< / UL >)"
       R"(<object type="text/sitemap"><param name="Name" value="c"></object>)",
       "a:/b:,c:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    QStringList read;
    // A std::function, captured by reference, because the lambda calls itself for the children. An
    // entry named a with a child b comes out as "a:/b:", and several locals would be joined with a
    // bar.
    std::function<QString(const std::vector<SitemapEntry>&)> show =
        [&](const std::vector<SitemapEntry>& entries) {
          QStringList shown;
          for (const SitemapEntry& entry : entries) {
            QString text = entry.name + u':' + entry.locals.join(u'|');
            if (!entry.children.empty()) text += u'/' + show(entry.children);
            shown.append(text);
          }
          return shown.join(u',');
        };
    EXPECT_EQ(show(ParseSitemap(QString::fromUtf8(c.html))), QString::fromUtf8(c.expected));
  }
}

// Lists nested levels deep, each holding one entry named by its level.
QString NestedLists(int levels) {
  QString html;
  html.reserve(levels * 64);
  // The lists are left open, so each further one lies inside all those before it.
  for (int level = 1; level <= levels; ++level) {
    html += QStringLiteral(
                "<ul><li><object type=\"text/sitemap\"><param name=\"Name\" value=\"%1\">"
                "</object>")
                .arg(level);
  }
  return html;
}

// The levels of the tree, outermost first: the names of the entries on each.
std::vector<QStringList> Levels(const std::vector<SitemapEntry>& entries) {
  std::vector<QStringList> levels;
  // Goes down through the last entry of each level, since a nested list belongs to the entry
  // written just before it; an empty level ends the walk. It is a loop, so its stack use does not
  // grow with the depth of the tree.
  for (const std::vector<SitemapEntry>* level = &entries; !level->empty();
       level = &level->back().children) {
    levels.emplace_back();
    for (const SitemapEntry& entry : *level) levels.back().append(entry.name);
  }
  return levels;
}

TEST(ParseSitemap, ListsDeeperThanTheLimitJoinTheDeepestLevel) {
  // One below the limit, the limit itself, one above it, and a depth far beyond it.
  for (int levels : {kMaxSitemapDepth - 1, kMaxSitemapDepth, kMaxSitemapDepth + 1, 300'000}) {
    SCOPED_TRACE(levels);
    std::vector<QStringList> read = Levels(ParseSitemap(NestedLists(levels)));
    ASSERT_EQ(read.size(), static_cast<std::size_t>(std::min(levels, kMaxSitemapDepth)));
    // Every level but the last must hold exactly the entry numbered like it. Adding 1 to depth,
    // not subtracting it from the unsigned size, keeps the bound right even for an empty result.
    for (std::size_t depth = 0; depth + 1 < read.size(); ++depth) {
      EXPECT_EQ(read[depth], QStringList{QString::number(depth + 1)});
    }
    const QStringList& deepest = read.back();
    // Up to the limit this is 1, as nothing is joined. One level above it, the deepest list holds
    // 2 entries: the one at the limit and the one that would have been its child.
    ASSERT_EQ(deepest.size(), levels - static_cast<qsizetype>(read.size()) + 1);
    EXPECT_EQ(deepest.front(), QString::number(read.size()));
    EXPECT_EQ(deepest.back(), QString::number(levels)) << "in the order written";
  }
}

TEST(ParsePopupTexts, NumberedTextsUntilTheNextTopic) {
  // Covers both line endings and extra spaces around a number. Text before the first topic is
  // dropped. The topic NEVES has no number, so it ends the text of topic 20 but its own text is
  // not kept.
  std::map<std::uint32_t, QString> texts =
      ParsePopupTexts(QStringLiteral("előtte\r\n.topic 1\r\nElső.\r\n.topic  20 "
                                     "\nKét\nsor.\n\n.topic NEVES\nNévvel.\n.topic 3\n"));
  // Checked before the lookups, because operator[] on a map would add a missing topic with an
  // empty text and topic 3 would then seem present.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1], QStringLiteral("Első."));
  // The line break inside the text stays, the blank line after it goes.
  EXPECT_EQ(texts[20], QStringLiteral("Két\nsor."));
  EXPECT_EQ(texts[3], QString());
}

TEST(PopupFont, FaceSizeAndStyleWords) {
  // The fields are separated by commas: face first, size second, style words in the fourth. Here
  // the fourth is blank, so no style is set.
  QFont plain = PopupFont(QStringLiteral("Courier, 12, ascii, "));
  EXPECT_EQ(plain.family(), QStringLiteral("Courier"));
  EXPECT_EQ(plain.pointSize(), 12);
  EXPECT_FALSE(plain.bold() || plain.italic() || plain.underline());
  QFont styled = PopupFont(QStringLiteral("Arial, 10, ascii, Bold Underline"));
  EXPECT_TRUE(styled.bold());
  EXPECT_FALSE(styled.italic());
  EXPECT_TRUE(styled.underline());
  // The list may also stop early: here there are just a face and a word where the size belongs.
  QFont odd = PopupFont(QStringLiteral("Arial, nagy"));
  EXPECT_GT(odd.pointSize(), 0) << "a size that is no number keeps the default";
}

}  // namespace
}  // namespace meresszim
