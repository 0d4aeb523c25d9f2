// meresszim class report MAPPA [--out FÁJL]: one row per student, their best result against the
// true optimum of their variant; on screen, or as .csv, .xlsx (through the data-file library) or
// a self-contained .html table.

#include <ostream>

#include "app/cli_class_pictures.h"
#include "app/cli_experiment.h"
#include "app/cli_locale.h"
#include "app/cli_options.h"
#include "app/cli_report.h"
#include "app/cli_table.h"
#include "app/command_line.h"
#include "app/file_extension.h"
#include "classroom/class_folder.h"
#include "classroom/class_report.h"
#include "classroom/report_file.h"
#include "classroom/sqlite_store.h"
#include "text/exact_number.h"
#include "text/markup.h"

namespace meresszim {
namespace {

constexpr const char* kUsage =
    "Használat: meresszim class report MAPPA [--out FÁJL] [--pictures MAPPA]\n"
    "Diákonként egy sor: a mérések száma és a keret, az eddigi legjobb eredmény (a class new\n"
    "--goal szerint a legnagyobb vagy a legkisebb) és a faktorértékei, a diák változatának\n"
    "valódi optimuma és a helye, a kettő távolsága (tavolsag: a modell faktorain a legnagyobb\n"
    "eltérés a faktor tartományának arányában, 0 az optimumban, legfeljebb 1) és az eredmények\n"
    "eltérése, végül az utolsó mérés ideje (UTC).\n"
    "--out FÁJL: .csv (a számformátum beállítása szerinti tagolással), .xlsx vagy .html (önálló\n"
    "táblázat); nélküle (és a --pictures nélkül) a képernyőre.\n"
    "--pictures MAPPA: diákonként egy kép (NN-NÉV.png) a változata felületéről, mint a surface\n"
    "parancsnál, a diák méréseivel mint pontokkal, a diák nevével a címben.\n";

// A missing value gives an empty cell, so it stays distinct from a real 0, which is printed as a
// number.
std::string Shown(const std::optional<double>& value) { return value ? ShortNumber(*value) : ""; }

// The position in bestPlace is the factor's number, so the values have to come in factor order.
// Two values give the first factor's name, " = " and its value, then ", " and the same for the
// second. An empty bestPlace gives an empty cell.
std::string BestPlaceText(const StudentReport& s) {
  std::string text;
  for (std::size_t i = 0; i < s.bestPlace.size(); ++i) {
    // The parentheses are needed because + binds tighter than ?:. FactorName counts from 1 while i
    // counts from 0, hence the + 1.
    text +=
        (i ? ", " : "") + FactorName(static_cast<int>(i) + 1) + " = " + ShortNumber(s.bestPlace[i]);
  }
  return text;
}

// The budget belongs to the class and not to the student, so each row repeats the same text; a
// class without a budget leaves the column blank.
std::string BudgetText(const ClassReport& report) {
  return report.budget ? std::to_string(*report.budget) : "";
}

// The order here is the order of the cells in ScreenRows, so a column has to be added or moved in
// both places. The first of each pair tells apart the two columns titled "Helye": one is the place
// of the student's best result, the other that of the true optimum. HtmlReport uses just the
// second of each pair.
const TextTableHeader kScreenHeader = {
    {"nev", "Név"},         {"meresek", "Mérések"},
    {"keret", "Keret"},     {"legjobb", "Legjobb"},
    {"hely", "Helye"},      {"optimum", "Optimum"},
    {"ohely", "Helye"},     {"tavolsag", "Távolság"},
    {"elteres", "Eltérés"}, {"utolso", "Utolsó mérés"},
};

// The screen table and the .html table are both built from these rows, so a change here shows in
// both. The .csv and .xlsx files do not pass through here: SaveReportFile gets the report itself.
TextTableRows ScreenRows(const ClassReport& report) {
  TextTableRows rows;
  for (const StudentReport& s : report.students) {
    // The optimum can be missing, so it is tested before it is dereferenced; its place is then
    // left blank, like the other missing values.
    rows.push_back({s.name, std::to_string(s.used), BudgetText(report), Shown(s.best),
                    BestPlaceText(s), Shown(s.optimumValue),
                    s.optimum ? PlaceText(s.state, *s.optimum) : "", Shown(s.distance),
                    Shown(s.resultGap), s.lastTime});
  }
  return rows;
}

// AppendMarkupEscaped adds to a string it is given; returning a new one lets HtmlReport use the
// result inside an expression.
std::string HtmlEscaped(std::string_view text) {
  std::string escaped;
  AppendMarkupEscaped(escaped, text);
  return escaped;
}

// The style stands in the page itself, so the table can be passed on as a single file. Cells are
// aligned right for the numbers, except the first column, which holds the names. A class without
// students still gives a valid table with its header row.
std::string HtmlReport(const ClassReport& report) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"hu\"><head><meta charset=\"utf-8\"><title>Az osztály "
      "eredményei</title>\n<style>table{border-collapse:collapse;font-family:sans-serif}"
      "td,th{border:1px solid #999;padding:2px 6px}td{text-align:right}"
      "td:first-child{text-align:left}</style></head><body>\n<table>\n<tr>";
  for (const auto& column : kScreenHeader) html += "<th>" + HtmlEscaped(column.second) + "</th>";
  html += "</tr>\n";
  for (const auto& row : ScreenRows(report)) {
    html += "<tr>";
    // Names are free text, so every cell is escaped, not just those that look as if they need it.
    for (const std::string& cell : row) html += "<td>" + HtmlEscaped(cell) + "</td>";
    html += "</tr>\n";
  }
  return html + "</table>\n</body></html>\n";
}

// Runs after ReportFormatRefusal has let the path through, so what is left for SaveReportFile is
// .csv or .xlsx. The dialect passed on follows the number settings of the command line.
std::optional<std::string> WriteReport(const ClassReport& report, const std::string& path) {
  if (LowerCaseExtension(path) == ".html") {
    const auto failure = SaveTextFile(path, HtmlReport(report));
    // One branch has to be spelled out as an optional, since a string and nullopt have no common
    // type for ?: to choose.
    return failure ? std::optional<std::string>(path + ": " + *failure) : std::nullopt;
  }
  return SaveReportFile(report, path, CommandLineCsvDialect());
}

// The report's own formats, checked before anything is written: a file of another extension
// would be made as a .sta file, and the pictures would be left behind by a report that failed.
std::optional<std::string> ReportFormatRefusal(const std::optional<std::string>& path) {
  // Without --out there is no report file, so there is no format to refuse.
  if (!path) return std::nullopt;
  const std::string extension = LowerCaseExtension(*path);
  // The extension is compared in lower case, so "jegyek.CSV" passes, while a name without an
  // extension is refused.
  if (extension == ".csv" || extension == ".xlsx" || extension == ".html") return std::nullopt;
  return "A jelentés .csv, .xlsx vagy .html fájlba írható: " + *path;
}

// The report and the pictures never take the place of the class folder's own files, which the
// report reads or which the class cannot do without.
std::optional<std::string> OutputThatIsAClassFile(const ClassReport& report,
                                                  const std::string& folder,
                                                  const std::optional<std::string>& path,
                                                  const std::optional<std::string>& pictures) {
  // The picture names come from the same function that WriteClassPictures uses, so the paths
  // checked are exactly the paths written. If the naming changes, it has to change there.
  std::vector<std::string> outputs =
      pictures ? ClassPicturePaths(report, *pictures) : std::vector<std::string>();
  if (path) outputs.push_back(*path);
  const std::vector<std::string> classFiles = ClassFolderFiles(folder);
  // OutputThatIsAnInput takes optional strings, so the list is rebuilt from its iterators, with
  // each element converted.
  return OutputThatIsAnInput(outputs, {classFiles.begin(), classFiles.end()});
}

}  // namespace

// The report is computed and both output checks pass before the first file is written, so a
// refused path leaves nothing behind. Wrong arguments, a class that cannot be opened and refused
// outputs end with kExitBadInput; a report that cannot be computed or written ends with
// kExitFailure.
int RunClassReportCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  OptionSet options;
  if (auto status = ReadCommandOptions(args, {"--out", "--pictures"}, kUsage, out, err, options))
    return *status;
  if (options.plain.size() != 1) return FailCommand(err, "Egy mappát kell megadni.", kExitBadInput);
  auto store = OpenSqliteClass(ClassFile(options.plain[0], kClassDatabaseName), false);
  if (!store) return FailCommand(err, store.error(), kExitBadInput);
  const auto report = ReportClass(*store.value());
  if (!report) return FailCommand(err, report.error(), kExitFailure);
  const auto path = options.Value("--out");
  const auto pictures = options.Value("--pictures");
  // This check needs the finished report, because the picture paths contain the students' names.
  // It comes before the format check, so an --out that is a class file is told as such even when
  // its extension would be refused too.
  if (auto same = OutputThatIsAClassFile(report.value(), options.plain[0], path, pictures)) {
    return FailCommand(err, *same, kExitBadInput);
  }
  if (auto refusal = ReportFormatRefusal(path)) return FailCommand(err, *refusal, kExitBadInput);
  // The pictures are written before the report. If one fails, the command stops without a report,
  // and the pictures already written stay in the folder.
  if (pictures) {
    if (auto failure = WriteClassPictures(report.value(), *pictures, out)) {
      return FailCommand(err, *failure, kExitFailure);
    }
  }
  // With --pictures alone the table is not printed; the output is then the line WriteClassPictures
  // writes for each file.
  if (!path) {
    if (!pictures) WriteScreenTable(kScreenHeader, ScreenRows(report.value()), out);
    return 0;
  }
  if (auto failure = WriteReport(report.value(), *path)) {
    return FailCommand(err, *failure, kExitFailure);
  }
  out << "Megírva: " << *path << '\n';
  return 0;
}

}  // namespace meresszim
