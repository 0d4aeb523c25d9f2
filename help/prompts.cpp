/*
 * Turns message and file requests into Qt dialogs and the user's action into a plain answer.
 * Nothing is kept between calls: each dialog is a local object, and exec() blocks until it is
 * closed, so the answer is ready on return.
 */
#include "help/prompts.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace meresszim {
namespace {

QMessageBox::Icon BoxIcon(PromptIcon icon) {
  switch (icon) {
    case PromptIcon::Information:
      return QMessageBox::Information;
    case PromptIcon::Warning:
      return QMessageBox::Warning;
    case PromptIcon::Stop:
      return QMessageBox::Critical;
    case PromptIcon::Question:
      return QMessageBox::Question;
    case PromptIcon::None:
      // None shares the return below with any value outside the enumeration.
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

PromptAnswer DialogPrompts::ShowMessage(const MessageRequest& request) {
  QMessageBox box(BoxIcon(request.icon), request.title, request.text, QMessageBox::NoButton,
                  request.owner);
  if (request.buttons == PromptButtons::YesNo) {
    box.addButton(QStringLiteral("Igen"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Nem"), QMessageBox::NoRole);
    // "Nem" is both the default and the escape button, so Enter, Esc or closing the box answers
    // No; Yes takes a deliberate choice.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == no ? PromptAnswer::No : PromptAnswer::Yes;
  }
  box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
  box.exec();
  // With a single button there is nothing to tell apart, so closing the box also counts as Ok.
  return PromptAnswer::Ok;
}

std::optional<QString> DialogPrompts::ChooseFile(const FileRequest& request) {
  QFileDialog dialog(request.owner, request.title, request.folder);
  dialog.setNameFilters(request.filters);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // ExistingFile makes the dialog refuse a name that does not exist; AnyFile lets it through.
  dialog.setFileMode(request.mayCreate ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The overwrite question is the program's own, so the dialog never asks it.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Qt's own dialog, not the desktop's: it speaks Hungarian, as the program does, whatever the
  // desktop's language.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

}  // namespace meresszim
