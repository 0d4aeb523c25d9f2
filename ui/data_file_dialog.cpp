#include "ui/data_file_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "datafile/file_formats.h"
#include "help/program_help.h"
#include "ui/messages.h"

namespace meresszim {
namespace {

const QString kDataFolderName = QStringLiteral("Adatok");

}  // namespace

QString DataFolder(const QString& programFolder) {
  // An installed program's folder belongs to the system, so its data go to the user's documents.
  const QString first = QDir(InstalledShareFolder(programFolder)).exists()
                            ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                            : programFolder;
  for (const QString& parent : {first, QDir::homePath()}) {
    if (parent.isEmpty()) continue;  // no documents folder known; an empty path is the current one
    QDir dir(parent);
    // A read-only Adatok that is already there passes mkpath but cannot take a file.
    const QString folder = dir.filePath(kDataFolderName);
    if (dir.mkpath(kDataFolderName) && QFileInfo(folder).isWritable()) return folder;
  }
  return programFolder;
}

std::optional<QString> ChooseDataFile(const WindowServices& services, QWidget* owner,
                                      FileChoice choice) {
  FileRequest request;
  request.owner = owner;
  request.title = QStringLiteral("Megnyitás");
  request.folder = DataFolder(services.programFolder);
  for (const StaFileFormat& format : StaFileFormats()) {
    if (choice == FileChoice::MayCreate && !format.newFiles) continue;
    request.filters << ToQString(format.filter);
  }
  request.mayCreate = choice == FileChoice::MayCreate;
  return services.prompts->ChooseFile(request);
}

}  // namespace meresszim
