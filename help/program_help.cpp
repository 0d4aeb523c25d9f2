#include "help/program_help.h"

#include <QCoreApplication>

namespace meresszim {

void ShowProgramHelp(std::unique_ptr<HTMLHelp>& HelpViewer, Prompts& prompts,
                     WindowHandle CallingForm) {
  if (!HelpViewer) HelpViewer = std::make_unique<HTMLHelp>(prompts);
  HelpViewer->SetCHMFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Sugo.chm"));
  HelpViewer->SetHHTopicURL(QStringLiteral("Sugo.htm"));
  HelpViewer->HHDisplayTopicURL(CallingForm);
}

}  // namespace meresszim
