/*
 * Keeps a class, its students and their logged requests in one SQLite file. CreateSqliteClass
 * marks a new file with the application id and schema version and fills it in one transaction;
 * OpenSqliteClass checks those marks in the raw header before SQLite touches the file, then sets
 * up the connection and hands it out as a ClassStore. SqliteStore holds that one connection. The
 * lookups and inserts needed for each request reuse statements made by Prepare, while the rarer
 * queries prepare their own. A request's cases are stored as one flat blob of doubles and cut
 * apart again on reading.
 */
#include "classroom/sqlite_store.h"

#include <sqlite3.h>

#include <cstring>
#include <fstream>

namespace meresszim {
namespace {

// The header fields that tell our database from any other file (SQLite's file format: the
// magic text at 0, the user version at 60 and the application id at 68, both big-endian).
constexpr char kSqliteMagic[] = "SQLite format 3";
constexpr std::uint32_t kApplicationId = 0x4D535A4F;  // "MSZO"
// Stored as the user version and compared on opening. Raise it whenever kSchema changes, so that a
// file with the former tables is refused instead of misread.
constexpr std::uint32_t kSchemaVersion = 3;

// The check on class.id holds that table to a single row. UNIQUE (student, request_id) lets a
// request id be logged once for each student and also gives the lookup in Logged its index.
constexpr const char* kSchema = R"(
CREATE TABLE class (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  base_definition TEXT NOT NULL,
  budget INTEGER,
  instructor_hash BLOB NOT NULL,
  goal INTEGER NOT NULL DEFAULT 1 CHECK (goal IN (1, -1)),
  revealed INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE student (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  code_hash BLOB NOT NULL UNIQUE,
  seed INTEGER NOT NULL,
  definition TEXT NOT NULL
);
CREATE TABLE request (
  id INTEGER PRIMARY KEY,
  student INTEGER NOT NULL REFERENCES student (id),
  request_id TEXT NOT NULL,
  series INTEGER NOT NULL,
  cases INTEGER NOT NULL CHECK (cases > 0),
  factor_values BLOB NOT NULL,
  results BLOB NOT NULL,
  time TEXT NOT NULL,
  UNIQUE (student, request_id)
);
)";

std::string Refusal(const std::string& path, const std::string& why) {
  return "Az osztály adatbázisa (" + path + ") nem használható: " + why;
}

std::uint32_t BigEndian(const unsigned char* bytes) {
  // Each byte is widened before its shift, since a plain int with a top byte of 0x80 or more would
  // run into the sign bit. The bytes 0, 0, 0, 3 give 3.
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// Reads the header itself, so that SQLite never opens a foreign file for writing.
std::optional<std::string> ForeignFileReason(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "nem nyitható meg.";
  unsigned char header[100] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  // A file shorter than the 100-byte header, an empty one included, is refused here. The
  // comparison covers the terminating zero of the magic text too, 16 bytes in all.
  if (file.gcount() != sizeof header ||
      std::memcmp(header, kSqliteMagic, sizeof kSqliteMagic) != 0 ||
      BigEndian(header + 68) != kApplicationId) {
    return "ez a fájl nem egy osztály adatbázisa.";
  }
  if (BigEndian(header + 60) != kSchemaVersion) return "a program egy másik változatáé.";
  return std::nullopt;
}

// A prepared statement, finalized with its owner.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, const char* sql) {
    // A failed prepare leaves stmt_ null. Stepping a null statement returns an error code and
    // finalizing it does nothing, so the failure shows at the caller's first step.
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement when the caller is done with it, however it leaves.
class Use {
 public:
  explicit Use(const Statement& statement) : stmt_(statement.get()) {}
  ~Use() {
    // A statement that has been stepped must be reset before it takes new bindings, and an
    // unfinished SELECT would keep its read transaction open. Clearing drops pointers bound with
    // SQLITE_STATIC, whose data may be gone by the next use.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  sqlite3_stmt* operator*() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

CodeHash HashColumn(sqlite3_stmt* stmt, int column) {
  CodeHash hash{};
  // Copied only when the length is exact, so a shorter blob is not read past its end.
  if (sqlite3_column_bytes(stmt, column) == static_cast<int>(hash.size())) {
    std::memcpy(hash.data(), sqlite3_column_blob(stmt, column), hash.size());
  }
  return hash;
}

std::string TextColumn(sqlite3_stmt* stmt, int column) {
  const auto* text = sqlite3_column_text(stmt, column);
  // A NULL column gives a null pointer, from which a string cannot be built.
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Doubles as the little-endian bytes of this machine's doubles (every machine we build for).
std::vector<double> DoublesColumn(sqlite3_stmt* stmt, int column) {
  std::vector<double> values(static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)) /
                             sizeof(double));
  // SQLite returns a null pointer for an empty blob, which memcpy must not get. The copy also
  // spares the blob from having to be aligned for doubles.
  if (!values.empty()) {
    std::memcpy(values.data(), sqlite3_column_blob(stmt, column), values.size() * sizeof(double));
  }
  return values;
}

// RequestRow reads these columns by position, so a change here needs the same change there. The
// closing space lets callers append a WHERE or ORDER BY.
constexpr const char* kRequestColumns =
    "SELECT student, request_id, series, cases, factor_values, results, time FROM request ";

LoggedRequest RequestRow(sqlite3_stmt* stmt) {
  LoggedRequest row;
  row.student = sqlite3_column_int64(stmt, 0);
  row.requestId = TextColumn(stmt, 1);
  row.series = sqlite3_column_int(stmt, 2) != 0;
  const auto cases = static_cast<std::size_t>(sqlite3_column_int64(stmt, 3));
  const std::vector<double> values = DoublesColumn(stmt, 4);
  row.results = DoublesColumn(stmt, 5);
  row.time = TextColumn(stmt, 6);
  // The factor count is not stored but derived: 6 values in 3 cases make 2 factors, and case c = 1
  // takes values 2 and 3. A count of 0 is kept out of the division.
  const std::size_t factors = cases == 0 ? 0 : values.size() / cases;
  for (std::size_t c = 0; c < cases; ++c) {
    row.cases.emplace_back(values.begin() + static_cast<std::ptrdiff_t>(c * factors),
                           values.begin() + static_cast<std::ptrdiff_t>((c + 1) * factors));
  }
  return row;
}

// Lays the cases end to end. They must all have the same number of factors, because RequestRow
// cuts the values into equal parts.
std::vector<double> Flattened(const std::vector<std::vector<double>>& cases) {
  std::vector<double> values;
  for (const auto& values_of_case : cases)
    values.insert(values.end(), values_of_case.begin(), values_of_case.end());
  return values;
}

// One connection with its statements, opened without SQLite's own mutex, so two threads must not
// use it at the same time. Holder, Logged and Append dereference statements that exist only after
// Prepare; the other methods work without it.
class SqliteStore final : public ClassStore {
 public:
  SqliteStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  ~SqliteStore() override {
    // Members are destroyed after this body runs, so the statements are released by hand first.
    // Otherwise sqlite3_close_v2 would put off the real close until the last of them is finalized.
    append_.reset();
    logged_.reset();
    holder_.reset();
    sqlite3_close_v2(db_);
  }

  sqlite3* db() const { return db_; }

  std::optional<Error> Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return std::nullopt;
    // The message is copied into the error before it is freed; SQLite may also leave it null, and
    // then the connection's own text serves.
    Error error{Refusal(path_, message ? message : sqlite3_errmsg(db_))};
    sqlite3_free(message);
    return error;
  }

  // The tables must exist by now, since SQLite resolves their names while preparing.
  void Prepare() {
    append_ = std::make_unique<Statement>(
        db_,
        "INSERT INTO request (student, request_id, series, cases, factor_values, results, time) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    // The instructor's code never equals a student's: both are 128 random bits.
    holder_ =
        std::make_unique<Statement>(db_,
                                    "SELECT 0 FROM class WHERE instructor_hash = ?1 UNION ALL "
                                    "SELECT id FROM student WHERE code_hash = ?1");
    logged_ = std::make_unique<Statement>(
        db_, (std::string(kRequestColumns) + "WHERE student = ? AND request_id = ?").c_str());
  }

  Result<ClassInfo> Info() override {
    Statement stmt(db_,
                   "SELECT base_definition, budget, instructor_hash, goal FROM class WHERE id = 1");
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return Failure();
    ClassInfo info;
    info.baseDefinition = TextColumn(stmt.get(), 0);
    // NULL stands for a class without a budget; read as a number it would come out as 0, a budget
    // that allows nothing.
    if (sqlite3_column_type(stmt.get(), 1) != SQLITE_NULL)
      info.budget = sqlite3_column_int64(stmt.get(), 1);
    info.instructorHash = HashColumn(stmt.get(), 2);
    info.goal = sqlite3_column_int(stmt.get(), 3);
    return info;
  }

  Result<std::vector<StudentRecord>> Students() override {
    Statement stmt(db_, "SELECT id, name, code_hash, seed, definition FROM student ORDER BY id");
    std::vector<StudentRecord> students;
    int step;
    while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      students.push_back({sqlite3_column_int64(stmt.get(), 0), TextColumn(stmt.get(), 1),
                          HashColumn(stmt.get(), 2),
                          static_cast<std::uint64_t>(sqlite3_column_int64(stmt.get(), 3)),
                          TextColumn(stmt.get(), 4)});
    }
    // The loop also ends on an error, and a list cut short must not pass for the whole class.
    if (step != SQLITE_DONE) return Failure();
    return students;
  }

  Result<bool> Revealed() override {
    // Read afresh on each call, so a change committed through another connection shows without
    // reopening.
    Statement stmt(db_, "SELECT revealed FROM class WHERE id = 1");
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return Failure();
    return sqlite3_column_int(stmt.get(), 0) != 0;
  }

  std::optional<Error> SetRevealed(bool revealed) override {
    return Execute(revealed ? "UPDATE class SET revealed = 1 WHERE id = 1"
                            : "UPDATE class SET revealed = 0 WHERE id = 1");
  }

  // An unknown code is an empty optional, not an error; an error means that the query itself
  // failed.
  Result<std::optional<std::int64_t>> Holder(const CodeHash& hash) override {
    Use stmt(*holder_);
    sqlite3_bind_blob(*stmt, 1, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
    const int step = sqlite3_step(*stmt);
    if (step == SQLITE_DONE) return std::optional<std::int64_t>();
    if (step != SQLITE_ROW) return Failure();
    return std::optional<std::int64_t>(sqlite3_column_int64(*stmt, 0));
  }

  std::optional<Error> AddStudent(const StudentRecord& s) override {
    Statement add(
        db_, "INSERT INTO student (id, name, code_hash, seed, definition) VALUES (?, ?, ?, ?, ?)");
    sqlite3_bind_int64(add.get(), 1, s.id);
    sqlite3_bind_text(add.get(), 2, s.name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_blob(add.get(), 3, s.codeHash.data(), 32, SQLITE_STATIC);
    // SQLite integers are signed, so a seed from 2^63 up is stored as a negative number: 2^64 - 1
    // becomes -1. Students casts it back to the same seed.
    sqlite3_bind_int64(add.get(), 4, static_cast<std::int64_t>(s.seed));
    sqlite3_bind_text(add.get(), 5, s.definition.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(add.get()) != SQLITE_DONE) return Failure();
    return std::nullopt;
  }

  std::optional<Error> SetCodeHash(std::optional<std::int64_t> student,
                                   const CodeHash& hash) override {
    // Without a student the instructor's hash is replaced.
    Statement set(db_, student ? "UPDATE student SET code_hash = ?1 WHERE id = ?2"
                               : "UPDATE class SET instructor_hash = ?1 WHERE id = 1");
    sqlite3_bind_blob(set.get(), 1, hash.data(), 32, SQLITE_STATIC);
    if (student) sqlite3_bind_int64(set.get(), 2, *student);
    if (sqlite3_step(set.get()) != SQLITE_DONE) return Failure();
    // An UPDATE that matches no row still ends in SQLITE_DONE, so only the change count reveals an
    // unknown id.
    if (sqlite3_changes(db_) != 1) return Error{Refusal(path_, "nincs ilyen diák.")};
    return std::nullopt;
  }

  Result<std::map<std::int64_t, std::int64_t>> UsedCounts() override {
    // Counts measurements, not requests: a series of 5 and a single one make 6. A student without
    // requests has no entry in the map.
    Statement stmt(db_, "SELECT student, sum(cases) FROM request GROUP BY student");
    std::map<std::int64_t, std::int64_t> counts;
    int step;
    while ((step = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      counts[sqlite3_column_int64(stmt.get(), 0)] = sqlite3_column_int64(stmt.get(), 1);
    }
    if (step != SQLITE_DONE) return Failure();
    return counts;
  }

  Result<std::optional<LoggedRequest>> Logged(std::int64_t student,
                                              const std::string& requestId) override {
    Use stmt(*logged_);
    sqlite3_bind_int64(*stmt, 1, student);
    sqlite3_bind_text(*stmt, 2, requestId.data(), static_cast<int>(requestId.size()),
                      SQLITE_STATIC);
    auto rows = Rows(*stmt);
    if (!rows) return Error{rows.error()};
    // The table's UNIQUE constraint leaves at most one row, so front() is the whole answer.
    if (rows.value().empty()) return std::optional<LoggedRequest>();
    return std::optional<LoggedRequest>(std::move(rows.value().front()));
  }

  Result<std::vector<LoggedRequest>> Log(std::optional<std::int64_t> student) override {
    Statement stmt(
        db_, (std::string(kRequestColumns) + (student ? "WHERE student = ? " : "") + "ORDER BY id")
                 .c_str());
    if (student) sqlite3_bind_int64(stmt.get(), 1, *student);
    return Rows(stmt.get());
  }

  // IMMEDIATE takes the write lock now, so a wait for another writer falls here and not halfway
  // through the batch.
  std::optional<Error> Begin() override { return Execute("BEGIN IMMEDIATE"); }

  std::optional<Error> Append(const LoggedRequest& r) override {
    // Declared before stmt and so destroyed after it: the binding below points into this vector
    // without copying, and Use clears it first.
    const std::vector<double> values = Flattened(r.cases);
    Use stmt(*append_);
    sqlite3_bind_int64(*stmt, 1, r.student);
    sqlite3_bind_text(*stmt, 2, r.requestId.data(), static_cast<int>(r.requestId.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int(*stmt, 3, r.series ? 1 : 0);
    sqlite3_bind_int64(*stmt, 4, static_cast<std::int64_t>(r.cases.size()));
    sqlite3_bind_blob64(*stmt, 5, values.data(), values.size() * sizeof(double), SQLITE_STATIC);
    sqlite3_bind_blob64(*stmt, 6, r.results.data(), r.results.size() * sizeof(double),
                        SQLITE_STATIC);
    sqlite3_bind_text(*stmt, 7, r.time.data(), static_cast<int>(r.time.size()), SQLITE_STATIC);
    if (sqlite3_step(*stmt) != SQLITE_DONE) return Failure();
    return std::nullopt;
  }

  std::optional<Error> Commit() override { return Execute("COMMIT"); }

  void Rollback() override {
    // Autocommit is off only inside a transaction. It can be on already when Begin failed or when
    // SQLite rolled back by itself after an error, and a ROLLBACK would then fail.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  // Call this right after the failing step, as the next SQLite call on the connection may replace
  // the message.
  Error Failure() const { return Error{Refusal(path_, sqlite3_errmsg(db_))}; }

 private:
  Result<std::vector<LoggedRequest>> Rows(sqlite3_stmt* stmt) const {
    std::vector<LoggedRequest> rows;
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) rows.push_back(RequestRow(stmt));
    // An error midway discards the rows read so far, so callers get the full list or an error.
    if (step != SQLITE_DONE) return Failure();
    return rows;
  }

  sqlite3* db_;
  std::string path_;
  std::unique_ptr<Statement> append_;
  std::unique_ptr<Statement> logged_;
  std::unique_ptr<Statement> holder_;
};

Result<std::unique_ptr<SqliteStore>> Connect(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    Error error{Refusal(path, db ? sqlite3_errmsg(db) : "nem nyitható meg.")};
    // SQLite usually hands out a handle even when opening fails, and it must be closed too;
    // closing null does nothing.
    sqlite3_close_v2(db);
    return error;
  }
  // A lock held by another connection is waited for up to 5 seconds before the call fails as busy.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_extended_result_codes(db, 1);
  return std::make_unique<SqliteStore>(db, path);
}

// Opens no transaction itself: the caller must have begun one, so that the class and its students
// appear together or not at all.
std::optional<Error> InsertClass(SqliteStore& store, const ClassInfo& info,
                                 const std::vector<StudentRecord>& students) {
  Statement cls(store.db(),
                "INSERT INTO class (id, base_definition, budget, instructor_hash, goal) VALUES (1, "
                "?, ?, ?, ?)");
  sqlite3_bind_text(cls.get(), 1, info.baseDefinition.c_str(), -1, SQLITE_STATIC);
  // A parameter left unbound is NULL, which is how Info recognizes a class without a budget.
  if (info.budget) sqlite3_bind_int64(cls.get(), 2, *info.budget);
  sqlite3_bind_blob(cls.get(), 3, info.instructorHash.data(), 32, SQLITE_STATIC);
  sqlite3_bind_int(cls.get(), 4, info.goal);
  if (sqlite3_step(cls.get()) != SQLITE_DONE) return store.Failure();
  for (const StudentRecord& s : students) {
    if (auto error = store.AddStudent(s)) return error;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Error> CreateSqliteClass(const std::string& path, const ClassInfo& info,
                                       const std::vector<StudentRecord>& students) {
  auto store = Connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE);
  if (!store) return Error{store.error()};
  SqliteStore& db = *store.value();
  const std::string pragmas = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                              "; PRAGMA user_version = " + std::to_string(kSchemaVersion) +
                              "; PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;";
  // These run before Begin because the journal mode cannot be switched to WAL inside a
  // transaction. The ids and WAL mode stay in the file, but synchronous belongs to the connection,
  // so OpenSqliteClass sets it again.
  if (auto error = db.Execute(pragmas.c_str())) return error;
  if (auto error = db.Begin()) return error;
  if (auto error = db.Execute(kSchema)) return error;
  // Returning early closes the connection with the transaction open, which undoes the tables and
  // rows.
  if (auto error = InsertClass(db, info, students)) return error;
  return db.Commit();
}

Result<std::unique_ptr<ClassStore>> OpenSqliteClass(const std::string& path, bool checkIntegrity,
                                                    Durability durability) {
  if (auto reason = ForeignFileReason(path)) return Error{Refusal(path, *reason)};
  auto store = Connect(path, SQLITE_OPEN_READWRITE);
  if (!store) return Error{store.error()};
  SqliteStore& db = *store.value();
  // A file refused below is closed without the checkpoint that would write into it.
  sqlite3_db_config(db.db(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (checkIntegrity) {
    Statement check(db.db(), "PRAGMA integrity_check");
    // A sound file gives the single row "ok"; otherwise the rows describe problems, so the first
    // row decides.
    if (sqlite3_step(check.get()) != SQLITE_ROW || TextColumn(check.get(), 0) != "ok") {
      return Error{Refusal(path, "a fájl sérült.")};
    }
  }
  // FULL makes a commit wait until the data is on the disk. OFF leaves the writing to the
  // operating system: faster, but a power cut can lose commits or damage the file.
  const char* sync = durability == Durability::WaitForDisk ? "PRAGMA synchronous = FULL"
                                                           : "PRAGMA synchronous = OFF";
  if (auto error = db.Execute(sync)) return *error;
  // SQLite has this off by default for each connection. With it on, Append fails for a student id
  // that is not in the student table.
  if (auto error = db.Execute("PRAGMA foreign_keys = ON")) return *error;
  // The file is accepted, so closing may again move the write-ahead log into the database.
  sqlite3_db_config(db.db(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  db.Prepare();
  return std::unique_ptr<ClassStore>(std::move(store).value());
}

}  // namespace meresszim
