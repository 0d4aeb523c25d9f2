#pragma once
// The "Súgó" button of the main window: the program's help file, Sugo.chm in the program's
// folder, at its start topic Sugo.htm.

#include <memory>

#include "help/html_help.h"

namespace meresszim {

// Makes HelpViewer at the first press and reuses it at every later one; each press sets
// CHMFile and HHTopicURL anew and asks for the topic with the calling window's handle.
void ShowProgramHelp(std::unique_ptr<HTMLHelp>& HelpViewer, Prompts& prompts,
                     WindowHandle CallingForm);

}  // namespace meresszim
