// Web GET requests for the game (pictures, the click report, a remote feed). Transfers run in
// libcurl's multi interface, advanced between frames without ever waiting on the network; each
// answer is handed to its callback on the main thread at the start of a frame. Only http and
// https are fetched, redirects only to http or https; every request has connect and total time
// limits and a size limit. One client per engine:
//
//   web::WebClient::of(engine).get(url, [](const web::Response& r) { if (r.ok) use(r.body); });
#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace sk {
class Engine;
}

namespace sk::web {

struct Limits {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 15000;
  size_t maxBytes = size_t(4) << 20;  // a promotion picture is far smaller
  long maxRedirects = 3;
};

struct Response {
  bool ok = false;     // a 2xx answer, complete and within the limits
  long status = 0;     // the HTTP status, 0 when none came
  std::string body;    // what arrived (empty when not ok)
  std::string error;   // why not ok, for the log
};

using Done = std::function<void(const Response&)>;

// An absolute http or https address with a host and no blanks or control characters.
bool isWebUrl(const std::string& url);

class WebClient {
 public:
  explicit WebClient(Engine& e);
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  static WebClient& of(Engine& e);

  // Starts a GET; the callback always runs once, later, between frames (also when the address
  // is refused). Returns the request's id.
  int get(const std::string& url, Done done, Limits limits = {});
  // The callback of a cancelled request never runs.
  void cancel(int id);
  size_t pending() const;
  // One turn of the transfers without waiting; the engine calls it between frames.
  void poll();

 private:
  struct Impl;
  void ensureTicking();
  Engine& engine_;
  std::unique_ptr<Impl> d_;
};

}  // namespace sk::web
