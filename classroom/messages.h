#pragma once
// The class server's own texts, in the voice of the window's (text/messages.h), which the server
// shows where it says what the window says. Each answer of the server carries one of them as its
// one line.

namespace meresszim::class_text {

inline constexpr const char* kMalformed = "Hibás kérés: a törzs nem a várt alakú JSON.";
inline constexpr const char* kNotNumber = "Hibás adat: a faktor értéke nem szám.";
inline constexpr const char* kWrongCount =
    "Hibás adat: a faktorértékek száma nem egyezik a faktorokéval.";
inline constexpr const char* kBadRequestId =
    "Hibás kérés: a request_id 1–100 karakteres szöveg legyen.";
inline constexpr const char* kRequestIdTaken =
    "Hibás kérés: ez a request_id már egy másik fajta kéréshez tartozik.";
inline constexpr const char* kEmptySeries = "Hibás kérés: a sorozatban nincs egy eset sem.";
inline constexpr const char* kNoCode = "Hiányzik a belépési kód.";
inline constexpr const char* kUnknownCode = "Ismeretlen belépési kód.";
inline constexpr const char* kStudentOnly = "Ez a kérés csak egy diák kódjával tehető.";
inline constexpr const char* kLogUnreadable = "A mérések naplója most nem olvasható.";
inline constexpr const char* kNotRevealed = "A megoldást az oktató még nem mutatta meg.";
inline constexpr const char* kPictureFailed = "A kép nem készült el.";
inline constexpr const char* kInstructorOnly = "Ezek az adatok csak az oktatónak láthatók.";
inline constexpr const char* kBudgetSpent = "A mérések kerete elfogyott.";
inline constexpr const char* kBudgetShort =
    "A sorozat nagyobb, mint ami a mérések keretéből hátravan.";
inline constexpr const char* kTooLarge = "A kérés túl nagy.";
inline constexpr const char* kTooMany = "Túl sok kérés: próbálja újra egy perc múlva.";
inline constexpr const char* kTooManyFailed =
    "Túl sok hibás belépési kód erről a címről: próbálja újra egy perc múlva.";
inline constexpr const char* kNotFound = "Nincs ilyen oldal.";
inline constexpr const char* kWrongMethod = "Ez a cím ezt a kérést nem fogadja.";

}  // namespace meresszim::class_text
