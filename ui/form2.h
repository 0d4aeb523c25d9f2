#pragma once
// Form2, the factor column dialog: lists the variables of the open design file and lets the user
// mark the consecutive variables that hold the factors, in factor order. Its only result is the
// first factor column it writes: the 0-based position of the first factor variable, or
// kColumnChoiceCancelled after "Mégse". The design file is only lent to the dialog: it never
// closes it.

#include <QByteArrayView>
#include <QDialog>
#include <QString>
#include <cstdint>
#include <string_view>

#include "datafile/sta.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace meresszim {

class Prompts;

constexpr std::int16_t kColumnChoiceCancelled = -9999;

// The characters of a name buffer before its first NUL (all of them when it has none), read as
// the system's 8-bit text.
QString TrimAtNul(QByteArrayView buffer);

class Form2 final : public QDialog {
 public:
  // The list is built from the file at construction, with nothing selected; show the dialog with
  // exec(). firstFactorColumn is written by "O K" (after a valid selection) and by "Mégse".
  Form2(StaHandle designFile, std::int16_t factorCount, std::int16_t& firstFactorColumn,
        Prompts& prompts, QWidget* parent = nullptr);

  // Escape and any other way of closing the dialog act as "Mégse".
  void reject() override;

 private:
  void BuildLayout();
  void FillList();
  void ConfirmSelection();
  void Warn(std::string_view text);

  StaHandle designFile_;
  std::int16_t factorCount_;
  std::int16_t& firstFactorColumn_;
  Prompts& prompts_;
  QLabel* label1_;
  QListWidget* list1_;
  QPushButton* command1_;
  QPushButton* command2_;
};

}  // namespace meresszim
