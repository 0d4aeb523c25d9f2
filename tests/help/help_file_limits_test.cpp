// Help files built to hurt the viewer: contents nested far too deep, objects too large to read,
// a directory that claims more than the file holds. The viewer stays up and says what it left.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "help/chm_directory.h"
#include "help/chm_file.h"
#include "help/help_viewer.h"
#include "help/help_viewer_window.h"
#include "tests/help/chm_writer.h"
#include "tests/support/scripted_prompts.h"

namespace meresszim::testing {
namespace {

const QByteArray kTopic = "<html><head><title>A</title></head><body>Első témakör</body></html>";

// Runs a real viewer on files made by the writer. prompts_ is declared before viewer_ because the
// viewer is constructed with it, and the tests read the viewer's messages from there afterwards.
class HelpFileLimitsTest : public ::testing::Test {
 protected:
  // Every call in a test writes the same Proba.chm, so a later round of a loop replaces the file
  // of the round before.
  QString Write(const ChmImage& image) {
    QString path = temp_.filePath(QStringLiteral("Proba.chm"));
    EXPECT_TRUE(WriteChm(path, image));
    return path;
  }
  // Gives null when the viewer opened no window, which is how the tests recognise a refused file;
  // the cast also gives null for a window of another class.
  HelpViewerWindow* Open(const QString& path, HelpCommand command, const HelpDatum& datum = {}) {
    return dynamic_cast<HelpViewerWindow*>(WindowOf(viewer_.HtmlHelpA(0, path, command, datum)));
  }

  QTemporaryDir temp_;
  ScriptedPrompts prompts_;
  HelpViewer viewer_{prompts_, [](const QUrl&) {}};
};

TEST_F(HelpFileLimitsTest, ContentsNestedTooDeepOpenWithTheDeepestLevelsJoined) {
  constexpr int kLevels = 300'000;
  QByteArray deep;
  // No list is closed, so each one lies inside the entry before it. The objects carry no name, yet
  // each still counts as an entry.
  for (int level = 0; level < kLevels; ++level) {
    deep += "<ul><li><object type=\"text/sitemap\"></object>";
  }
  HelpViewerWindow* window =
      Open(Write({{{QStringLiteral("/Deep.hhc"), deep}, {QStringLiteral("/a.htm"), kTopic}}}),
           HH_DISPLAY_TOC);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(prompts_.messages().empty());
  auto* contents = window->findChild<QTreeWidget*>(QStringLiteral("ContentsTree"));
  ASSERT_NE(contents, nullptr);
  ASSERT_EQ(contents->topLevelItemCount(), 1);
  // Walks down while an item has exactly one child, in a loop because the tree is deep, and stops
  // at the parent of the joined level. With a limit of N, levels 1 to N - 1 hold one item each, so
  // the walk counts N - 1, and that parent holds entries N to 300000, which are 300000 - N + 1
  // children.
  int depth = 1;
  QTreeWidgetItem* item = contents->topLevelItem(0);
  for (; item->childCount() == 1; item = item->child(0)) ++depth;
  EXPECT_EQ(depth, kMaxSitemapDepth - 1);
  EXPECT_EQ(item->childCount(), kLevels - kMaxSitemapDepth + 1);
}

TEST_F(HelpFileLimitsTest, ObjectsTooLargeAreSaidInsteadOfRead) {
  // One byte over the limit, the smallest size that must be turned away. The contents, the index
  // and the requested topic all get it, while /a.htm stays small to show that one oversized object
  // does not spoil the others.
  const QByteArray large(ChmFile::kMaxObjectBytes + 1, ' ');
  HelpViewerWindow* window = Open(Write({{{QStringLiteral("/Nagy.hhc"), large},
                                          {QStringLiteral("/Nagy.hhk"), large},
                                          {QStringLiteral("/a.htm"), kTopic},
                                          {QStringLiteral("/nagy.htm"), large}}}),
                                  HH_DISPLAY_TOPIC, QStringLiteral("nagy.htm"));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->TopicText().contains(QStringLiteral("A témakör túl nagy")));
  auto* contents = window->findChild<QTreeWidget*>(QStringLiteral("ContentsTree"));
  ASSERT_NE(contents, nullptr);
  // The contents tree holds the notice as its single item, in place of the entries that were not
  // read.
  ASSERT_EQ(contents->topLevelItemCount(), 1);
  EXPECT_EQ(contents->topLevelItem(0)->text(0),
            QStringLiteral("A tartalomjegyzék túl nagy (16 MiB fölött), ezért nem olvasható be."));
  // The index gives no notice of its own here: a lookup just finds no keywords.
  EXPECT_EQ(window->LookupKeywords(QStringLiteral("a")), QStringList());
  window->ShowTopic(QStringLiteral("a.htm"));
  EXPECT_TRUE(window->TopicText().contains(QStringLiteral("Első témakör"))) << "the rest reads";
}

TEST_F(HelpFileLimitsTest, DirectoryClaimingMoreChunksThanTheFileHoldsIsRefused) {
  // The writer lays out one chunk, so 2 is the smallest excess and 0xFFFFFFFF the largest count
  // the four-byte field can hold.
  for (std::uint32_t claimed : {2u, 1'000'000u, 0xFFFFFFFFu}) {
    QString path = Write({{{QStringLiteral("/a.htm"), kTopic}}, claimed});
    EXPECT_EQ(Open(path, HH_DISPLAY_TOPIC, QStringLiteral("a.htm")), nullptr) << claimed;
  }
  // One box for each refused file; the count is taken before the last open below, which has to
  // succeed.
  ASSERT_EQ(prompts_.messages().size(), 3u);
  EXPECT_EQ(prompts_.messages()[0].text,
            QStringLiteral("A súgófájl sérült: a könyvtára több bejegyzést jelez, mint amennyi "
                           "elfér benne: ") +
                temp_.filePath(QStringLiteral("Proba.chm")));
  EXPECT_NE(Open(Write({{{QStringLiteral("/a.htm"), kTopic}}}), HH_DISPLAY_TOPIC), nullptr)
      << "the same file with its true count opens";
}

TEST_F(HelpFileLimitsTest, DirectoryThatLoopsOrPointsOutsideIsRefused) {
  // The single listing chunk's pointer to the next one, as the writer lays the file out.
  constexpr qsizetype kNextListing = 0x78 + 0x54 + 0x10;
  // The offset adds the file and section headers (0x60 + 0x18 = 0x78), the directory header (0x54)
  // and the four 4-byte fields that open the chunk (0x10), so it lands on the second 0xFFFFFFFF
  // that Chunk writes. With a single chunk, numbered 0, a next of 0 leads back to itself, and 1
  // and 7 lie outside the directory.
  for (std::uint32_t next : {0u, 1u, 7u}) {
    QByteArray bytes = ChmBytes({{{QStringLiteral("/a.htm"), kTopic}}});
    for (int i = 0; i < 4; ++i) bytes[kNextListing + i] = static_cast<char>(next >> (8 * i));
    QString path = temp_.filePath(QStringLiteral("Kor.chm"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    // Closed before the viewer opens the path, so that no byte still waits in the buffer.
    file.close();
    EXPECT_EQ(Open(path, HH_DISPLAY_TOPIC, QStringLiteral("a.htm")), nullptr) << next;
    ASSERT_FALSE(prompts_.messages().empty());
    // Boxes pile up over the rounds, so the newest one belongs to this file.
    EXPECT_EQ(prompts_.messages().back().text,
              QStringLiteral("A súgófájl sérült: a könyvtára hibás: ") + path);
  }
}

// The defaults describe a section that opens; a case overrides just the fields it is about, so a
// refusal can be put down to them.
struct Compression {
  std::uint32_t windowUnits = 2;  // × 32 KiB
  std::uint64_t blockBytes = 0x8000;
  int blocks = 1;
  std::uint64_t compressedBytes = 0;  // the blocks start at 0
  std::uint64_t resetTableSection = 0;
};

// The compressed section: its control data (reset every 64 KiB), a reset table that lists the
// starts of its blocks, and content (none).
ChmImage CompressedSection(const Compression& compression) {
  const auto [windowUnits, blockBytes, blocks, compressedBytes, resetTableSection] = compression;
  QByteArray control;
  PutLittleEndian(control, 6, 4);
  control.append("LZXC");
  for (std::uint32_t field : {2u, 2u, windowUnits, 1u, 0u, 0u}) PutLittleEndian(control, field, 4);
  QByteArray resets;
  // 0x28 is the length of this header, 4 × 4 + 3 × 8 = 40 bytes, after which the block starts
  // follow, 8 bytes each.
  for (std::uint32_t field : {2u, static_cast<std::uint32_t>(blocks), 8u, 0x28u}) {
    PutLittleEndian(resets, field, 4);
  }
  for (std::uint64_t field : {blockBytes * blocks, compressedBytes, blockBytes}) {
    PutLittleEndian(resets, field, 8);
  }
  for (int block = 0; block < blocks; ++block) PutLittleEndian(resets, 0, 8);
  const QString resetTable = QString::fromLatin1(kChmResetTable);
  // Filled in the order of ChmImage's fields: the objects, a claimed count of 0, which stands for
  // the true one, and the sections. A reset table section of 0 gives the same directory entry as
  // leaving it out of the map.
  return {{{QString::fromLatin1(kChmControlData), control},
           {QStringLiteral("::DataSpace/Storage/MSCompressed/Content"), QByteArray(8, '\0')},
           {resetTable, resets},
           {QStringLiteral("/a.htm"), kTopic}},
          0,
          {{resetTable, resetTableSection}}};
}

TEST_F(HelpFileLimitsTest, CompressionChmlibCannotUseIsRefusedBeforeItReadsIt) {
  // 0x346535449: the eight bytes a damaged file's reset table shared with the file header.
  // Windows of 0 and 2^17 units (2^32 bytes, 0 in chmlib's 32 bits) make it divide by zero.
  // chmlib reads a block into a buffer of the block size and 6 KiB, and a reset table in no
  // section through its decompressor before it has one.
  const std::pair<Compression, bool> cases[] = {
      {{}, true},
      {{.blocks = 1000}, true},
      {{.blockBytes = 0x10000}, true},
      {{.compressedBytes = 0x8000 + 6144}, true},
      {{.blockBytes = 0}, false},
      {{.blockBytes = 0x10001}, false},
      {{.blockBytes = 0x346535449}, false},
      {{.windowUnits = 0}, false},
      {{.windowUnits = 1u << 17}, false},
      {{.blockBytes = 128, .compressedBytes = 8488}, false},
      {{.compressedBytes = 0x8000 + 6145}, false},
      {{.resetTableSection = 1}, false},
      {{.resetTableSection = 4}, false},
  };
  // Several cases sit on both sides of a limit. Blocks of 0x10000 bytes open, 0x10001 do not. A
  // block of 0x8000 has a buffer of 32768 + 6144 = 38912 bytes, so that much compressed data opens
  // and one byte more is refused; for blocks of 128 the buffer is 6272, too small for 8488.
  for (const auto& [compression, opens] : cases) {
    QString reason;
    // The opened file is released at the end of each round, before the next one overwrites it on
    // disk.
    std::unique_ptr<ChmFile> file = ChmFile::Open(Write(CompressedSection(compression)), &reason);
    EXPECT_EQ(file != nullptr, opens)
        << compression.windowUnits << " " << compression.blockBytes << " " << compression.blocks
        << " " << compression.compressedBytes;
    // A successful open leaves the reason empty, and every refused case gives the same text.
    EXPECT_EQ(reason,
              opens ? QString() : QStringLiteral("A súgófájl sérült: a tömörítése nem olvasható"));
  }
}

}  // namespace
}  // namespace meresszim::testing
