// Qt's stock texts in the program's real dialogs, read back offscreen after the Hungarian
// translation is loaded: the file dialog, a message box, a text field's context menu.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <memory>

#include "help/prompts.h"
#include "help/qt_texts.h"

namespace meresszim::testing {
namespace {

// A modal dialog blocks the call that opens it, so the fixture queues a reader first, and the
// dialog's own event loop runs it. The reader stores the texts in the fixture and closes the
// dialog, after which the prompt call returns and the expectations run. ReadNextModal must
// therefore come before the prompt. The context menu is never shown, so its actions are read
// directly. TextsOf passes over buttons without text, which would add empty entries to the lists.
QStringList TextsOf(const QList<QAbstractButton*>& buttons) {
  QStringList texts;
  for (const QAbstractButton* button : buttons) {
    if (!button->text().isEmpty()) texts << button->text();
  }
  return texts;
}

class QtTextsTest : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite; it needs the application object to exist
  // already.
  static void SetUpTestSuite() { ASSERT_TRUE(InstallHungarianQtTexts(*qApp)); }

  // Reads the texts of the modal window that the next prompt shows, then closes it.
  void ReadNextModal() {
    // A timer of 0 fires at the next turn of an event loop, which is the one inside the modal
    // dialog.
    QTimer::singleShot(0, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      buttons_ = TextsOf(modal->findChildren<QAbstractButton*>());
      for (const QLabel* label : modal->findChildren<QLabel*>()) labels_ << label->text();
      const auto* fileDialog = qobject_cast<const QFileDialog*>(modal);
      // Stays false for a message box, where the cast gives null.
      qtOwnFileDialog_ =
          fileDialog != nullptr && fileDialog->testOption(QFileDialog::DontUseNativeDialog);
      // Comes last, when all texts are copied. Closing counts as cancelling, so ChooseFile returns
      // no file.
      modal->close();
    });
  }

  DialogPrompts prompts_;
  QStringList buttons_;
  QStringList labels_;
  bool qtOwnFileDialog_ = false;
};

TEST_F(QtTextsTest, FileDialogIsHungarian) {
  ReadNextModal();
  FileRequest request;
  request.title = QStringLiteral("Megnyitás");
  request.filters = {QStringLiteral("STATISTICA adat fájl (*.sta)")};
  request.mayCreate = true;
  EXPECT_EQ(prompts_.ChooseFile(request), std::nullopt);
  EXPECT_TRUE(qtOwnFileDialog_) << "a desktop's own dialog speaks the desktop's language";
  EXPECT_TRUE(buttons_.contains(QStringLiteral("&Megnyitás"))) << buttons_.join(u'|').toStdString();
  EXPECT_TRUE(buttons_.contains(QStringLiteral("Mégse"))) << buttons_.join(u'|').toStdString();
  for (const char* english : {"Look in:", "File &name:", "Files of type:"}) {
    EXPECT_FALSE(labels_.contains(QString::fromLatin1(english))) << english;
  }
  EXPECT_TRUE(labels_.contains(QStringLiteral("Fájl &neve:"))) << labels_.join(u'|').toStdString();
  EXPECT_TRUE(labels_.contains(QStringLiteral("Fájlok típusa:")));
}

TEST_F(QtTextsTest, QuestionBoxKeepsTheProgramsOwnButtons) {
  ReadNextModal();
  MessageRequest request;
  request.title = QStringLiteral("Mérések szimulációja");
  request.text = QStringLiteral("Felülírja?");
  request.buttons = PromptButtons::YesNo;
  prompts_.ShowMessage(request);
  // Compares the whole list, so an extra button or a changed order fails too.
  EXPECT_EQ(buttons_, (QStringList{QStringLiteral("Igen"), QStringLiteral("Nem")}));
}

TEST_F(QtTextsTest, TextFieldContextMenuIsHungarian) {
  QLineEdit field;
  // The caller owns the menu. Declared after the field, it is destroyed first.
  const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
  QStringList texts;
  // An action's text may carry its shortcut after a tab; only the part before it is kept, so
  // "&Másolás" matches with or without one.
  for (const QAction* action : menu->actions()) texts << action->text().section(u'\t', 0, 0);
  EXPECT_TRUE(texts.contains(QStringLiteral("&Másolás"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Összes kijelölése")));
  EXPECT_FALSE(texts.contains(QStringLiteral("&Copy")));
}

}  // namespace
}  // namespace meresszim::testing
