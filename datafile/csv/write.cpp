// Writing a .csv file: a file read keeps the text of every field that did not change.

#include <algorithm>
#include <string>
#include <utility>

#include "datafile/csv/scan.h"
#include "datafile/csv/text.h"
#include "datafile/text_encoding.h"
#include "text/blanks.h"
#include "text/exact_number.h"

namespace meresszim::datafile {
namespace {

std::string_view LineEnd(const CsvDialect& dialect) { return LineEndText(dialect.lineEnd); }

// The text of a whole file is handed on in pieces of about this length.
constexpr std::size_t kPieceLength = std::size_t{1} << 20;

// Writes fields in the dialect of one file.
class FieldWriter {
 public:
  FieldWriter(const CsvSource& source, std::int32_t vars)
      : dialect_(source.dialect()),
        separator_(dialect_.WrittenSeparator()),
        quoteKept_(source.CopiesRows() && source.ReadSeparator() == kNoSeparator && vars > 1) {}

  char separator() const { return separator_; }

  void Number(std::string& out, double value) const {
    if (IsBlankCell(value)) return;
    std::string text = ShortestText(value);
    if (dialect_.decimalMark != '.')
      std::replace(text.begin(), text.end(), '.', dialect_.decimalMark);
    // A decimal comma in a ',' file goes in quotes, as spreadsheets write it.
    const bool quoted = dialect_.quotedNumbers || text.find(separator_) != std::string::npos;
    if (quoted) out += '"';
    out += text;
    if (quoted) out += '"';
  }

  // A text in the file's encoding; fails when the encoding has no place for one of its characters.
  bool Text(std::string& out, std::string_view text, bool quoteAlways) const {
    std::optional<std::string> encoded;
    if (dialect_.windows1250) {
      encoded = Utf8ToWindows1250(text);
      if (!encoded) return false;
      text = *encoded;
    }
    Quoted(out, text, quoteAlways || NeedsQuotes(text));
    return true;
  }

  // A field as it was read. In a file read with one column it may hold the separator that new
  // columns bring, and is quoted then.
  void Kept(std::string& out, std::string_view field) const {
    Quoted(out, field,
           quoteKept_ && !IsQuoted(field) && field.find(separator_) != std::string_view::npos);
  }

 private:
  bool NeedsQuotes(std::string_view text) const {
    // Any separator, not only the file's own, so that the file's dialect stays plain to see.
    return text.empty() || text.find_first_of(",;\t\"\r\n") != std::string_view::npos ||
           text.find(separator_) != std::string_view::npos || text.starts_with(kByteOrderMark);
  }

  static void Quoted(std::string& out, std::string_view text, bool quote) {
    if (!quote) {
      out += text;
      return;
    }
    out += '"';
    for (char c : text) {
      out += c;
      if (c == '"') out += '"';
    }
    out += '"';
  }

  const CsvDialect& dialect_;
  char separator_;
  bool quoteKept_;
};

class RowWriter {
 public:
  RowWriter(const Table& table, const Origin& origin, const CsvSource& source)
      : table_(table),
        origin_(origin),
        source_(source),
        fields_(source, table.vars()),
        copyWhole_(source.CopiesRows() && origin.ColumnsInPlace() && origin.columns() > 0 &&
                   source.ReadSeparator() != kNoSeparator) {}

  // Each writes its row and returns the line end that goes after it: a row read keeps its own.
  // Nothing when a name or a text cell has a character that the file's encoding cannot write.
  std::optional<std::string_view> Header(std::string& out) {
    std::vector<std::string_view> read;
    if (source_.CopiesRows()) source_.Fields(0, read);
    for (std::int32_t var = 1; var <= table_.vars(); ++var) {
      if (var > 1) out += fields_.separator();
      const std::int32_t column = origin_.Column(var);
      if (column != Origin::kNew && !origin_.NameChanged(column) && source_.CopiesRows()) {
        fields_.Kept(out, read[static_cast<std::size_t>(column)]);
      } else if (!fields_.Text(out, table_.Name(var), source_.dialect().quotedNames)) {
        return std::nullopt;
      }
    }
    return LineEndAfter(0);
  }

  std::optional<std::string_view> Row(std::string& out, std::int32_t caseNo) {
    const std::int32_t row = origin_.Row(caseNo);
    if (row == Origin::kNew) {
      Cells(out, caseNo, 1);
      return LineEnd(source_.dialect());
    }
    if (copyWhole_ && !origin_.RowChanged(row)) {
      out += source_.RowText(row + 1);
      if (origin_.columns() < table_.vars()) out += fields_.separator();
      Cells(out, caseNo, origin_.columns() + 1);
      return LineEndAfter(row + 1);
    }
    if (source_.CopiesRows()) source_.Fields(row + 1, read_);
    for (std::int32_t var = 1; var <= table_.vars(); ++var) {
      if (var > 1) out += fields_.separator();
      const std::int32_t column = origin_.Column(var);
      const bool untouched = column != Origin::kNew && !origin_.Changed({row, column});
      if (untouched && source_.CopiesRows()) {
        fields_.Kept(out, read_[static_cast<std::size_t>(column)]);
      } else if (std::optional<std::string> text =
                     untouched ? origin_.Text(var, caseNo) : std::nullopt) {
        if (!fields_.Text(out, *text, false)) return std::nullopt;
      } else {
        fields_.Number(out, table_.Get(var, caseNo));
      }
    }
    return LineEndAfter(row + 1);
  }

 private:
  // A last row read without a line end gets one when rows are written behind it.
  std::string_view LineEndAfter(std::int32_t row) const {
    if (!source_.CopiesRows() || source_.LineEndOf(row).empty()) {
      return LineEnd(source_.dialect());
    }
    return source_.LineEndOf(row);
  }

  // Variables from..vars of a case, as new cells.
  void Cells(std::string& out, std::int32_t caseNo, std::int32_t from) const {
    for (std::int32_t var = from; var <= table_.vars(); ++var) {
      if (var > from) out += fields_.separator();
      fields_.Number(out, table_.Get(var, caseNo));
    }
  }

  const Table& table_;
  const Origin& origin_;
  const CsvSource& source_;
  FieldWriter fields_;
  bool copyWhole_;
  std::vector<std::string_view> read_;
};

// A file of at most one variable ends with a line end even when it was read without one, so that
// a blank last case (an empty line) is not lost.
bool EndsWithLineEnd(const Table& table, const CsvDialect& dialect) {
  return dialect.finalLineEnd || table.vars() <= 1;
}

// The text, made in UTF-8, in the file's own encoding: a UTF-16 file is written whole in UTF-16.
Outcome<std::string> InFileEncoding(std::string text, const CsvDialect& dialect) {
  if (!dialect.utf16) return text;
  std::optional<std::string> encoded = Utf8ToUtf16(text, *dialect.utf16);
  if (!encoded) {
    return BadArgument(
        "Egy változó neve nem érvényes UTF-8 szöveg, ezért a fájl UTF-16 "
        "kódolásában nem írható le.");
  }
  return std::move(*encoded);
}

Failure UnwritableText(std::int32_t caseNo) {
  return BadArgument("A fájl " + std::to_string(caseNo) +
                     ". esetének egyik szöveges cellájában olyan betű áll, amely a fájl "
                     "Windows-1250 kódolásában nem írható le, ezért a fájl nem készült el.");
}

// The text of a file as it is made, handed on in pieces in the file's own encoding, so that the
// whole of it is never held at once.
class Pieces {
 public:
  Pieces(const CsvDialect& dialect, const FileSink& sink) : dialect_(dialect), sink_(sink) {}

  // Where the text made goes until it is handed on.
  std::string& text() { return text_; }
  std::uint64_t length() const { return length_; }

  // Hands on the text made so far; pieces are cut between rows, so between characters.
  MaybeFailure HandOn() {
    Outcome<std::string> piece = InFileEncoding(std::exchange(text_, {}), dialect_);
    if (!piece.ok()) return piece.failure();
    if (MaybeFailure failed = sink_(piece.value(), length_)) return failed;
    length_ += piece.value().size();
    text_ = std::move(piece.value());  // its room serves the next piece
    text_.clear();
    return std::nullopt;
  }

 private:
  const CsvDialect& dialect_;
  const FileSink& sink_;
  std::string text_;
  std::uint64_t length_ = 0;
};

}  // namespace

std::shared_ptr<const CsvSource> CsvSource::WrittenAs(CsvDialect dialect) const {
  auto source = std::make_shared<CsvSource>(*this);
  source->written_ = dialect;
  return source;
}

const std::vector<CellPlace>& CsvSource::TextCells() const {
  static const std::vector<CellPlace> none;
  if (read_ == nullptr) return texts_ != nullptr ? texts_->TextCells() : none;
  return read_->textCells;
}

std::string CsvSource::Text(CellPlace place) const {
  if (read_ == nullptr) return texts_->Text(place);
  std::vector<std::string_view> fields;
  Fields(place.row + 1, fields);
  std::string text = Unquoted(fields[static_cast<std::size_t>(place.column)]);
  if (!read_->dialect.windows1250) return text;
  return Windows1250ToUtf8(text).value_or(text);
}

std::string_view CsvSource::RowText(std::int32_t row) const {
  const std::vector<std::uint32_t>& starts = read_->rowStarts;
  const auto at = static_cast<std::size_t>(row);
  std::string_view text =
      std::string_view(read_->bytes).substr(starts[at], starts[at + 1] - starts[at]);
  while (text.ends_with('\n') || text.ends_with('\r')) text.remove_suffix(1);
  return text;
}

std::string_view CsvSource::LineEndOf(std::int32_t row) const {
  const std::vector<std::uint32_t>& starts = read_->rowStarts;
  const auto at = static_cast<std::size_t>(row);
  const std::size_t end = starts[at] + RowText(row).size();
  return std::string_view(read_->bytes).substr(end, starts[at + 1] - end);
}

std::string_view CsvSource::Trailer() const {
  if (!CopiesRows()) return {};
  return std::string_view(read_->bytes).substr(read_->rowStarts.back());
}

void CsvSource::Fields(std::int32_t row, std::vector<std::string_view>& fields) const {
  // With its line end, so that the row splits as it did when the file was read.
  const std::vector<std::uint32_t>& starts = read_->rowStarts;
  const auto at = static_cast<std::size_t>(row);
  CsvScanner scanner(std::string_view(read_->bytes).substr(starts[at], starts[at + 1] - starts[at]),
                     read_->dialect.separator);
  static_cast<void>(scanner.Next(fields));  // the row was split once already, without a failure
}

namespace {

// Whether the text made so far, which starts with the header, reads with the separator it was
// written with: kept fields (names read with one column, or with a separator inside) could make
// another one split the header and the rows written just as well.
MaybeFailure ReadsWithItsSeparator(std::string_view text, const CsvDialect& dialect,
                                   std::int32_t vars) {
  if (dialect.byteOrderMark) text.remove_prefix(kByteOrderMark.size());
  const char written = vars >= 2 ? dialect.WrittenSeparator() : kNoSeparator;
  Outcome<char> read = DetectSeparator(text);
  if (read.ok() && read.value() == written) return std::nullopt;
  return BadArgument(
      "Így írva a fájl sorait más elválasztó is tagolhatná, és visszaolvasva nem ugyanazt a "
      "táblázatot adná, ezért a fájl nem íródott meg.");
}

}  // namespace

Outcome<std::uint64_t> WriteCsvFile(const Table& table, const Origin& origin,
                                    const CsvSource& source, std::int32_t lastCase,
                                    const FileSink& sink) {
  const CsvDialect& dialect = source.dialect();
  RowWriter rows(table, origin, source);
  Pieces out(dialect, sink);
  std::string& text = out.text();
  if (dialect.byteOrderMark) text += kByteOrderMark;
  const std::optional<std::string_view> headerEnd = rows.Header(text);
  if (!headerEnd) {
    return BadArgument(
        "Egy változó nevében olyan betű áll, amely a fájl Windows-1250 "
        "kódolásában nem írható le.");
  }
  std::string_view lineEnd = *headerEnd;
  // The first rows, which the reader decides the separator from, are checked before any byte is
  // handed on.
  bool checked = false;
  const auto check = [&]() -> MaybeFailure {
    if (std::exchange(checked, true)) return std::nullopt;
    return ReadsWithItsSeparator(text, dialect, table.vars());
  };
  const auto handOn = [&]() -> MaybeFailure {
    if (MaybeFailure failed = check()) return failed;
    return out.HandOn();
  };
  for (std::int32_t caseNo = 1; caseNo <= lastCase; ++caseNo) {
    text += lineEnd;
    const std::optional<std::string_view> rowEnd = rows.Row(text, caseNo);
    if (!rowEnd) return UnwritableText(caseNo);
    lineEnd = *rowEnd;
    if (caseNo == kSampleRows + 1) {
      if (MaybeFailure failed = check()) return *failed;
    }
    if (text.size() >= kPieceLength) {
      if (MaybeFailure failed = handOn()) return *failed;
    }
  }
  const std::string_view trailer = source.Trailer();
  if (EndsWithLineEnd(table, dialect) || !trailer.empty()) text += lineEnd;
  text += trailer;
  if (MaybeFailure failed = handOn()) return *failed;
  return out.length();
}

Outcome<std::string> CsvAppendedRows(const Table& table, const Origin& origin,
                                     const CsvSource& source, std::int32_t first,
                                     std::int32_t last) {
  const CsvDialect& dialect = source.dialect();
  const bool lineEndAfter = EndsWithLineEnd(table, dialect);
  RowWriter rows(table, origin, source);
  std::string text;
  for (std::int32_t caseNo = first; caseNo <= last; ++caseNo) {
    if (!lineEndAfter) text += LineEnd(dialect);
    const std::optional<std::string_view> lineEnd = rows.Row(text, caseNo);
    if (!lineEnd) return UnwritableText(caseNo);
    if (lineEndAfter) text += *lineEnd;
  }
  return InFileEncoding(std::move(text), dialect);
}

}  // namespace meresszim::datafile
