#pragma once
// A help object on fresh state: a temporary folder with a program folder and a store of its
// own, scripted prompts, and a viewer that records every call and answers with a fixed handle.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "help/html_help.h"
#include "tests/support/scripted_prompts.h"

namespace meresszim::testing {

struct ViewerCall {
  WindowHandle owner;
  std::optional<QString> file;
  HelpCommand command;
  HelpDatum datum;
};

class RecordingViewer final : public HelpViewerApi {
 public:
  WindowHandle HtmlHelpA(WindowHandle owner, const std::optional<QString>& file,
                         HelpCommand command, const HelpDatum& datum) override {
    calls.push_back({owner, file, command, datum});
    return answer;
  }

  WindowHandle answer = 4711;
  std::vector<ViewerCall> calls;
};

class HelpClassTest : public ::testing::Test {
 protected:
  // Creates a file (and its folders) below the temporary folder; returns its path.
  QString MakeFile(const QString& relativePath, const QByteArray& content = "help") {
    QString path = temp_.filePath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
  }

  QString Folder(const QString& relativePath) {
    QString path = temp_.filePath(relativePath);
    QDir().mkpath(path);
    return path;
  }

  // Writes a value into a key of the store, creating the key.
  void StoreValue(Hive hive, const QString& key, const RegistryValue& value) {
    ASSERT_TRUE(store_.CreateKey(hive, key));
    ASSERT_TRUE(store_.SetValue(hive, key, value));
  }

  void RegisterHelpFile(const QString& name, const QString& folder,
                        RegistryValueType type = RegistryValueType::String) {
    StoreValue(Hive::LocalMachine, QString::fromLatin1(kRegisteredHelpFilesKey),
               {name, type, folder});
  }

  std::optional<std::vector<RegistryValue>> RegisteredHelpFiles() const {
    return store_.Values(Hive::LocalMachine, QString::fromLatin1(kRegisteredHelpFilesKey));
  }

  // The one box shown, as the class shows its boxes: its title, no owner, one OK button.
  void ExpectOnlyBox(PromptIcon icon, const QString& text) {
    ASSERT_EQ(prompts_.messages().size(), 1u) << "boxes shown";
    const MessageRequest& box = prompts_.messages().front();
    EXPECT_EQ(box.title, QStringLiteral("HTML Help Class"));
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.icon, icon);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.buttons, PromptButtons::Ok);
  }

  static QString MissingFileText(const QString& path) {
    return QStringLiteral("The file ") + path + QStringLiteral(" does not exist.\n") +
           QStringLiteral("Please make sure the correct path and file name have been specified.");
  }

  QTemporaryDir temp_;
  QString programFolder_ = Folder(QStringLiteral("program"));
  RegistryStore store_{temp_.filePath(QStringLiteral("registry"))};
  ScriptedPrompts prompts_;
  RecordingViewer viewer_;
  HelpPlatform::StringLookup strings_;
  HTMLHelp help_{prompts_, HelpPlatform{&viewer_, store_, programFolder_, [this](std::int32_t id) {
                                          return strings_ ? strings_(id) : std::nullopt;
                                        }}};
};

}  // namespace meresszim::testing
