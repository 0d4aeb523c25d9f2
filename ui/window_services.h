#pragma once
// What the window needs from outside besides the shared state: the prompts (message boxes and the
// file dialog), the random source of the simulation, and the program's folder, below which the
// file dialogs start. Tests pass scripted prompts, a fixed random source and a temporary folder.

#include <QString>

#include "help/prompts.h"
#include "model/random_source.h"

namespace meresszim {

struct WindowServices {
  Prompts* prompts = nullptr;
  RandomSource* random = nullptr;
  QString programFolder;
};

}  // namespace meresszim
