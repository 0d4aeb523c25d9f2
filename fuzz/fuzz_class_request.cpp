// The class server's request handling: a body of any bytes, sent to any call of the API as a
// student, as the instructor or as nobody, gets an answer of a status the API gives and, unless
// it is the CSV log, one JSON object. The first byte chooses the call and the caller.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "classroom/class_api.h"
#include "classroom/class_folder.h"
#include "classroom/sqlite_store.h"
#include "model/definition.h"

namespace {

using namespace meresszim;

struct Server {
  std::unique_ptr<ClassStore> writerStore;
  std::unique_ptr<ClassStore> readerStore;
  ClassRoom room;
  std::unique_ptr<MeasureWriter> writer;
  std::unique_ptr<ClassApi> api;
  std::string studentCode;
  std::string instructorCode;
};

std::string FirstCode(const std::string& table) {
  const std::size_t line = table.find('\n');
  const std::size_t comma = table.find(',', line);
  return table.substr(comma + 1, table.find('\n', comma) - comma - 1);
}

std::string ReadAll(const std::string& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A class of two in a fresh folder, with a budget, so that the log stays small.
Server& TheServer() {
  static Server* server = [] {
    static char pattern[] = "/tmp/fuzz-class-XXXXXX";
    const std::string folder = std::string(mkdtemp(pattern)) + "/osztaly";
    std::atexit([] { std::filesystem::remove_all(pattern); });
    const std::string roster = folder + "-nevsor.csv";
    std::ofstream(roster) << "nev\nAnna\nBéla\n";
    NewClass request{folder, roster, "beépített", std::string(BuiltInDefinitionText()),
                     {},     50,     1,           {}};
    request.base = LoadModelState(ParseDefinition(request.baseDefinition).value(), '.').value();
    if (CreateClass(request)) std::abort();
    auto* s = new Server;
    const std::string database = ClassFile(folder, kClassDatabaseName);
    s->writerStore = std::move(OpenSqliteClass(database, true, Durability::NoWait)).value();
    s->readerStore = std::move(OpenSqliteClass(database, false, Durability::NoWait)).value();
    s->room = std::move(LoadClassRoom(*s->writerStore)).value();
    s->writer = std::make_unique<MeasureWriter>(*s->writerStore, s->room.info.budget,
                                                std::map<std::int64_t, std::int64_t>{});
    s->api = std::make_unique<ClassApi>(s->room, *s->writer, *s->readerStore);
    s->studentCode = FirstCode(ReadAll(ClassFile(folder, kHandoutName)));
    s->instructorCode = ReadAll(ClassFile(folder, kInstructorCodeName));
    s->instructorCode.pop_back();
    return s;
  }();
  return *server;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Server& server = TheServer();
  static const char* const kCalls[][2] = {{"POST", "/api/measure"},   {"POST", "/api/series"},
                                          {"GET", "/api/experiment"}, {"GET", "/api/log"},
                                          {"GET", "/api/class"},      {"PUT", "/api/measure"}};
  const auto& call = kCalls[data[0] % 6];
  const int who = (data[0] / 6) % 3;
  const std::string code = who == 0 ? server.studentCode : who == 1 ? server.instructorCode : "x";
  const bool csv = (data[0] / 18) % 2 == 1;
  const ApiRequest request{
      call[0], call[1], "Bearer " + code, csv ? "text/csv" : "",
      std::string(reinterpret_cast<const char*>(data + 1), size - 1),
      // Nobody's failures stay apart from the others', and never lock them out.
      who == 2 ? "192.0.2.1" : "127.0.0.1"};
  const ApiAnswer answer = server.api->Handle(request);
  static const std::set<int> kStatuses = {200, 400, 401, 403, 405, 409, 413, 429, 503};
  if (!kStatuses.count(answer.status)) std::abort();
  if (answer.contentType == "application/json") {
    const auto body = nlohmann::json::parse(answer.body, nullptr, false);
    if (!body.is_object() || (answer.status != 200 && !body["error"].is_string())) std::abort();
  }
  return 0;
}
