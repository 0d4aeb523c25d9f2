/*
 * Finds the program's help file and shows it through one HTMLHelp object that the caller owns.
 * ProgramHelpFile tests the disk at every request, so a file that appears while the program runs
 * is found at the next one.
 */
#include "help/program_help.h"

#include <QDir>
#include <QFileInfo>

namespace meresszim {
namespace {

const QString kHelpFileName = QStringLiteral("Sugo.chm");

}  // namespace

QString InstalledShareFolder(const QString& programFolder) {
  // cleanPath resolves the ".." in the text alone: "/opt/app/bin" gives
  // "/opt/app/share/meresszim".
  return QDir::cleanPath(programFolder + QStringLiteral("/../share/meresszim"));
}

QString ProgramHelpFile(const QString& programFolder) {
  const QString beside = programFolder + QLatin1Char('/') + kHelpFileName;
  const QString installed = InstalledShareFolder(programFolder) + QLatin1Char('/') + kHelpFileName;
  return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

void ShowProgramHelp(std::unique_ptr<HTMLHelp>& HelpViewer, Prompts& prompts,
                     const QString& programFolder, HelpPlatform::StringLookup stringTable,
                     WindowHandle CallingForm) {
  // The string table is taken over only while the object is made; a later call's stringTable goes
  // unused.
  if (!HelpViewer) {
    HelpPlatform platform = HelpPlatform::ForProgram();
    platform.programFolder = programFolder;
    platform.stringResource = std::move(stringTable);
    HelpViewer = std::make_unique<HTMLHelp>(prompts, std::move(platform));
  }
  HelpViewer->SetCHMFile(ProgramHelpFile(programFolder));
  HelpViewer->SetHHTopicURL(QStringLiteral("Sugo.htm"));
  HelpViewer->HHDisplayTopicURL(CallingForm);
}

}  // namespace meresszim
