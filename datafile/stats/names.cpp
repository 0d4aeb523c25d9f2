/*
 * Decides whether variable names fit a .sav or .dta file and words the refusal. One check walks
 * the table's UTF-8 names for length, encoding and duplicates and stops at the first bad one. The
 * other tries a single name on ReadStat itself and turns its error code into a reason. Neither
 * calls the other, so passing one says nothing about the other. No state is kept between calls.
 */
#include "datafile/stats/names.h"

#include <readstat.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_map>

#include "datafile/text_encoding.h"

namespace meresszim::datafile {
namespace {

// Counts the bytes that do not continue a UTF-8 character: "é" is C3 A9, where A9 is skipped,
// giving 1. This holds only for valid UTF-8.
std::size_t Characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::optional<std::string> LengthRefusal(StatsKind kind, const std::string& name) {
  if (name.empty()) return "üres";
  // Must come before the .dta length test, whose character count relies on valid UTF-8.
  if (!IsUtf8(name)) return "nem érvényes UTF-8 szöveg";
  if (kind == StatsKind::Sav && name.size() > kSavNameBytes) {
    return "hosszabb 64 bájtnál";
  }
  if (kind == StatsKind::Dta && Characters(name) > kDtaNameCharacters) {
    return "hosszabb 32 karakternél";
  }
  return std::nullopt;
}

// Reports every byte as written, so that the trial file goes nowhere and the writer carries on.
ssize_t Discard(const void*, std::size_t size, void*) { return static_cast<ssize_t>(size); }

// What the writer says of a file holding one variable named `name`.
readstat_error_t WriterVerdict(StatsKind kind, long version, const std::string& name) {
  std::unique_ptr<readstat_writer_t, decltype(&readstat_writer_free)> writer(readstat_writer_init(),
                                                                             readstat_writer_free);
  readstat_set_data_writer(writer.get(), Discard);
  if (version != 0) {
    readstat_writer_set_file_format_version(writer.get(), static_cast<std::uint8_t>(version));
  }
  readstat_add_variable(writer.get(), name.c_str(), READSTAT_TYPE_DOUBLE, 0);
  // The first row is where the writer checks the names.
  const readstat_error_t begun = kind == StatsKind::Sav
                                     ? readstat_begin_writing_sav(writer.get(), nullptr, 1)
                                     : readstat_begin_writing_dta(writer.get(), nullptr, 1);
  // A failed start is returned as it is; the row is begun only after a successful one.
  return begun != READSTAT_OK ? begun : readstat_begin_row(writer.get());
}

// Names of a .sav file are the same whatever the case of their letters.
std::string Key(StatsKind kind, std::string name) {
  // "Age" and "AGE" share the key "AGE" in a .sav file but stay two names in a .dta file.
  if (kind == StatsKind::Sav) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  }
  return name;
}

}  // namespace

std::optional<std::string> RefusedName(StatsKind kind, long version, const std::string& name) {
  switch (WriterVerdict(kind, version, name)) {
    case READSTAT_OK:
      return std::nullopt;
    case READSTAT_ERROR_NAME_BEGINS_WITH_ILLEGAL_CHARACTER:
      return "nem kezdődhet ezzel a karakterrel";
    case READSTAT_ERROR_NAME_CONTAINS_ILLEGAL_CHARACTER:
      return "nem megengedett karaktert tartalmaz";
    case READSTAT_ERROR_NAME_IS_RESERVED_WORD:
      return "a formátum foglalt szava";
    case READSTAT_ERROR_NAME_IS_TOO_LONG:
      return "túl hosszú";
    default:
      return "nem megengedett";
  }
}

// `reason` is a predicate that continues the sentence after the quoted name; `var` counts from 1.
Failure NameFailure(StatsKind kind, const Table& table, std::int32_t var,
                    const std::string& reason) {
  return BadArgument("A fájl " + std::to_string(var) + ". változójának neve („" + table.Name(var) +
                     "”) " + reason + ". Ilyen nevet a " +
                     (kind == StatsKind::Sav ? ".sav" : ".dta") +
                     " fájl nem tud tárolni, ezért a fájl nem készült el.");
}

MaybeFailure CheckNames(StatsKind kind, const Table& table) {
  std::unordered_map<std::string, std::int32_t> seen;
  for (std::int32_t var = 1; var <= table.vars(); ++var) {
    if (auto refusal = LengthRefusal(kind, table.Name(var))) {
      return NameFailure(kind, table, var, *refusal);
    }
    // A duplicate leaves the earlier entry in place, so at->second is the number of the first
    // variable with that name.
    const auto [at, fresh] = seen.emplace(Key(kind, table.Name(var)), var);
    if (!fresh) {
      return NameFailure(kind, table, var,
                         "egyezik a(z) " + std::to_string(at->second) + ". változó nevével");
    }
  }
  return std::nullopt;
}

}  // namespace meresszim::datafile
