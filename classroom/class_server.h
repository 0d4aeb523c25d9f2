#pragma once
// `class serve`: the class API and the page over HTTP (or HTTPS), on one class folder at a time.

#include <memory>
#include <optional>
#include <string>

#include "classroom/sqlite_store.h"
#include "model/result.h"

namespace meresszim {

struct ServeOptions {
  std::string folder;
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: any free port
  std::optional<std::string> tlsCert;
  std::optional<std::string> tlsKey;
  std::string webFolder;  // the page; nothing outside it is served
  Durability durability = Durability::WaitForDisk;
  // A client that sends or reads nothing for this long, or keeps an idle connection open this
  // long, is cut off.
  int timeoutSeconds = 10;
};

struct ServeFailure {
  std::string message;
  bool badInput = false;
};

class ClassServer {
 public:
  // Locks the folder, opens and checks its database and binds the address.
  static std::unique_ptr<ClassServer> Open(const ServeOptions& options,
                                           std::optional<ServeFailure>& failure);
  virtual ~ClassServer() = default;

  virtual int Port() const = 0;
  // The page's address, "http://127.0.0.1:8080/".
  virtual std::string Address() const = 0;
  // Serves until Stop; returns once the answers in flight are sent and logged.
  virtual void Run() = 0;
  // From any thread.
  virtual void Stop() = 0;
};

// Where the page is: installed beside the program, or the build's own.
std::string DefaultWebFolder();

}  // namespace meresszim
