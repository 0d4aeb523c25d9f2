// The class server killed (SIGKILL) ten times at random moments while 20 students measure:
// afterwards every request that was answered is in the log exactly once, with the answer that was
// given, and a request cut off by a kill is, when sent again, answered from the log if it was
// logged. Prints the counts; exits non-zero on any fault. ctest and scripts/class-kill-test run it.
//
// Usage: class_kill_test PROGRAM WORK_FOLDER

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using nlohmann::json;

constexpr int kStudents = 20;
constexpr int kKills = 10;

struct Served {
  pid_t pid = -1;
  int port = 0;
};

// Starts `class serve` on any free port and reads the port from the address it prints.
Served StartServer(const std::string& program, const std::string& folder) {
  int out[2];
  if (pipe(out) != 0) std::exit(2);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    execl(program.c_str(), program.c_str(), "class", "serve", folder.c_str(), "--listen",
          "127.0.0.1:0", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  const std::size_t colon = line.rfind(':');
  if (colon == std::string::npos) {
    std::cerr << "the server did not start: " << line << '\n';
    std::exit(1);
  }
  return {pid, std::stoi(line.substr(colon + 1))};
}

std::map<std::string, std::string> ReadCodes(const std::string& folder) {
  std::ifstream handout(folder + "/kiosztas.csv");
  std::map<std::string, std::string> codes;
  std::string line;
  std::getline(handout, line);
  while (std::getline(handout, line)) {
    codes[line.substr(0, line.find(','))] = line.substr(line.find(',') + 1);
  }
  return codes;
}

struct Tally {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, double> answered;  // (student, request) -> result
  std::atomic<long> sent{0};
  std::atomic<long> cutOff{0};
  std::atomic<long> wrongRetries{0};
};

// One student: measures until the server goes away, then sends the request that was cut off
// again first in the next round.
void Student(int port, const std::string& name, const std::string& code, int round,
             std::string& pending, Tally& tally) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(2);
  client.set_read_timeout(5);
  const httplib::Headers headers = {{"Authorization", "Bearer " + code}};
  for (int k = 0;; ++k) {
    const std::string id =
        pending.empty() ? "r" + std::to_string(round) + "-" + std::to_string(k) : pending;
    pending = id;
    ++tally.sent;
    const json body = {{"values", {10 + k % 200, 300, 50}}, {"request_id", id}};
    const auto res = client.Post("/api/measure", headers, body.dump(), "application/json");
    if (!res || res->status != 200) {
      ++tally.cutOff;
      return;
    }
    const double result = json::parse(res->body)["result"].get<double>();
    std::lock_guard lock(tally.mutex);
    const auto [place, added] = tally.answered.try_emplace({name, id}, result);
    if (!added && place->second != result) ++tally.wrongRetries;
    pending.clear();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: class_kill_test PROGRAM WORK_FOLDER\n";
    return 2;
  }
  const std::string program = argv[1];
  const std::filesystem::path work = argv[2];
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(work);
  const std::string folder = (work / "osztaly").string();
  {
    std::ofstream roster(work / "nevsor.csv");
    roster << "nev\n";
    for (int i = 1; i <= kStudents; ++i) roster << "diak" << i << '\n';
  }
  const std::string create = program + " class new " + folder + " --roster " +
                             (work / "nevsor.csv").string() + " --seed 5 > /dev/null";
  if (std::system(create.c_str()) != 0) return 1;
  const auto codes = ReadCodes(folder);

  Tally tally;
  std::map<std::string, std::string> pending;  // by student: the request cut off
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < kKills; ++round) {
    const Served server = StartServer(program, folder);
    std::vector<std::thread> students;
    for (const auto& [name, code] : codes) {
      students.emplace_back(Student, server.port, name, code, round, std::ref(pending[name]),
                            std::ref(tally));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 500));
    kill(server.pid, SIGKILL);
    waitpid(server.pid, nullptr, 0);
    for (std::thread& s : students) s.join();
  }

  // The log as the instructor reads it from the server started once more.
  const Served server = StartServer(program, folder);
  std::ifstream instructorFile(folder + "/tanar-kod.txt");
  std::string instructor;
  std::getline(instructorFile, instructor);
  httplib::Client client("127.0.0.1", server.port);
  const auto res = client.Get("/api/log", {{"Authorization", "Bearer " + instructor}});
  kill(server.pid, SIGTERM);
  waitpid(server.pid, nullptr, 0);
  if (!res || res->status != 200) {
    std::cerr << "the log could not be read\n";
    return 1;
  }
  std::map<std::pair<std::string, std::string>, std::vector<double>> logged;
  const json log = json::parse(res->body);
  for (const json& m : log["measurements"]) {
    logged[{m["name"], m["request_id"]}].push_back(m["result"].get<double>());
  }
  long missing = 0, twice = 0, changed = 0;
  for (const auto& [key, result] : tally.answered) {
    const auto found = logged.find(key);
    if (found == logged.end())
      ++missing;
    else if (found->second.size() != 1)
      ++twice;
    else if (found->second.front() != result)
      ++changed;
  }
  long rows = 0;
  for (const auto& [key, results] : logged) rows += static_cast<long>(results.size());
  std::cout << "kills: " << kKills << ", requests sent: " << tally.sent
            << ", answered: " << tally.answered.size() << ", cut off by a kill: " << tally.cutOff
            << ", logged: " << rows
            << " (logged but not answered: " << rows - static_cast<long>(tally.answered.size())
            << ")\n"
            << "answered but missing from the log: " << missing << ", logged twice: " << twice
            << ", logged with another result: " << changed
            << ", retries answered differently: " << tally.wrongRetries << '\n';
  return missing + twice + changed + tally.wrongRetries == 0 && !tally.answered.empty() ? 0 : 1;
}
