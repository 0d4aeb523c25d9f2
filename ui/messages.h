#pragma once
// The catalogue's texts (text/messages.h, series/failure_texts.h) as the window's widgets take
// them.

#include <QString>
#include <string_view>

#include "series/failure_texts.h"
#include "text/messages.h"

namespace meresszim {

QString ToQString(std::string_view utf8);

}  // namespace meresszim
