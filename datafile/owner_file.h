#pragma once
// Spreadsheets take no lock that we can see on a file they have open; they leave an owner file
// beside it instead: LibreOffice ".~lock.NAME#", Excel "~$NAME". Such a program writes its own
// copy of the table back when the user saves, so a file that has one is treated as locked.

#include <string>

#include "datafile/failure.h"

namespace meresszim::datafile {

// Fails with StaFailure::Locked, naming the program and the user that the owner file names, when
// one lies beside the file that path names (beside the link and beside its target when path is
// a symbolic link).
MaybeFailure RefuseIfOpenInSpreadsheet(const std::string& path);

}  // namespace meresszim::datafile
