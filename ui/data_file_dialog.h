#pragma once
// The file dialog of the window, shared by the result file and the design file: it starts in the
// data folder and offers the program's data-file formats, the binary one first.

#include <QString>
#include <optional>

#include "ui/window_services.h"

class QWidget;

namespace meresszim {

// "Adatok" below the program's folder, or below the user's documents folder for an installed
// program, created when missing; where it cannot be created there, "Adatok" in the user's home
// folder.
QString DataFolder(const QString& programFolder);

enum class FileChoice { ExistingFile, MayCreate };

// The chosen path, or nothing when the user cancelled. With MayCreate the user may type the name
// of a file that does not exist yet; nothing is added to a typed name.
std::optional<QString> ChooseDataFile(const WindowServices& services, QWidget* owner,
                                      FileChoice choice);

}  // namespace meresszim
