#pragma once
// The program's shared state: the experiment with the current factor values, and what the window,
// the result file and the series mode share. Created at start and passed to whoever needs it;
// nothing here is global, so every test starts from fresh state.

#include <QString>
#include <cstdint>
#include <memory>

#include "datafile/sta.h"
#include "help/html_help.h"
#include "model/definition.h"
#include "model/model_state.h"

namespace meresszim {

// Which kind of data file DataFileHandle names. The single-measurement commands and the exit
// write, trim or delete cases only in a result file; a design file comes through them unchanged.
enum class OpenDataFile { None, ResultFile, DesignFile };

struct Module1 {
  Definition definition;  // the experiment as read, also the program's string table
  ModelState model;
  char DecimalSeparator = '.';  // set by the window's load handler
  double LastResult = 0.0;
  StaHandle DataFileHandle = 0;  // valid only while a file is open
  OpenDataFile OpenFile = OpenDataFile::None;
  QString DataFileName;                  // the path the last file dialog returned
  std::int16_t FirstFactorColumn = 0;    // -9999 after a cancelled column choice
  std::unique_ptr<HTMLHelp> HelpViewer;  // made at the first "Súgó", then reused

  bool FileIsOpen() const { return OpenFile != OpenDataFile::None; }
  void KeepOpenFile(StaHandle handle, OpenDataFile kind) {
    DataFileHandle = handle;
    OpenFile = kind;
  }
  void ForgetOpenFile() {
    DataFileHandle = 0;
    OpenFile = OpenDataFile::None;
  }
};

}  // namespace meresszim
