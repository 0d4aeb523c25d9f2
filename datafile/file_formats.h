#pragma once
// The data-file formats that the operations of datafile/sta.h read and write, one row each: what
// the window's file dialog, the command line's texts and the tests need to know of a format, and
// what the library itself chooses by. A new format is its own files plus one row of this table
// (datafile/file_formats.cpp).

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace meresszim {

namespace datafile {
class Format;
// The format of path's extension.
const Format& FormatFor(const std::string& path);
}  // namespace datafile

// How logging a measurement (filling the blank last case and adding one behind it) reaches the
// disk.
enum class StaLogging {
  InPlace,    // written in place behind the stored cases: the cost does not grow with the file
  WholeFile,  // the whole file is written anew and takes the old one's place
};

// The longest variable name a format holds; a longer one is refused, never cut.
struct StaNameLimit {
  enum class Unit { Bytes, Characters, Utf16Units };  // of the name's UTF-8
  std::size_t length;
  Unit unit;
};

struct StaFileFormat {
  std::string_view extension;  // with its dot, in lower case; a path's matches in any case
  std::string_view filter;     // the file dialog's filter
  bool holdsText;              // whether it holds text cells (StaGetText)
  // Whether a new file is made under its extension. A .txt file is read as delimited text and
  // written back in its own dialect, but none is made: tools mean different formats by the name.
  bool newFiles;
  StaLogging logging;
  bool distinctNames;                   // whether two variables may not share a name
  std::optional<StaNameLimit> names;    // nothing: names of any length
  const datafile::Format& (*format)();  // the library's reader and writer of the format
};

// Every format, the binary .sta first.
std::span<const StaFileFormat> StaFileFormats();
// The format of path's extension, in any case; .sta for a path that ends in none of them.
const StaFileFormat& StaFileFormatFor(std::string_view path);
// The extensions as a text lists them: ".sta, .csv, .txt, .xlsx, .sav vagy .dta".
std::string StaExtensionList();
// The same of the formats that new files are made in: ".sta, .csv, .xlsx, .sav vagy .dta".
std::string StaNewFileExtensionList();
// Why no new file is made at path, or nothing: its extension is that of a format read only
// (.txt), or of another program's format (.ods, .xls, .json, ...), which a .sta file under that
// name would only pass for.
std::optional<std::string> StaNewFileRefusal(std::string_view path);

}  // namespace meresszim
