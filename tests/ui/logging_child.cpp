// The window with a result file open, logging measurements as fast as "Számol" can be clicked,
// for the test that kills it: it writes "0" once the file is open, then after every click that
// has returned the number of clicks returned so far, one a line.

#include <unistd.h>

#include <QApplication>
#include <string>

#include "tests/ui/window_driver.h"

namespace {

void Say(long number) {
  const std::string line = std::to_string(number) + "\n";
  if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    ::_exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  meresszim::testing::WindowDriver window;
  window.CreateResultFile(argv[1]);
  if (!window.module1().FileIsOpen()) return 1;
  for (long returned = 0;; ++returned) {
    Say(returned);
    window.Measure();
  }
}
