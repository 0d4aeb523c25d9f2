#include "ui/data_file_dialog.h"

#include <QDir>

namespace meresszim {
namespace {

const QString kDataFolderName = QStringLiteral("Adatok");

}  // namespace

QString DataFolder(const QString& programFolder) {
  for (const QString& parent : {programFolder, QDir::homePath()}) {
    QDir dir(parent);
    if (dir.mkpath(kDataFolderName)) return dir.filePath(kDataFolderName);
  }
  return programFolder;
}

std::optional<QString> ChooseDataFile(const WindowServices& services, QWidget* owner,
                                      FileChoice choice) {
  FileRequest request;
  request.owner = owner;
  request.title = QStringLiteral("Megnyitás");
  request.folder = DataFolder(services.programFolder);
  request.filters = {QStringLiteral("STATISTICA adat fájl (*.sta)"),
                     QStringLiteral("CSV adat fájl (*.csv)")};
  request.mayCreate = choice == FileChoice::MayCreate;
  return services.prompts->ChooseFile(request);
}

}  // namespace meresszim
