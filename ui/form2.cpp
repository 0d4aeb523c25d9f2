/*
 * Lists the design file's variables as numbered rows and turns the user's marks into a 0-based
 * position, written through a reference that the caller passed in. The constructor builds the
 * widgets, fills the list and connects the buttons. "O K" leads to ConfirmSelection, which either
 * warns and leaves the dialog open, or writes the position and accepts; "Mégse" leads to reject,
 * which writes kColumnChoiceCancelled.
 */
#include "ui/form2.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <array>

#include "help/prompts.h"
#include "ui/messages.h"
#include "ui/twips.h"

namespace meresszim {
namespace {

// StaGetVarName receives only the buffer's address, not this size, so the buffer must hold
// whatever that call writes.
constexpr int kNameBufferSize = 10;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int top) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(TwipsRect(2640, top, 1215, 375));
  return button;
}

// The smallest position i at which entries i .. i + count - 1 are all selected.
std::optional<int> FirstFullRun(const QListWidget& list, int count) {
  // With 5 rows and a count of 3, i runs from 0 to 2. A count above the number of rows skips the
  // loop and gives nullopt.
  for (int i = 0; i + count <= list.count(); ++i) {
    int j = 0;
    while (j < count && list.item(i + j)->isSelected()) ++j;
    if (j == count) return i;
  }
  return std::nullopt;
}

}  // namespace

QString TrimAtNul(QByteArrayView buffer) {
  const qsizetype nul = buffer.indexOf('\0');
  return QString::fromLocal8Bit(nul < 0 ? buffer : buffer.first(nul));
}

// firstFactorColumn and prompts are kept as references, so both must outlive the dialog. The
// window hints ask for a title bar only, without a close button.
Form2::Form2(StaHandle designFile, std::int16_t factorCount, std::int16_t& firstFactorColumn,
             Prompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      designFile_(designFile),
      factorCount_(factorCount),
      firstFactorColumn_(firstFactorColumn),
      prompts_(prompts) {
  BuildLayout();
  FillList();
  label1_->setText(QStringLiteral(
      "Jelölje ki a faktorokat tartalmazó oszlopokat. A faktoroknak egymás utáni oszlopokban "
      "kell következniük."));
  // The height comes from the wrapped new text at the unchanged width, so this has to follow
  // setText.
  label1_->resize(label1_->width(), label1_->heightForWidth(label1_->width()));
  CentreOnScreen(*this);
  connect(command1_, &QPushButton::clicked, this, &Form2::ConfirmSelection);
  connect(command2_, &QPushButton::clicked, this, &Form2::reject);
}

void Form2::BuildLayout() {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Az oszlopok beállítása..."));
  setFixedSize(Px(3960), Px(2625));
  label1_ = new QLabel(QStringLiteral("Jelölje ki a faktorokat tartalmazó oszlopokat:"), this);
  label1_->setObjectName(QStringLiteral("Label1"));
  label1_->setWordWrap(true);
  label1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label1_->setGeometry(TwipsRect(240, 120, 3495, 555));
  list1_ = new QListWidget(this);
  list1_->setObjectName(QStringLiteral("List1"));
  list1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list1_->setGeometry(TwipsRect(240, 840, 2175, 1620));
  command1_ = MakeButton(this, "Command1", QStringLiteral("O K"), 840);
  command1_->setDefault(true);
  command2_ = MakeButton(this, "Command2", QStringLiteral("Mégse"), 1320);
}

void Form2::FillList() {
  std::array<char, kNameBufferSize> name{};
  const std::int16_t vars = StaGetNVars(designFile_);
  // The library counts variables from 1, the list counts rows from 0: variable 3 is shown as "3 -
  // name" in row 2. The buffer is reused, and TrimAtNul cuts off what a longer earlier name left
  // behind the NUL.
  for (std::int16_t k = 1; k <= vars; ++k) {
    StaGetVarName(designFile_, k, name.data());
    const QString text = TrimAtNul(QByteArrayView(name.data(), name.size())).trimmed();
    list1_->addItem(QString::number(k) + QStringLiteral(" - ") + text);
  }
  list1_->clearSelection();
  // NoUpdate moves the current row without touching the selection, so no row starts out current or
  // marked.
  list1_->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

void Form2::ConfirmSelection() {
  // Checking the number first makes the run search decisive: with exactly factorCount rows marked,
  // a full run exists only if they are adjacent. For 3 factors, rows 2, 3, 4 give 2, while rows 1,
  // 2, 4 pass this test and fail the next.
  if (list1_->selectedItems().size() != factorCount_) {
    Warn(text::kColumnCountMismatch);
    return;
  }
  const std::optional<int> first = FirstFullRun(*list1_, factorCount_);
  if (!first) {
    Warn(text::kColumnsNotConsecutive);
    return;
  }
  firstFactorColumn_ = static_cast<std::int16_t>(*first);
  accept();
}

void Form2::reject() {
  firstFactorColumn_ = kColumnChoiceCancelled;
  QDialog::reject();
}

void Form2::Warn(std::string_view text) {
  prompts_.ShowMessage(
      {this, ToQString(text::kSelectionErrorTitle), ToQString(text), PromptIcon::Warning});
}

}  // namespace meresszim
