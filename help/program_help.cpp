#include "help/program_help.h"

namespace meresszim {

void ShowProgramHelp(std::unique_ptr<HTMLHelp>& HelpViewer, Prompts& prompts,
                     const QString& programFolder, WindowHandle CallingForm) {
  if (!HelpViewer) {
    HelpPlatform platform = HelpPlatform::ForProgram();
    platform.programFolder = programFolder;
    HelpViewer = std::make_unique<HTMLHelp>(prompts, std::move(platform));
  }
  HelpViewer->SetCHMFile(programFolder + QStringLiteral("/Sugo.chm"));
  HelpViewer->SetHHTopicURL(QStringLiteral("Sugo.htm"));
  HelpViewer->HHDisplayTopicURL(CallingForm);
}

}  // namespace meresszim
