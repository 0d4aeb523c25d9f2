/*
 * Turns what a caller knows into a failure: a kind to branch on and a finished Hungarian sentence.
 * Fragments passed in land in mid-sentence, so they carry no full stop of their own.
 */
#include "datafile/failure.h"

#include "text/messages.h"

namespace meresszim::datafile {

Failure NotDataFile(const std::string& reason) {
  return {StaFailure::NotDataFile,
          "A fájl nem a program adatfájlja, vagy megsérült: " + reason + "."};
}

Failure IoFailure(const std::string& doing, int error) {
  return {StaFailure::Io, doing + " nem sikerült: " + text::SystemErrorText(error) + "."};
}

Failure LockedFailure() {
  return {StaFailure::Locked, "A fájlt egy másik program (vagy ez a program) már megnyitotta."};
}

// Shares its kind with NoRoomInMemory, so only the text tells the two apart.
Failure TooMuchData() {
  return {StaFailure::TooLarge,
          "A fájl túl nagy: több adatot tartalmaz, mint amennyit a program kezelni tud."};
}

Failure NoRoomInMemory() {
  return {StaFailure::TooLarge, "A fájl túl nagy: nem fér el a memóriában."};
}

Failure BadArgument(std::string message) { return {StaFailure::BadArgument, std::move(message)}; }

}  // namespace meresszim::datafile
