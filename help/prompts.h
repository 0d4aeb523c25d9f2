#pragma once
// Every message box and file dialog of the program goes through this interface, so that tests
// answer them deterministically and read back what was shown. DialogPrompts is the real one.

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace meresszim {

enum class PromptIcon { None, Information, Warning, Stop, Question };
enum class PromptButtons { Ok, YesNo };
enum class PromptAnswer { Ok, Yes, No };

struct MessageRequest {
  QWidget* owner = nullptr;  // nullptr: a box without owner
  QString title;
  QString text;
  PromptIcon icon = PromptIcon::None;
  PromptButtons buttons = PromptButtons::Ok;
};

struct FileRequest {
  QWidget* owner = nullptr;
  QString title;
  QString folder;          // where the dialog starts
  QStringList filters;     // "STATISTICA adat fájl (*.sta)" style; the first is selected
  bool mayCreate = false;  // the user may type the name of a file that does not exist yet
};

class Prompts {
 public:
  virtual ~Prompts() = default;
  virtual PromptAnswer ShowMessage(const MessageRequest& request) = 0;
  // The chosen path, or nothing when the user cancelled.
  virtual std::optional<QString> ChooseFile(const FileRequest& request) = 0;
};

class DialogPrompts final : public Prompts {
 public:
  PromptAnswer ShowMessage(const MessageRequest& request) override;
  std::optional<QString> ChooseFile(const FileRequest& request) override;
};

}  // namespace meresszim
