#pragma once
// A long loop inside one click handler (the design-file check, the series run): while a LongWork
// lives, the progress bar shows the share of the work done, the windows keep painting, and no
// other command runs, because user input to every window of the program is dropped.

#include <QElapsedTimer>
#include <QObject>
#include <cstdint>

#include "series/progress.h"

class QWidget;

namespace meresszim {

class LongWork final : public QObject {
 public:
  // bar is drawn over track at the same place; it is shown at width 0 here and hidden again at
  // the end of the work.
  LongWork(QWidget& track, QWidget& bar);
  ~LongWork() override;
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

  // Sets the bar to done / total of the track's width (the full track when done == total) and
  // lets the windows repaint now and then.
  void Report(std::int64_t done, std::int64_t total);
  ProgressReport Reporter();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Repaint();

  QWidget& track_;
  QWidget& bar_;
  QElapsedTimer sinceRepaint_;
};

}  // namespace meresszim
