// A real HTTP server on 127.0.0.1 at a free port, started by the test: pictures good and bad,
// a slow answer, a redirect to a local file, and a click endpoint that keeps the raw queries.
#pragma once
#if SK_HAVE_HTTPLIB
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"

namespace sk::test {

// Answers HTTP requests on its own threads while the test goes on stepping its engine. The
// constructor loads the picture, registers the handlers and binds the port before it starts the
// listening thread, so url() works as soon as the object exists. The release flag and the click
// queries are shared between handlers and test under one mutex; picture and port are set before
// the thread starts and stay unchanged.
class LocalWebServer {
 public:
  explicit LocalWebServer(size_t bigBytes = 300000) {
    picture_ = files::read(std::string(SK_CONTENT_DIR) + "/textures/crosspromotion/ms2.png").value_or("");
    server_.Get("/good.png", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content(picture_, "image/png");
    });
    server_.Get("/missing.png", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
    server_.Get("/junk.png", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("these bytes are no picture at all", "image/png");
    });
    server_.Get("/empty.png", [](const httplib::Request&, httplib::Response& r) { r.set_content("", "image/png"); });
    // The size is captured by value because the constructor's parameter is gone by the time a
    // request arrives.
    server_.Get("/big.png", [bigBytes](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(bigBytes, 'x'), "image/png");
    });
    // Holds its answer until the test lets it go (or for a long while): past any timeout.
    server_.Get("/slow.png", [this](const httplib::Request&, httplib::Response& r) {
      std::unique_lock<std::mutex> lock(m_);
      // The flag is tested before sleeping as well as after each wake-up, so a release() that came
      // before the request is not missed. The mutex is given up during the wait, which lets /click
      // and queries() carry on.
      cv_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
      r.set_content(picture_, "image/png");
    });
    server_.Get("/redirect.png", [](const httplib::Request&, httplib::Response& r) {
      r.set_redirect("file:///etc/passwd");
    });
    server_.Get("/feed", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content("1#market://details?id=com.vandrel.remote#" + url("/good.png"), "text/plain");
    });
    server_.Get("/click", [this](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard<std::mutex> lock(m_);
      std::string t = q.target;
      size_t qm = t.find('?');
      // "/click?a=1&b=2" is kept as "a=1&b=2", with percent codes left undecoded. A request
      // without a question mark still adds an empty entry, so the number of entries equals the
      // number of clicks.
      queries_.push_back(qm == std::string::npos ? std::string() : t.substr(qm + 1));
      r.set_content("ok", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LocalWebServer() {
    // Must come before stop and join: a handler still waiting in /slow.png could otherwise hold up
    // the shutdown for up to 20 seconds.
    release();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  void release() {
    std::lock_guard<std::mutex> lock(m_);
    // Never set back, so later requests for /slow.png are answered at once.
    released_ = true;
    cv_.notify_all();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<std::string> queries() {
    std::lock_guard<std::mutex> lock(m_);
    // Returns a copy made under the lock, so the test can read it while handlers add more.
    return queries_;
  }
  const std::string& picture() const { return picture_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string picture_;
  std::mutex m_;
  std::condition_variable cv_;
  bool released_ = false;
  std::vector<std::string> queries_;
};

}  // namespace sk::test
#endif
