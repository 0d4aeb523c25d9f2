#pragma once
// Prompts for tests: answers come from a queue primed by the test, and every request is kept so
// that the test can read back what was shown. An unprimed message is answered Ok (or No for a
// question); an unprimed file dialog, or one primed with an empty path, counts as cancelled.

#include <deque>
#include <vector>

#include "help/prompts.h"

namespace meresszim::testing {

class ScriptedPrompts final : public Prompts {
 public:
  void QueueAnswer(PromptAnswer answer) { answers_.push_back(answer); }
  void QueueFile(QString path) { files_.push_back(std::move(path)); }

  PromptAnswer ShowMessage(const MessageRequest& request) override;
  std::optional<QString> ChooseFile(const FileRequest& request) override;

  const std::vector<MessageRequest>& messages() const { return messages_; }
  const std::vector<FileRequest>& fileRequests() const { return fileRequests_; }
  void Clear();

 private:
  std::deque<PromptAnswer> answers_;
  std::deque<QString> files_;
  std::vector<MessageRequest> messages_;
  std::vector<FileRequest> fileRequests_;
};

}  // namespace meresszim::testing
