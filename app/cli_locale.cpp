#include "app/cli_locale.h"

#include <clocale>

namespace meresszim {

char CommandLineDecimalSeparator() {
  static const char separator = [] {
    std::setlocale(LC_ALL, "");
    const char* point = std::localeconv()->decimal_point;
    return point != nullptr && point[0] != '\0' ? point[0] : '.';
  }();
  return separator;
}

}  // namespace meresszim
