// The class API against a real server on a free loopback port: the answers are the engine's with
// each student's variant, every refusal has its status and one Hungarian line, retries are
// answered from the log, and nobody sees what is not theirs.

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "app/cli_report.h"
#include "classroom/class_api.h"
#include "classroom/class_server.h"
#include "model/number_text.h"
#include "tests/app/command_run.h"
#include "tests/classroom/class_fixture.h"

namespace meresszim::testing {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// Small enough for a handful of requests to spend, so the tests can walk right up to the limit:
// with 4, a series of 5 is refused, a series of 3 leaves exactly one measurement, and one more
// leaves none.
constexpr int kBudget = 4;
// The server's timeout and the unit for the slow client test, which accepts a cut-off within three
// of these and stops listening after four.
constexpr int kTimeoutSeconds = 1;

// Each test gets its own class folder, server, port and codes, so used budgets, a reveal or a
// refused address in one test cannot reach another. The tests act both over HTTP and through the
// command line on the same folder while the server is running.
class ClassApiTest : public ::testing::Test {
 protected:
  // The class and the page folder have to exist before the server is opened on them. A failed
  // ASSERT only leaves this function, so the thread and the client are then never created.
  void SetUp() override {
    codes_ = MakeClass(temp_, "osztaly", "nev\nAnna\nBéla\nCili\n", kBudget);
    std::filesystem::create_directory(temp_.File("lap"));
    WriteBytes(temp_.File("lap/index.html"), "<!doctype html><title>lap</title>");
    ServeOptions options;
    options.folder = temp_.File("osztaly");
    // Port 0 lets the system choose a free port; the client asks the server which one it got.
    options.port = 0;
    options.webFolder = temp_.File("lap");
    options.timeoutSeconds = kTimeoutSeconds;
    std::optional<ServeFailure> failure;
    server_ = ClassServer::Open(options, failure);
    ASSERT_TRUE(server_) << failure->message;
    thread_ = std::thread([this] { server_->Run(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
    // Generous: under the sanitizers, beside the other tests, a large series takes seconds.
    client_->set_read_timeout(60);
  }
  // GoogleTest calls this even when SetUp failed, hence the check for a missing server. Stop has
  // to come before join, because the thread ends only when Run returns, and destroying a thread
  // that was not joined would terminate the whole test program.
  void TearDown() override {
    if (!server_) return;
    server_->Stop();
    thread_.join();
  }

  // Takes the code itself rather than a name, so a test can also send the instructor's code, a
  // renewed one or one that belongs to nobody.
  httplib::Headers As(const std::string& code) const {
    return {{"Authorization", "Bearer " + code}};
  }
  // Looks the name up in codes_ at each call, so a test that replaces codes_ changes what is sent
  // from then on. An unknown name throws from at().
  httplib::Headers AsStudent(const std::string& name) const { return As(codes_.students.at(name)); }

  httplib::Result Post(const std::string& path, const std::string& name, const json& body) {
    return client_->Post(path.c_str(), AsStudent(name), body.dump(), "application/json");
  }
  // Also serves as the tests' reading of the budget: asking for the experiment charges nothing, so
  // "used" can be checked between requests without disturbing the count.
  json Experiment(const std::string& name) {
    const auto res = client_->Get("/api/experiment", AsStudent(name));
    EXPECT_EQ(res->status, 200);
    return json::parse(res->body);
  }

  // Declared first and so destroyed last: the client and the server are gone before the folder
  // they work on.
  TempFolder temp_;
  ClassCodes codes_;
  std::unique_ptr<ClassServer> server_;
  std::thread thread_;
  std::unique_ptr<httplib::Client> client_;
};

// The expected value is not written down here. It comes from the measure command run on the
// definition that the class command prints for that student, so the test holds whatever variant
// the student was given.
TEST_F(ClassApiTest, MeasuresWithEachStudentsOwnVariantAsTheMeasureCommandDoes) {
  for (const std::string name : {"Anna", "Béla"}) {
    const std::string definition = temp_.File(name + ".def");
    WriteBytes(definition, RunCommand({"class", "definition", temp_.File("osztaly"), name}).out);
    const CommandRun native =
        RunCommand({"measure", "--definition", definition, "120", "350", "50"});
    const auto res = Post("/api/measure", name, {{"values", {120, 350, 50}}, {"request_id", "m1"}});
    ASSERT_EQ(res->status, 200) << res->body;
    // Compared as text, not with a tolerance: the served number is formatted with a decimal point,
    // and the newline stands for the one that the command prints.
    EXPECT_EQ(NumberText(json::parse(res->body)["result"].get<double>(), '.') + "\n", native.out)
        << name;
  }
}

TEST_F(ClassApiTest, GivesTheExperimentWithoutItsModel) {
  const json experiment = Experiment("Cili");
  EXPECT_EQ(experiment["name"], "Cili");
  EXPECT_EQ(experiment["budget"], kBudget);
  EXPECT_EQ(experiment["used"], 0);
  ASSERT_EQ(experiment["factors"].size(), 3u);
  EXPECT_EQ(experiment["factors"][1],
            (json{{"name", "x2"}, {"min", 210.0}, {"max", 490.0}, {"start", 250.0}}));
  EXPECT_EQ(experiment["series"], false);  // the fixture's definition offers no series mode
  // Guards against leaks: the five fields checked above are all there may be, so an added field
  // that gave away the model would fail here.
  EXPECT_EQ(experiment.size(), 5u);
}

TEST_F(ClassApiTest, ARetriedRequestGetsItsFirstAnswerAndIsNotChargedAgain) {
  const json measure = {{"values", {13, 250, 42}}, {"request_id", "ujra"}};
  const auto first = Post("/api/measure", "Anna", measure);
  // Same id but different values. Getting the first body back shows that the answer is looked up
  // by id and not measured again from the new values.
  const auto again =
      Post("/api/measure", "Anna", {{"values", {1, 300, 5}}, {"request_id", "ujra"}});
  EXPECT_EQ(again->body, first->body);
  const json series = {{"cases", {{1, 300, 5}, {2, 300, 5}}}, {"request_id", "sor"}};
  const auto firstSeries = Post("/api/series", "Anna", series);
  EXPECT_EQ(Post("/api/series", "Anna", series)->body, firstSeries->body);
  EXPECT_EQ(json::parse(firstSeries->body)["results"].size(), 2u);
  // One for the measurement and two for the series of two cases; the two retries add nothing.
  EXPECT_EQ(Experiment("Anna")["used"], 3);
  // The same request id of another student is another request.
  EXPECT_EQ(Post("/api/measure", "Béla", measure)->status, 200);
  EXPECT_EQ(Experiment("Béla")["used"], 1);
  // A measurement's id is not a series'.
  const auto mixed =
      Post("/api/series", "Anna", {{"cases", {{1, 300, 5}}}, {"request_id", "ujra"}});
  // Anna already used this id for a measurement, so reusing it for a series is an error and
  // neither a retry nor a new request.
  EXPECT_EQ(mixed->status, 400);
}

// Follows a budget of 4 through the requests: 5 cases are refused and 0 are used, 3 are accepted
// and 1 is left, 2 are refused, 1 is accepted and 0 are left, and the next measurement is refused.
TEST_F(ClassApiTest, ASeriesLargerThanTheBudgetLeftIsRefusedWhole) {
  // Builds n copies of one case that is within the limits, so only the number of cases can be the
  // reason for a refusal.
  const auto cases = [](int n) { return json(std::vector<std::vector<int>>(n, {1, 300, 5})); };
  const auto tooMany =
      Post("/api/series", "Anna", {{"cases", cases(kBudget + 1)}, {"request_id", "a"}});
  EXPECT_EQ(tooMany->status, 409);
  // No part of the refused series was charged, although four of its five cases would have fitted.
  EXPECT_EQ(Experiment("Anna")["used"], 0);
  EXPECT_EQ(
      Post("/api/series", "Anna", {{"cases", cases(kBudget - 1)}, {"request_id", "b"}})->status,
      200);
  // One measurement is left, so two cases do not fit. That one must survive the refusal, since
  // request d below needs it.
  EXPECT_EQ(Post("/api/series", "Anna", {{"cases", cases(2)}, {"request_id", "c"}})->status, 409);
  EXPECT_EQ(Post("/api/measure", "Anna", {{"values", {1, 300, 5}}, {"request_id", "d"}})->status,
            200);
  const auto spent = Post("/api/measure", "Anna", {{"values", {1, 300, 5}}, {"request_id", "e"}});
  EXPECT_EQ(spent->status, 409);
  EXPECT_EQ(json::parse(spent->body)["error"], "A mérések kerete elfogyott.");
  // Retrying what was answered still works when the budget is spent.
  EXPECT_EQ(Post("/api/measure", "Anna", {{"values", {1, 300, 5}}, {"request_id", "d"}})->status,
            200);
  EXPECT_EQ(Experiment("Anna")["used"], kBudget);
}

// One refused request and what must come back. The name in what becomes part of the test's name,
// so it has to be unique and made of letters and digits only.
struct Refused {
  const char* what;
  const char* method;
  const char* path;
  const char* who;  // a student's name, "tanar", "" for no code, or a code of nobody
  std::string body;
  int status;
  const char* message;
};

class ClassApiRefuses : public ClassApiTest, public ::testing::WithParamInterface<Refused> {};

// Runs each row of the table below against a fresh server. Besides the status and the message, it
// checks that the refusal left Anna's budget untouched.
TEST_P(ClassApiRefuses, WithItsStatusAndOneHungarianLine) {
  const Refused& r = GetParam();
  httplib::Headers headers;
  const std::string who = r.who;
  // Turns who into a header: the instructor's code, a student's code, or any other non-empty text
  // sent as the code itself. An empty who sends no Authorization header at all.
  if (who == "tanar")
    headers = As(codes_.instructor);
  else if (codes_.students.count(who))
    headers = AsStudent(who);
  else if (!who.empty())
    headers = As(who);
  const auto res = std::string(r.method) == "GET"
                       ? client_->Get(r.path, headers)
                       : client_->Post(r.path, headers, r.body, "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, r.status) << res->body;
  // Parsing without exceptions turns a body that is not JSON into a discarded value, which then
  // fails the is_object check with the body printed instead of throwing.
  const json body = json::parse(res->body, nullptr, false);
  ASSERT_TRUE(body.is_object()) << res->body;
  EXPECT_THAT(body["error"].get<std::string>(), HasSubstr(r.message));
  EXPECT_EQ(body["error"].get<std::string>().find('\n'), std::string::npos);
  EXPECT_EQ(Experiment("Anna")["used"], 0);
}

// Takes JSON text instead of numbers, so that a row can put a string, a truth value or padding
// where the numbers belong.
std::string Values(const std::string& values) {
  return R"({"request_id": "r", "values": )" + values + "}";
}

// Each row is meant to be wrong in one respect. For example, 500 is above the 490 allowed for x2
// while its neighbours are in range, and the padded measurement is valid JSON that is only too
// long. The oversized series is 16 MiB and one byte of spaces, so it is refused for its size
// before its content could matter.
INSTANTIATE_TEST_SUITE_P(
    Requests, ClassApiRefuses,
    ::testing::Values(
        Refused{"NotJson", "POST", "/api/measure", "Anna", "{values", 400, "nem a várt alakú"},
        Refused{"NotAnObject", "POST", "/api/measure", "Anna", "[1, 2, 3]", 400,
                "nem a várt alakú"},
        Refused{"NoRequestId", "POST", "/api/measure", "Anna", R"({"values": [1, 300, 5]})", 400,
                "request_id"},
        Refused{"NotANumber", "POST", "/api/measure", "Anna", Values(R"([1, "300", 5])"), 400,
                "nem szám"},
        Refused{"Truth", "POST", "/api/measure", "Anna", Values("[1, true, 5]"), 400, "nem szám"},
        Refused{"TooFew", "POST", "/api/measure", "Anna", Values("[1, 300]"), 400,
                "száma nem egyezik"},
        Refused{"TooMany", "POST", "/api/measure", "Anna", Values("[1, 300, 5, 6]"), 400,
                "száma nem egyezik"},
        Refused{"OutOfRange", "POST", "/api/measure", "Anna", Values("[1, 500, 5]"), 400,
                "A faktor értékének a fenti határokon belül kell lennie!"},
        Refused{"OneCaseOutOfRange", "POST", "/api/series", "Anna",
                R"({"request_id": "r", "cases": [[1, 300, 5], [1, 300, -1]]})", 400,
                "határokon belül"},
        Refused{"EmptySeries", "POST", "/api/series", "Anna", R"({"request_id": "r", "cases": []})",
                400, "nincs egy eset"},
        Refused{"NoCode", "GET", "/api/experiment", "", "", 401, "Hiányzik a belépési kód"},
        Refused{"UnknownCode", "POST", "/api/measure", "AAAAAAAAAAAAAAAAAAAAAA",
                Values("[1, 300, 5]"), 401, "Ismeretlen"},
        Refused{"StudentOnInstructorsData", "GET", "/api/class", "Anna", "", 403,
                "csak az oktatónak"},
        Refused{"InstructorMeasuring", "POST", "/api/measure", "tanar", Values("[1, 300, 5]"), 403,
                "diák kódjával"},
        Refused{"MeasureOverItsBound", "POST", "/api/measure", "Anna",
                Values("[1, 300, 5" + std::string(4096, ' ') + "]"), 413, "túl nagy"},
        Refused{"SeriesOverItsBound", "POST", "/api/series", "Anna",
                std::string(16 * 1024 * 1024 + 1, ' '), 413, "túl nagy"},
        Refused{"NoSuchCall", "GET", "/api/coefficients", "Anna", "", 404, "Nincs ilyen"},
        Refused{"WrongMethod", "GET", "/api/measure", "Anna", "", 405, "nem fogadja"}),
    [](const auto& info) { return std::string(info.param.what); });

// One case above the limit. The body is about 1 MB, far below the 16 MiB bound, so it is the
// number of cases that is refused. The series also exceeds the budget, and 413 instead of 409
// shows that the size is judged first.
TEST_F(ClassApiTest, ASeriesOfMoreThanAHundredThousandCasesIsTooLarge) {
  const json cases(std::vector<std::vector<int>>(100001, {1, 300, 5}));
  const auto res = Post("/api/series", "Anna", {{"cases", cases}, {"request_id", "nagy"}});
  EXPECT_EQ(res->status, 413);
}

// Anna logs one row and Béla two, since a series is logged case by case. That makes three rows in
// the instructor's log, with Béla's second at index 2.
TEST_F(ClassApiTest, EachStudentSeesOnlyTheirOwnLogAndTheInstructorAll) {
  Post("/api/measure", "Anna", {{"values", {1, 300, 5}}, {"request_id", "anna-1"}});
  Post("/api/series", "Béla", {{"cases", {{2, 300, 5}, {3, 300, 5}}}, {"request_id", "bela-1"}});
  const json anna = json::parse(client_->Get("/api/log", AsStudent("Anna"))->body);
  ASSERT_EQ(anna["measurements"].size(), 1u);
  EXPECT_EQ(anna["measurements"][0]["request_id"], "anna-1");
  // Only the instructor's log names the students.
  EXPECT_FALSE(anna["measurements"][0].contains("name"));
  // The headers are written out because this request also needs Accept, which is what selects CSV
  // over JSON.
  const auto bela = client_->Get(
      "/api/log",
      {{"Authorization", "Bearer " + codes_.students.at("Béla")}, {"Accept", "text/csv"}});
  EXPECT_THAT(bela->get_header_value("Content-Type"), HasSubstr("text/csv"));
  EXPECT_THAT(bela->body, ::testing::StartsWith("ido,request_id,X1,X2,X3,EREDMENY\n"));
  // The header line and Béla's two cases, each ended by a newline.
  EXPECT_EQ(std::count(bela->body.begin(), bela->body.end(), '\n'), 3);
  EXPECT_EQ(bela->body.find("anna-1"), std::string::npos);
  const json all = json::parse(client_->Get("/api/log", As(codes_.instructor))->body);
  ASSERT_EQ(all["measurements"].size(), 3u);
  EXPECT_EQ(all["measurements"][2]["name"], "Béla");
  const json overview = json::parse(client_->Get("/api/class", As(codes_.instructor))->body);
  EXPECT_EQ(overview["students"][1], (json{{"name", "Béla"}, {"used", 2}}));
}

TEST_F(ClassApiTest, GivesEachStudentOnlyTheirOwnAnswerAndOnlyAfterTheReveal) {
  const auto before = client_->Get("/api/answer", AsStudent("Anna"));
  ASSERT_TRUE(before);
  EXPECT_EQ(before->status, 403);
  EXPECT_THAT(before->body, HasSubstr("még nem mutatta meg"));
  // The reveal is made by the command on the folder, not through the server, so the running server
  // has to notice it without a restart.
  ASSERT_EQ(RunCommand({"class", "reveal", temp_.File("osztaly")}).status, 0);
  std::map<std::string, json> answers;
  for (const char* name : {"Anna", "Béla"}) {
    const auto res = client_->Get("/api/answer", AsStudent(name));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    answers[name] = json::parse(res->body);
    // The student's own variant, as key computes its extremes.
    const std::string definition = temp_.File(std::string(name) + ".def");
    WriteBytes(definition, RunCommand({"class", "definition", temp_.File("osztaly"), name}).out);
    const std::string own = RunCommand({"key", "--definition", definition}).out;
    // The served maximum, shortened the way the key command prints it, must appear in the key made
    // from the same student's definition.
    const double largest = answers[name]["largest"]["value"];
    EXPECT_THAT(own, HasSubstr("Legnagyobb mért érték hiba nélkül: " + ShortNumber(largest)))
        << name;
  }
  // Without this, a server that gave everyone the same answer could be noticed only through the
  // key texts.
  EXPECT_NE(answers["Anna"], answers["Béla"]);
  EXPECT_TRUE(answers["Anna"]["largest"]["place"].is_object());
  // Still refused after the reveal: this call answers for a student, and the instructor's code
  // belongs to none.
  EXPECT_EQ(client_->Get("/api/answer", As(codes_.instructor))->status, 403);
}

TEST_F(ClassApiTest, DrawsTheStudentsOwnSurfacePictureOnlyAfterTheReveal) {
  ASSERT_EQ(Post("/api/measure", "Anna", {{"values", {120, 350, 50}}, {"request_id", "m"}})->status,
            200);
  EXPECT_EQ(client_->Get("/api/answer.png", AsStudent("Anna"))->status, 403);
  ASSERT_EQ(RunCommand({"class", "reveal", temp_.File("osztaly")}).status, 0);
  // Writes the expected pictures, in files named by the student's place in the roster and name. It
  // has to run after Anna's measurement so that both sides see the same log.
  ASSERT_EQ(
      RunCommand({"class", "report", temp_.File("osztaly"), "--pictures", temp_.File("kepek")})
          .status,
      0);
  const auto anna = client_->Get("/api/answer.png", AsStudent("Anna"));
  ASSERT_EQ(anna->status, 200);
  EXPECT_EQ(anna->get_header_value("Content-Type"), "image/png");
  // Byte for byte, so the same picture drawn twice must also be encoded identically. Béla, who
  // measured nothing, has a picture too.
  EXPECT_EQ(anna->body, ReadBytes(temp_.File("kepek/01-Anna.png")));
  EXPECT_EQ(client_->Get("/api/answer.png", AsStudent("Béla"))->body,
            ReadBytes(temp_.File("kepek/02-Béla.png")));
  EXPECT_EQ(client_->Get("/api/answer.png", As(codes_.instructor))->status, 403);
}

TEST_F(ClassApiTest, ANewCodeWorksAtOnceAndTheOldOneNoMore) {
  const std::string folder = temp_.File("osztaly");
  // Uses the old code once first, so that the 401 below comes from the renewal, and a server
  // holding on to codes it has already accepted would be caught.
  ASSERT_EQ(Experiment("Béla")["name"], "Béla");
  ASSERT_EQ(RunCommand({"class", "code", folder, "Béla"}).status, 0);
  ASSERT_EQ(RunCommand({"class", "code", folder, "--instructor"}).status, 0);
  // Kept apart from codes_, which still holds the old codes that must now be refused.
  const ClassCodes renewed = ReadCodes(folder);
  EXPECT_EQ(client_->Get("/api/experiment", AsStudent("Béla"))->status, 401);
  EXPECT_EQ(client_->Get("/api/class", As(codes_.instructor))->status, 401);
  const auto bela = client_->Get("/api/experiment", As(renewed.students.at("Béla")));
  ASSERT_EQ(bela->status, 200);
  EXPECT_EQ(json::parse(bela->body)["name"], "Béla");
  EXPECT_EQ(client_->Get("/api/class", As(renewed.instructor))->status, 200);
  // Renewing one student's code leaves the others' working.
  EXPECT_EQ(Experiment("Anna")["name"], "Anna");
}

TEST_F(ClassApiTest, AStudentAddedWhileTheServerRunsMeasuresWithTheirOwnVariant) {
  const std::string folder = temp_.File("osztaly");
  WriteBytes(temp_.File("kesok.csv"), "nev\nDóra\n");
  ASSERT_EQ(RunCommand({"class", "add", folder, "--roster", temp_.File("kesok.csv")}).status, 0);
  // Dóra is not among the codes read at set-up, so Post and Experiment could not find her without
  // this.
  codes_ = ReadCodes(folder);
  const std::string definition = temp_.File("Dóra.def");
  WriteBytes(definition, RunCommand({"class", "definition", folder, "Dóra"}).out);
  const CommandRun native = RunCommand({"measure", "--definition", definition, "120", "350", "50"});
  const auto res = Post("/api/measure", "Dóra", {{"values", {120, 350, 50}}, {"request_id", "m"}});
  ASSERT_EQ(res->status, 200) << res->body;
  EXPECT_EQ(NumberText(json::parse(res->body)["result"].get<double>(), '.') + "\n", native.out);
  EXPECT_EQ(Experiment("Dóra")["used"], 1);
  const json overview =
      json::parse(client_->Get("/api/class", As(codes_.instructor))->body)["students"];
  // The three students of the fixture and Dóra, who comes last, at index 3.
  ASSERT_EQ(overview.size(), 4u);
  EXPECT_EQ(overview[3], (json{{"name", "Dóra"}, {"used", 1}}));
  const auto log = client_->Get("/api/log", As(codes_.instructor));
  EXPECT_THAT(log->body, HasSubstr("\"name\":\"Dóra\""));
}

// The served report is compared with the one the command writes from the same log, so the
// measurement has to come before both.
TEST_F(ClassApiTest, GivesTheInstructorTheReportThatClassReportWrites) {
  ASSERT_EQ(Post("/api/measure", "Béla", {{"values", {120, 350, 50}}, {"request_id", "m"}})->status,
            200);
  const std::string csv = temp_.File("jelentes.csv");
  ASSERT_EQ(RunCommand({"class", "report", temp_.File("osztaly"), "--out", csv}).status, 0);
  const auto served = client_->Get("/api/report.csv", As(codes_.instructor));
  ASSERT_EQ(served->status, 200);
  EXPECT_EQ(served->body, ReadBytes(csv));
  const json report = json::parse(client_->Get("/api/report", As(codes_.instructor))->body);
  // One row for each student, including the two who measured nothing. The cells are text, which is
  // why the count below is "1" in quotes.
  ASSERT_EQ(report["rows"].size(), 3u);
  EXPECT_EQ(report["columns"][1], "meresek");
  EXPECT_EQ(report["rows"][1][0], "Béla");
  EXPECT_EQ(report["rows"][1][1], "1");
  const auto xlsx = client_->Get("/api/report.xlsx", As(codes_.instructor));
  ASSERT_EQ(xlsx->status, 200);
  // ReadContents works on a path, so the download is saved first. Reading it back shows that the
  // bytes form a workbook with the three students as cases.
  WriteBytes(temp_.File("letoltott.xlsx"), xlsx->body);
  const Contents contents = ReadContents(temp_.File("letoltott.xlsx"));
  EXPECT_EQ(contents.cases.size(), 3u);
  EXPECT_EQ(contents.names.at(2), "keret");
}

TEST_F(ClassApiTest, TheInstructorsRevealReachesTheStudentsAndOnlyTheInstructorMayRevealOrReport) {
  for (const char* path : {"/api/report", "/api/report.csv", "/api/report.xlsx"}) {
    EXPECT_EQ(client_->Get(path, AsStudent("Anna"))->status, 403) << path;
  }
  // A student's attempt must be refused and must also change nothing, which the next line checks
  // before the instructor's reveal.
  EXPECT_EQ(Post("/api/reveal", "Anna", json::object())->status, 403);
  EXPECT_EQ(client_->Get("/api/answer", AsStudent("Anna"))->status, 403);
  const auto reveal = client_->Post("/api/reveal", As(codes_.instructor), "", "application/json");
  ASSERT_EQ(reveal->status, 200) << reveal->body;
  EXPECT_EQ(client_->Get("/api/answer", AsStudent("Anna"))->status, 200);
  // Even with the right code, a GET must not reveal: the call accepts only POST.
  EXPECT_EQ(client_->Get("/api/reveal", As(codes_.instructor))->status, 405);
}

TEST_F(ClassApiTest, ServesThePageButNothingOutsideItsFolder) {
  EXPECT_THAT(client_->Get("/")->body, HasSubstr("<title>lap</title>"));
  // The class folder lies beside the page folder, so a path climbing out with .. would reach the
  // database and the codes. %2e%2e is the same .. in percent encoding. The last path leads back to
  // the page itself and must still give 404.
  for (const char* path :
       {"/../osztaly/osztaly.sqlite", "/osztaly.sqlite", "/kiosztas.csv", "/tanar-kod.txt",
        "/%2e%2e/osztaly/kiosztas.csv", "/../lap/index.html"}) {
    const auto res = client_->Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
  }
}

TEST_F(ClassApiTest, RefusesAnAddressAfterTooManyFailedCodesEvenWithARightOne) {
  // Exactly kMaxFailures wrong codes are still answered with 401. The request after them is
  // refused with 429 although its code is right, because the failures count against the address
  // that all these requests share.
  for (int i = 0; i < FailedCodeGuard::kMaxFailures; ++i) {
    EXPECT_EQ(client_->Get("/api/experiment", As("rossz" + std::to_string(i)))->status, 401);
  }
  const auto refused = client_->Get("/api/experiment", AsStudent("Anna"));
  EXPECT_EQ(refused->status, 429);
  EXPECT_THAT(refused->body, HasSubstr("Túl sok hibás belépési kód"));
}

// A connection that sends the start of a request and then nothing.
int SlowClient(int port, const std::string& start) {
  // A plain socket, because the HTTP client would send a whole request. The caller has to close
  // the returned descriptor.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // With an empty start nothing is sent and send returns 0, which still matches the size.
  EXPECT_EQ(send(fd, start.data(), start.size(), 0), static_cast<ssize_t>(start.size()));
  return fd;
}

TEST_F(ClassApiTest, CutsOffAClientThatStopsSendingOrSendsNothing) {
  // Announces 100 bytes of body but sends only 9, so the server is left waiting in the middle of
  // the body.
  const std::string halfBody =
      "POST /api/measure HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"values\"";
  for (const std::string& start : {std::string("GET /api/experi"), halfBody, std::string()}) {
    const int fd = SlowClient(server_->Port(), start);
    // Keeps the test from hanging: if the server never closes, recv fails after four seconds, the
    // loop ends, and the three-second check below reports it.
    timeval wait{4 * kTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    const auto began = std::chrono::steady_clock::now();
    char byte;
    // The server closes the connection (0) or refuses the request, well before the wait ends.
    while (recv(fd, &byte, 1, 0) > 0) {
    }
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3 * kTimeoutSeconds))
        << start;
    close(fd);
  }
  // The half-sent measurement was not charged, and the server still answers others after the
  // stalled connections.
  EXPECT_EQ(Experiment("Anna")["used"], 0);
}

TEST(FailedCodeGuard, ForgivesAnAddressAfterAMinute) {
  auto now = std::chrono::steady_clock::time_point{};
  // The guard reads the time through this function, so moving now forward passes a minute without
  // waiting. It captures now by reference, so now must outlive the guard.
  FailedCodeGuard guard([&now] { return now; });
  for (int i = 0; i < FailedCodeGuard::kMaxFailures; ++i) guard.Failed("10.0.0.1");
  EXPECT_TRUE(guard.Refused("10.0.0.1"));
  EXPECT_FALSE(guard.Refused("10.0.0.2"));
  now += std::chrono::seconds(61);
  EXPECT_FALSE(guard.Refused("10.0.0.1"));
}

TEST(FailedCodeGuard, StillRefusesAnAddressWhenManyOthersFailAfterIt) {
  auto now = std::chrono::steady_clock::time_point{};
  FailedCodeGuard guard([&now] { return now; });
  for (int i = 0; i < FailedCodeGuard::kMaxFailures; ++i) guard.Failed("10.0.0.1");
  now += std::chrono::seconds(30);
  // Twice as many addresses as kMaxAddresses, all within the minute since only 30 seconds have
  // passed. Making room for them must not drop an address that is being refused, or a flood of
  // others would free it early. The texts only need to differ from each other.
  for (std::size_t i = 0; i < 2 * FailedCodeGuard::kMaxAddresses; ++i) {
    guard.Failed("2001:db8::" + std::to_string(i));
  }
  EXPECT_TRUE(guard.Refused("10.0.0.1"));
}

// A store whose commits fail, as a full or vanished disk makes them fail.
class FailingCommits final : public ClassStore {
 public:
  // Passes everything but Commit on to the real store, which it does not own and which must
  // outlive it.
  explicit FailingCommits(ClassStore& inner) : inner_(inner) {}
  Result<ClassInfo> Info() override { return inner_.Info(); }
  Result<std::vector<StudentRecord>> Students() override { return inner_.Students(); }
  Result<std::map<std::int64_t, std::int64_t>> UsedCounts() override { return inner_.UsedCounts(); }
  Result<bool> Revealed() override { return inner_.Revealed(); }
  std::optional<Error> SetRevealed(bool revealed) override { return inner_.SetRevealed(revealed); }
  Result<std::optional<std::int64_t>> Holder(const CodeHash& hash) override {
    return inner_.Holder(hash);
  }
  std::optional<Error> AddStudent(const StudentRecord& s) override { return inner_.AddStudent(s); }
  std::optional<Error> SetCodeHash(std::optional<std::int64_t> s, const CodeHash& h) override {
    return inner_.SetCodeHash(s, h);
  }
  Result<std::optional<LoggedRequest>> Logged(std::int64_t s, const std::string& id) override {
    return inner_.Logged(s, id);
  }
  Result<std::vector<LoggedRequest>> Log(std::optional<std::int64_t> s) override {
    return inner_.Log(s);
  }
  std::optional<Error> Begin() override { return inner_.Begin(); }
  std::optional<Error> Append(const LoggedRequest& r) override { return inner_.Append(r); }
  // Rolls back first, so the real store is left with no open transaction and none of the appended
  // rows, and only then reports the error.
  std::optional<Error> Commit() override {
    inner_.Rollback();
    return Error{"a lemez megtelt"};
  }
  void Rollback() override { inner_.Rollback(); }

 private:
  ClassStore& inner_;
};

// Calls the API directly, without a server, on a store that accepts the rows but cannot commit
// them. A result that was not saved must not reach the student, since a retry would find no trace
// of it.
TEST(ClassApiLog, GivesNoResultWhenTheLogCannotBeWritten) {
  TempFolder temp;
  const ClassCodes codes = MakeClass(temp, "osztaly", "nev\nAnna\n", std::nullopt);
  auto store = OpenSqliteClass(temp.File("osztaly/osztaly.sqlite"), true);
  ASSERT_TRUE(store);
  FailingCommits failing(*store.value());
  const auto room = LoadClassRoom(failing);
  ASSERT_TRUE(room);
  {
    // The inner block ends the writer and the API before the log is read, so the final check also
    // covers anything done on their destruction.
    MeasureWriter writer(failing, std::nullopt, {});
    ClassApi api(room.value(), writer, failing);
    const ApiAnswer answer =
        api.Handle({"POST", "/api/measure", "Bearer " + codes.students.at("Anna"), "",
                    R"({"values": [1, 300, 5], "request_id": "x"})", "127.0.0.1"});
    EXPECT_EQ(answer.status, 503);
    // The whole body is compared, so a result sent along with the error would fail.
    EXPECT_EQ(answer.body, R"({"error":"Az eredmény mentése NEM sikerült!"})");
    // The failed measurement must not stay charged in the writer's count either.
    EXPECT_EQ(writer.Used(1), 0);
  }
  // Asks the real store, past the failing wrapper, whether any row was kept.
  EXPECT_TRUE(store.value()->Log(std::nullopt).value().empty());
}

}  // namespace
}  // namespace meresszim::testing
