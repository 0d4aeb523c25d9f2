/*
 * Stands in for the user in tests: each call first records its request, then takes the oldest
 * primed reply. Messages and file dialogs have separate queues, so the order between the two kinds
 * is not checked.
 */
#include "tests/support/scripted_prompts.h"

namespace meresszim::testing {

PromptAnswer ScriptedPrompts::ShowMessage(const MessageRequest& request) {
  messages_.push_back(request);
  if (answers_.empty()) {
    return request.buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Ok;
  }
  PromptAnswer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

std::optional<QString> ScriptedPrompts::ChooseFile(const FileRequest& request) {
  fileRequests_.push_back(request);
  if (files_.empty()) return std::nullopt;
  const QString path = files_.front();
  files_.pop_front();
  // An empty path is used up like any other.
  if (path.isEmpty()) return std::nullopt;
  return path;
}

void ScriptedPrompts::Clear() {
  answers_.clear();
  files_.clear();
  messages_.clear();
  fileRequests_.clear();
}

}  // namespace meresszim::testing
