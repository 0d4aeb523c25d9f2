// The class database: a foreign or damaged file is refused and left as it was; a transaction
// keeps all of its measurements or none.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "classroom/sqlite_store.h"
#include "tests/classroom/class_fixture.h"

namespace meresszim::testing {
namespace {

using ::testing::HasSubstr;

// Checks the class store by writing through one connection and reading through another, then by
// opening copies of the database spoiled in known ways. Request builds the log entries, and the
// fixture makes a class of two students and opens it on demand. Each damage function takes the
// bytes of a sound file and returns bad ones; the parameterized test writes these back, expects
// the open to fail with a fitting message and compares the file afterwards.
LoggedRequest Request(std::int64_t student, const std::string& requestId, std::size_t cases) {
  // The numbers are exact in binary, so they can be compared with == after a trip through the
  // database. More than one case marks the request as a series.
  return {student,
          requestId,
          cases > 1,
          std::vector<std::vector<double>>(cases, {1.5, 2.25}),
          std::vector<double>(cases, 0.125),
          "2026-12-17T10:00:00.000Z"};
}

class ClassStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeClass(temp_, "osztaly", "nev\nAnna\nBéla\n", std::nullopt);
    path_ = temp_.File("osztaly/osztaly.sqlite");
  }
  std::unique_ptr<ClassStore> Open() {
    auto store = OpenSqliteClass(path_, true);
    EXPECT_TRUE(store) << (store ? "" : store.error());
    // A failed open gives null after the failure has been recorded, so the error text is seen.
    return store ? std::move(store).value() : nullptr;
  }
  TempFolder temp_;
  std::string path_;
};

TEST_F(ClassStoreTest, KeepsACommittedTransactionWholeAndARolledBackOneNotAtAll) {
  auto store = Open();
  ASSERT_FALSE(store->Begin());
  ASSERT_FALSE(store->Append(Request(1, "a", 1)));
  ASSERT_FALSE(store->Append(Request(1, "b", 3)));
  ASSERT_FALSE(store->Commit());
  ASSERT_FALSE(store->Begin());
  ASSERT_FALSE(store->Append(Request(2, "c", 1)));
  store->Rollback();
  // The first connection is closed before the second opens, so what follows is read from the file
  // and not from the first store's memory.
  store.reset();
  auto again = Open();
  const auto log = again->Log(std::nullopt);
  ASSERT_TRUE(log);
  ASSERT_EQ(log.value().size(), 2u);
  EXPECT_EQ(log.value()[1].cases, (std::vector<std::vector<double>>(3, {1.5, 2.25})));
  EXPECT_EQ(log.value()[1].results, (std::vector<double>(3, 0.125)));
  EXPECT_TRUE(log.value()[1].series);
  EXPECT_TRUE(again->Logged(1, "b").value().has_value());
  EXPECT_FALSE(again->Logged(2, "c").value().has_value());
  // Cases are counted, not requests: 1 + 3 = 4. A student with none is absent from the map, not
  // there with 0.
  EXPECT_EQ(again->UsedCounts().value(), (std::map<std::int64_t, std::int64_t>{{1, 4}}));
}

TEST_F(ClassStoreTest, RefusesARequestIdLoggedTwice) {
  auto store = Open();
  ASSERT_FALSE(store->Begin());
  ASSERT_FALSE(store->Append(Request(1, "a", 1)));
  // The case count differs from the first request's, so the student and the request id alone are
  // enough for a refusal.
  EXPECT_TRUE(store->Append(Request(1, "a", 2)));
  store->Rollback();
}

// Ways a database file is found spoiled; each takes the whole file and gives the spoiled one.
std::string AsText(const std::string&) { return "nev,kod\nAnna,abc\n"; }
// SQLite takes a file of no bytes for a new, empty database, so the refusal has to come from a
// check of what the file holds.
std::string AsEmpty(const std::string&) { return ""; }
std::string WithByte(std::string file, std::size_t at, char byte) {
  file.at(at) = byte;
  return file;
}
// The application id in an SQLite header starts at byte 68.
std::string OfAnotherApplication(const std::string& file) { return WithByte(file, 68, 'x'); }
// The user version fills bytes 60 to 63 with the highest byte first, so byte 63 is its lowest and
// a small number can be set there alone.
std::string OfANewerVersion(const std::string& file) { return WithByte(file, 63, 9); }
std::string WithTornPages(const std::string& file) {
  std::string torn = file;
  // The first 4096 bytes stay whole, so the header still passes as a class database of the right
  // version and only the later damage can cause the refusal. XOR with a nonzero value changes
  // every byte it touches.
  for (std::size_t i = 4096 + 8; i < torn.size(); i += 97)
    torn.at(i) = static_cast<char>(torn.at(i) ^ 0x5A);
  return torn;
}
std::string CutInHalf(const std::string& file) { return file.substr(0, file.size() / 2); }

struct Damage {
  const char* what;
  std::string (*apply)(const std::string&);
  const char* message;
};

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ClassStoreRefuses : public ClassStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(ClassStoreRefuses, AFileItCannotTrustAndNeverWritesIt) {
  Open().reset();  // leaves the database checkpointed, the file whole
  const std::string damaged = GetParam().apply(ReadBytes(path_));
  WriteBytes(path_, damaged);
  const auto store = OpenSqliteClass(path_, true);
  ASSERT_FALSE(store);
  EXPECT_THAT(store.error(), HasSubstr(GetParam().message));
  EXPECT_EQ(ReadBytes(path_), damaged);
}

INSTANTIATE_TEST_SUITE_P(Files, ClassStoreRefuses,
                         ::testing::Values(Damage{"Text", AsText, "nem egy osztály adatbázisa"},
                                           Damage{"Empty", AsEmpty, "nem egy osztály adatbázisa"},
                                           Damage{"OtherApplication", OfAnotherApplication,
                                                  "nem egy osztály adatbázisa"},
                                           Damage{"NewerVersion", OfANewerVersion,
                                                  "másik változatáé"},
                                           Damage{"TornPages", WithTornPages, "nem használható"},
                                           Damage{"Truncated", CutInHalf, "nem használható"}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace meresszim::testing
