/*
 * Runs the HTTP side of a class: it turns requests under /api/ into calls of ClassApi and serves
 * the web folder's files as they are. ClassServer::Open checks the options, takes the folder's
 * lock, opens one store for writing and one for reading, loads the class and binds the port; Run
 * then blocks until Stop. Requests are handled on a pool of worker threads that share one
 * ClassApi. Whatever Open has acquired by the time it fails is released by its owners as it
 * returns.
 */
#include "classroom/class_server.h"

#include <fcntl.h>
#include <httplib.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "classroom/class_api.h"
#include "classroom/class_folder.h"
#include "classroom/messages.h"

namespace meresszim {
namespace {

// Each kept-alive connection holds a worker: enough for a class whose every student is on at
// once, and the slow ones are cut off by the timeouts.
constexpr std::size_t kWorkers = 512;

// The folder's lock, held while the server runs, so that a second server on it is refused.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) {
    // The lock belongs to the open descriptor, not to the file's existence: the system drops it
    // when the process ends, even by a crash, and a left-over file blocks nobody. O_CLOEXEC keeps
    // it from passing to programs started from here.
    fd_ = open(ClassFile(folder, kServeLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_NB makes a taken lock fail at once instead of waiting for the other server to end.
    if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

std::unique_ptr<httplib::Server> NewHttpServer(const ServeOptions& options) {
  if (options.tlsCert) {
    // Open has made sure that the key is given whenever the certificate is; files that cannot be
    // used show up in Bind, through is_valid.
    return std::make_unique<httplib::SSLServer>(options.tlsCert->c_str(), options.tlsKey->c_str());
  }
  return std::make_unique<httplib::Server>();
}

class HttpClassServer final : public ClassServer {
 public:
  HttpClassServer(const ServeOptions& options, std::unique_ptr<FolderLock> lock,
                  std::unique_ptr<ClassStore> writerStore, std::unique_ptr<ClassStore> readerStore,
                  ClassRoom room, std::map<std::int64_t, std::int64_t> used)
      : options_(options),
        lock_(std::move(lock)),
        writerStore_(std::move(writerStore)),
        readerStore_(std::move(readerStore)),
        room_(std::move(room)),
        writer_(*writerStore_, room_.info.budget, std::move(used)),
        api_(room_, writer_, *readerStore_),
        http_(NewHttpServer(options)) {}

  ~HttpClassServer() override { http_->stop(); }

  std::optional<std::string> Bind() {
    if (!http_->is_valid()) return "A TLS tanúsítvány vagy kulcs nem olvasható.";
    // Must come before the bind, which calls the socket options callback that fills socket_.
    SetUp();
    // With port 0 the system picks a free port and the library returns it; for a given port it
    // only tells success or failure, so the number asked for is kept. A failure of either gives
    // -1.
    port_ = options_.port == 0
                ? http_->bind_to_any_port(options_.host)
                : (http_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    // The library listens with a backlog of 5, too few for a class that starts at once.
    if (port_ > 0 && listen(socket_, SOMAXCONN) != 0) port_ = -1;
    if (port_ <= 0) {
      return "A cím nem foglalható le: " + options_.host + ":" + std::to_string(options_.port);
    }
    return std::nullopt;
  }

  int Port() const override { return port_; }

  std::string Address() const override {
    // A colon marks an IPv6 address, which a URL needs in brackets: ::1 on port 8080 becomes
    // [::1]:8080.
    const bool v6 = options_.host.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + options_.host + "]" : options_.host;
    return std::string(options_.tlsCert ? "https://" : "http://") + host + ":" +
           std::to_string(port_) + "/";
  }

  void Run() override { http_->listen_after_bind(); }
  void Stop() override { http_->stop(); }

 private:
  void SetUp() {
    http_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    http_->set_read_timeout(options_.timeoutSeconds);
    http_->set_write_timeout(options_.timeoutSeconds);
    http_->set_keep_alive_timeout(options_.timeoutSeconds);
    http_->set_keep_alive_max_count(100000);
    // A larger body is answered with 413, which the error handler below turns into a message.
    http_->set_payload_max_length(kMaxSeriesBody);
    http_->set_tcp_nodelay(true);
    // The address alone, never shared with another program's socket (no SO_REUSEPORT).
    http_->set_socket_options([this](socket_t sock) {
      const int yes = 1;
      // Lets a restarted server bind again while connections of the last run still linger in
      // TIME_WAIT.
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      // Kept for Bind, which calls listen on it again.
      socket_ = sock;
    });
    if (std::filesystem::is_directory(options_.webFolder)) {
      http_->set_mount_point("/", options_.webFolder);
    }
    // The instructor's page, at the address the instructor is told.
    http_->Get("/tanar", [this](const httplib::Request&, httplib::Response& res) {
      std::ifstream file(std::filesystem::path(options_.webFolder) / "tanar.html");
      std::ostringstream page;
      page << file.rdbuf();
      if (!file) {
        // The body stays empty, so the error handler adds the text.
        res.status = 404;
        return;
      }
      res.set_content(page.str(), "text/html; charset=utf-8");
    });
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      Answer(req, res);
    };
    const std::string api = R"(/api/.*)";
    http_->Get(api, handler)
        .Post(api, handler)
        .Put(api, handler)
        .Delete(api, handler)
        .Patch(api, handler);
    http_->set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
          // The library calls this for each status of 400 or more. An answer that has a body, such
          // as an API error with its own message, passes through unchanged.
          if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
          const char* text = res.status == 413 ? class_text::kTooLarge : class_text::kNotFound;
          res.set_content(nlohmann::json{{"error", text}}.dump(), "application/json");
          return httplib::Server::HandlerResponse::Handled;
        }));
  }

  void Answer(const httplib::Request& req, httplib::Response& res) {
    const ApiRequest request{req.method,
                             req.path,
                             req.get_header_value("Authorization"),
                             req.get_header_value("Accept"),
                             req.body,
                             req.remote_addr};
    const ApiAnswer answer = api_.Handle(request);
    res.status = answer.status;
    // Keeps browsers and caches from storing answers, so a repeated question reaches api_ again.
    res.set_header("Cache-Control", "no-store");
    res.set_content(answer.body, answer.contentType.c_str());
  }

  // The order of the members matters: they are built from the top, and writer_ needs writerStore_
  // and room_, while api_ needs room_, writer_ and readerStore_. They go in reverse, so http_ ends
  // first and lock_ is given up only after both stores are gone.
  ServeOptions options_;
  std::unique_ptr<FolderLock> lock_;
  std::unique_ptr<ClassStore> writerStore_;
  std::unique_ptr<ClassStore> readerStore_;
  ClassRoom room_;
  MeasureWriter writer_;
  ClassApi api_;
  std::unique_ptr<httplib::Server> http_;
  int port_ = -1;
  socket_t socket_ = INVALID_SOCKET;
};

}  // namespace

std::unique_ptr<ClassServer> ClassServer::Open(const ServeOptions& options,
                                               std::optional<ServeFailure>& failure) {
  const std::string database = ClassFile(options.folder, kClassDatabaseName);
  // Comes before the lock, whose constructor would create its file in a folder that is no class.
  if (!std::filesystem::is_regular_file(database)) {
    failure = ServeFailure{"Nem osztály mappája: " + options.folder, true};
    return nullptr;
  }
  if (options.tlsCert.has_value() != options.tlsKey.has_value()) {
    failure = ServeFailure{"A --tls-cert és a --tls-key csak együtt adható meg.", true};
    return nullptr;
  }
  auto lock = std::make_unique<FolderLock>(options.folder);
  if (!lock->held()) {
    failure = ServeFailure{"Ezt az osztályt már kiszolgálja egy másik program: " + options.folder};
    return nullptr;
  }
  auto writerStore = OpenSqliteClass(database, true, options.durability);
  if (!writerStore) {
    failure = ServeFailure{writerStore.error(), true};
    return nullptr;
  }
  auto readerStore = OpenSqliteClass(database, false, options.durability);
  auto room = LoadClassRoom(*writerStore.value());
  // Counts from the log, handed to the writer with the budget, so a restart does not begin from
  // zero.
  auto used = writerStore.value()->UsedCounts();
  const std::string* error = !readerStore ? &readerStore.error()
                             : !room      ? &room.error()
                             : !used      ? &used.error()
                                          : nullptr;
  if (error) {
    failure = ServeFailure{*error};
    return nullptr;
  }
  auto server = std::make_unique<HttpClassServer>(
      options, std::move(lock), std::move(writerStore).value(), std::move(readerStore).value(),
      std::move(room).value(), std::move(used).value());
  if (auto bindError = server->Bind()) {
    failure = ServeFailure{*bindError};
    return nullptr;
  }
  return server;
}

std::string DefaultWebFolder() {
  std::error_code ignored;
  // The link names the running program: for one in /usr/local/bin the folder tried is
  // /usr/local/share/meresszim/web.
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ignored);
  const auto installed = program.parent_path().parent_path() / "share/meresszim/web";
  if (std::filesystem::is_directory(installed, ignored)) return installed.string();
  return MERESSZIM_BUILD_WEB_FOLDER;
}

}  // namespace meresszim
