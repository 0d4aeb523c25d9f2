#pragma once
// The "Súgó" button of the main window: the program's help file, Sugo.chm in the program's
// folder, at its start topic Sugo.htm.

#include <memory>

#include "help/html_help.h"

namespace meresszim {

// Makes HelpViewer at the first press and reuses it at every later one; each press sets
// CHMFile to programFolder followed by "/Sugo.chm" and HHTopicURL to "Sugo.htm" anew, and asks
// for the topic with the calling window's handle. A missing file is reported in the help
// class's warning.
void ShowProgramHelp(std::unique_ptr<HTMLHelp>& HelpViewer, Prompts& prompts,
                     const QString& programFolder, WindowHandle CallingForm);

}  // namespace meresszim
