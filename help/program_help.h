#pragma once
// The "Súgó" button of the main window: the program's help file, Sugo.chm, at its start topic
// Sugo.htm. The file lies beside the executable in the build folder and in the shared files of
// an install ("../share/meresszim" from the executable's folder).

#include <memory>

#include "help/html_help.h"

namespace meresszim {

// The folder of the program's shared files when it runs installed, "../share/meresszim" from
// programFolder; it exists only for an installed program.
QString InstalledShareFolder(const QString& programFolder);

// Sugo.chm beside the program when it is there, else in the install's shared files when it is
// there; beside the program otherwise, so that the warning names the first place looked in.
QString ProgramHelpFile(const QString& programFolder);

// Makes HelpViewer at the first press and reuses it at every later one; each press sets
// CHMFile to ProgramHelpFile and HHTopicURL to "Sugo.htm" anew, and asks for the topic with the
// calling window's handle. A missing file is reported in the help class's warning.
// Popups asking for a string take it from stringTable.
void ShowProgramHelp(std::unique_ptr<HTMLHelp>& HelpViewer, Prompts& prompts,
                     const QString& programFolder, HelpPlatform::StringLookup stringTable,
                     WindowHandle CallingForm);

}  // namespace meresszim
