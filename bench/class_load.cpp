// The class server under load: STUDENTS simulated students (300 unless given) on loopback, each
// on its own kept-alive connection, measure for SECONDS seconds (5 unless given) against the
// server as it runs (commits wait for the disk) and then against the same server whose commits
// do not wait; measurements per second, p50 and p99 of each side by side. Then one series of
// 100,000 cases through the API beside the native `series` on the same cases.
//
// Usage: class_load_bench [STUDENTS [SECONDS]]   (run from anywhere; works in a fresh /tmp folder)

#include <fcntl.h>
#include <httplib.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "classroom/class_folder.h"
#include "classroom/class_server.h"
#include "model/definition.h"

namespace {

using namespace meresszim;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// A class of `students` in folder; their codes in roster order.
std::vector<std::string> MakeClass(const std::string& folder, int students) {
  const std::string roster = folder + "-nevsor.csv";
  {
    std::ofstream out(roster);
    out << "nev\n";
    for (int i = 1; i <= students; ++i) out << "diak" << i << '\n';
  }
  std::ostringstream out, err;
  if (RunCommandLine({"class", "new", folder, "--roster", roster, "--seed", "3"}, out, err) != 0) {
    std::cerr << err.str();
    std::exit(1);
  }
  std::vector<std::string> codes;
  const auto lines = Lines(folder + "/kiosztas.csv");
  for (std::size_t i = 1; i < lines.size(); ++i)
    codes.push_back(lines[i].substr(lines[i].find(',') + 1));
  return codes;
}

struct Served {
  std::unique_ptr<ClassServer> server;
  std::thread thread;
  ~Served() {
    server->Stop();
    thread.join();
  }
};

std::unique_ptr<Served> Serve(const std::string& folder, Durability durability) {
  ServeOptions options;
  options.folder = folder;
  options.port = 0;
  options.durability = durability;
  std::optional<ServeFailure> failure;
  auto served = std::make_unique<Served>();
  served->server = ClassServer::Open(options, failure);
  if (!served->server) {
    std::cerr << failure->message << '\n';
    std::exit(1);
  }
  served->thread = std::thread([s = served.get()] { s->server->Run(); });
  return served;
}

struct Load {
  double perSecond = 0;
  double p50 = 0;
  double p99 = 0;
  long refused = 0;
};

// Each student measures again as soon as answered, or, with `pace`, once every `pace` seconds
// (from a moment of their own in the first), as a class at that rate would.
Load Measure(int port, const std::vector<std::string>& codes, double seconds,
             std::optional<double> pace) {
  std::vector<std::vector<double>> latencies(codes.size());
  std::atomic<long> refused{0};
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::thread> students;
  for (std::size_t s = 0; s < codes.size(); ++s) {
    students.emplace_back([&, s] {
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      // As browsers do: without it the body waits for the headers' delayed acknowledgement.
      client.set_tcp_nodelay(true);
      const httplib::Headers headers = {{"Authorization", "Bearer " + codes[s]}};
      auto next =
          Clock::now() + std::chrono::duration<double>(pace.value_or(0) * static_cast<double>(s) /
                                                       static_cast<double>(codes.size()));
      for (long k = 0; Clock::now() < end; ++k) {
        if (pace) {
          std::this_thread::sleep_until(next);
          next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*pace));
        }
        const json body = {{"values", {10 + k % 200, 300, 50}}, {"request_id", std::to_string(k)}};
        const auto start = Clock::now();
        const auto res = client.Post("/api/measure", headers, body.dump(), "application/json");
        if (!res || res->status != 200) {
          ++refused;
          continue;
        }
        latencies[s].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
    });
  }
  for (std::thread& t : students) t.join();
  std::vector<double> all;
  for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  Load load;
  load.refused = refused;
  if (all.empty()) return load;
  load.perSecond = static_cast<double>(all.size()) / seconds;
  load.p50 = all[all.size() / 2];
  load.p99 = all[all.size() * 99 / 100];
  return load;
}

double SecondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One series of `cases` cases through the API and the native series on the same cases, in s.
std::pair<double, double> Series(const std::string& work, int port, const std::string& code,
                                 int cases) {
  json body = {{"request_id", "sorozat"}, {"cases", json::array()}};
  std::string design = "A,B,C\n";
  for (int i = 0; i < cases; ++i) {
    const double a = 0.5 + (i % 239), b = 210.25 + (i % 279), c = 0.125 + (i % 99);
    body["cases"].push_back({a, b, c});
    design += std::to_string(a) + ',' + std::to_string(b) + ',' + std::to_string(c) + '\n';
  }
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(60);
  const std::string text = body.dump();
  const double api = SecondsOf([&] {
    const auto res =
        client.Post("/api/series", {{"Authorization", "Bearer " + code}}, text, "application/json");
    if (!res || res->status != 200) std::cerr << "the series was refused\n";
  });
  std::ostringstream definition, err;
  RunCommandLine({"class", "definition", work + "/nowait", "diak1"}, definition, err);
  std::ofstream(work + "/diak1.def") << definition.str();
  std::ofstream(work + "/design.csv") << design;
  const double native = SecondsOf([&] {
    std::ostringstream out;
    RunCommandLine({"series", "--definition", work + "/diak1.def", work + "/design.csv"}, out, err);
  });
  return {api, native};
}

// How many small appends a second reach the disk (write + fdatasync): the most commits a
// second that waiting for the disk allows.
double SyncsPerSecond(const std::string& folder) {
  const std::string path = folder + "/sync-probe";
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  constexpr int kSyncs = 500;
  const double seconds = SecondsOf([fd] {
    for (int i = 0; i < kSyncs; ++i) {
      if (write(fd, "0123456789abcdef", 16) != 16 || fdatasync(fd) != 0) std::exit(1);
    }
  });
  close(fd);
  return kSyncs / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int students = argc > 1 ? std::atoi(argv[1]) : 300;
  const double seconds = argc > 2 ? std::atof(argv[2]) : 5;
  char pattern[] = "/tmp/class-load-XXXXXX";
  const std::string work = mkdtemp(pattern);
  const auto durableCodes = MakeClass(work + "/durable", students);
  const auto noWaitCodes = MakeClass(work + "/nowait", students);
  // A class measuring 1,000 times a second in all, and as fast as it can.
  const double pace = students / 1000.0;
  Load durable[2], noWait[2];
  {
    const auto served = Serve(work + "/durable", Durability::WaitForDisk);
    durable[0] = Measure(served->server->Port(), durableCodes, seconds, pace);
    durable[1] = Measure(served->server->Port(), durableCodes, seconds, std::nullopt);
  }
  std::pair<double, double> series;
  {
    const auto served = Serve(work + "/nowait", Durability::NoWait);
    noWait[0] = Measure(served->server->Port(), noWaitCodes, seconds, pace);
    noWait[1] = Measure(served->server->Port(), noWaitCodes, seconds, std::nullopt);
    series = Series(work, served->server->Port(), noWaitCodes.front(), 100000);
  }
  cpu_set_t cpus;
  sched_getaffinity(0, sizeof cpus, &cpus);
  std::printf("%d students, %.0f s each side, %d cores\n", students, seconds, CPU_COUNT(&cpus));
  std::printf("%-36s %14s %10s %10s %8s\n", "commits, load", "measurements/s", "p50 ms", "p99 ms",
              "refused");
  const char* loads[] = {"1000/s", "as fast as answered"};
  for (int i = 0; i < 2; ++i) {
    for (const auto& [name, load] :
         {std::pair{"wait for the disk", durable[i]}, std::pair{"do not wait", noWait[i]}}) {
      std::printf("%-36s %14.0f %10.2f %10.2f %8ld\n",
                  (std::string(name) + ", " + loads[i]).c_str(), load.perSecond, load.p50, load.p99,
                  load.refused);
    }
  }
  std::printf("write + fdatasync of 16 bytes: %.0f a second\n", SyncsPerSecond(work));
  std::printf("series of 100000 cases: API %.3f s, native series %.3f s (%.2fx)\n", series.first,
              series.second, series.first / series.second);
  std::filesystem::remove_all(work);
  return 0;
}
