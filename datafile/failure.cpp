#include "datafile/failure.h"

#include <cerrno>

namespace meresszim::datafile {
namespace {

// The system's own texts follow the user's language settings; these are ours.
std::string ErrorText(int error) {
  switch (error) {
    case ENOENT:
      return "a fájl vagy a mappája nem létezik";
    case EACCES:
    case EPERM:
      return "nincs hozzá jogosultság";
    case EROFS:
      return "a lemez csak olvasható";
    case ENOSPC:
    case EDQUOT:
      return "megtelt a lemez";
    case EIO:
      return "az adathordozó nem olvasható vagy nem írható";
    case EISDIR:
      return "ez egy mappa, nem fájl";
    case ENAMETOOLONG:
      return "túl hosszú a fájl neve";
    case EMFILE:
    case ENFILE:
      return "túl sok fájl van megnyitva";
    case ENOMEM:
      return "nincs elég memória";
    case EEXIST:
      return "közben egy másik fájl jött létre ugyanezen a néven";
    default:
      return "rendszerhiba (" + std::to_string(error) + ")";
  }
}

}  // namespace

Failure NotDataFile(const std::string& reason) {
  return {StaFailure::NotDataFile,
          "A fájl nem a program adatfájlja, vagy megsérült: " + reason + "."};
}

Failure IoFailure(const std::string& doing, int error) {
  return {StaFailure::Io, doing + " nem sikerült: " + ErrorText(error) + "."};
}

Failure LockedFailure() {
  return {StaFailure::Locked, "A fájlt egy másik program (vagy ez a program) már megnyitotta."};
}

Failure TooMuchData() {
  return {StaFailure::TooLarge,
          "A fájl túl nagy: több adatot tartalmaz, mint amennyit a program kezelni tud."};
}

Failure NoRoomInMemory() {
  return {StaFailure::TooLarge, "A fájl túl nagy: nem fér el a memóriában."};
}

Failure BadArgument(std::string message) { return {StaFailure::BadArgument, std::move(message)}; }

}  // namespace meresszim::datafile
