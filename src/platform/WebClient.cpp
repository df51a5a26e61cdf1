/*
 * Runs GET requests through one libcurl multi handle per client without blocking a frame. get
 * stores a Transfer and posts a tick to the engine; the tick calls poll and posts another while
 * transfers remain. poll takes finished transfers out of the list first and calls their callbacks
 * last. A request refused by the address check goes the same way, as a Transfer without an easy
 * handle whose answer waits in refused.
 */
#include "platform/WebClient.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include <curl/curl.h>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace sk::web {

bool isWebUrl(const std::string& url) {
  size_t colon = url.find("://");
  if (colon == std::string::npos) return false;
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) scheme += char(std::tolower(static_cast<unsigned char>(url[i])));
  if (scheme != "http" && scheme != "https") return false;
  if (url.size() <= colon + 3 || url[colon + 3] == '/') return false;  // no host
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

namespace {
void globalInit() {
  static std::once_flag once;
  // libcurl needs its global setup before other calls, and clients of several engines share the
  // one run.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

struct WebClient::Impl {
  struct Transfer {
    int id = 0;
    CURL* easy = nullptr;
    Done done;
    Limits limits;
    std::string body;
    bool tooBig = false;
    char error[CURL_ERROR_SIZE] = {0};
  };
  CURLM* multi = nullptr;
  // libcurl keeps pointers to a Transfer and its error buffer, so each lives behind a unique_ptr
  // and stays put when the vector grows.
  std::vector<std::unique_ptr<Transfer>> transfers;
  std::vector<std::pair<int, Response>> refused;  // answered at the next turn
  std::vector<int> delivering;  // answers being handed out now; a cancel takes them back
  int next = 1;
  bool ticking = false;

  static size_t write(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * n;
    // Counts what really arrives, because a server need not announce a size. With a limit of 10
    // and 8 bytes held, 2 more are accepted and 3 more end the transfer.
    if (t->body.size() + bytes > t->limits.maxBytes) {
      t->tooBig = true;
      return 0;  // ends the transfer with a write error
    }
    t->body.append(data, bytes);
    return bytes;
  }

  void remove(Transfer& t) {
    // The easy handle has to leave the multi handle before it is freed. The null left behind tells
    // cancel and the destructor that nothing remains to remove.
    curl_multi_remove_handle(multi, t.easy);
    curl_easy_cleanup(t.easy);
    t.easy = nullptr;
  }
};

WebClient::WebClient(Engine& e) : engine_(e), d_(std::make_unique<Impl>()) {
  globalInit();
  d_->multi = curl_multi_init();
}

// Easy handles go before the multi handle they are attached to. Requests still waiting end without
// a callback.
WebClient::~WebClient() {
  for (auto& t : d_->transfers)
    if (t->easy) d_->remove(*t);
  if (d_->multi) curl_multi_cleanup(d_->multi);
}

WebClient& WebClient::of(Engine& e) { return e.local<WebClient>(); }

int WebClient::get(const std::string& url, Done done, Limits limits) {
  // Taken before the checks, so a refused request has an id that cancel can find.
  int id = d_->next++;
  auto refuse = [&](const std::string& why) {
    Response r;
    r.error = why;
    d_->refused.emplace_back(id, std::move(r));
    // The callback runs later in every case, so callers see one behaviour.
    auto t = std::make_unique<Impl::Transfer>();
    t->id = id;
    t->done = std::move(done);
    d_->transfers.push_back(std::move(t));
    ensureTicking();
    return id;
  };
  if (!isWebUrl(url)) return refuse("not an http or https address");
  CURL* easy = d_->multi ? curl_easy_init() : nullptr;
  if (!easy) return refuse("the web client cannot start a transfer");

  auto t = std::make_unique<Impl::Transfer>();
  t->id = id;
  t->done = std::move(done);
  t->limits = limits;
  t->easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits.maxRedirects);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  // Stops early when the announced size is over the limit; Impl::write covers the rest.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // The loopback is never sent through a proxy (the tests' server lives there).
  curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Skarnorid");
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::write);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->error);
  // Lets poll get from a finished easy handle back to its Transfer.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
  if (curl_multi_add_handle(d_->multi, easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    return refuse("the web client cannot start a transfer");
  }
  d_->transfers.push_back(std::move(t));
  ensureTicking();
  return id;
}

void WebClient::cancel(int id) {
  auto& v = d_->transfers;
  for (auto it = v.begin(); it != v.end(); ++it)
    if ((*it)->id == id) {
      if ((*it)->easy) d_->remove(**it);
      v.erase(it);
      break;
    }
  std::erase_if(d_->refused, [id](auto& p) { return p.first == id; });
  // During delivery the transfer has already left the list, so removing its id here is what holds
  // back its callback. An unknown id changes nothing.
  std::erase(d_->delivering, id);
}

size_t WebClient::pending() const { return d_->transfers.size(); }

void WebClient::ensureTicking() {
  if (d_->ticking) return;
  d_->ticking = true;
  engine_.post([this] {
    // Lowered before poll, so a get made inside a callback can post the next tick; the check after
    // poll then finds it posted and adds no second one.
    d_->ticking = false;
    poll();
    if (!d_->transfers.empty()) ensureTicking();
  });
}

void WebClient::poll() {
  // Owns the finished transfers, so callbacks can change the client's list while this one is
  // walked.
  std::vector<std::pair<std::unique_ptr<Impl::Transfer>, Response>> finished;
  auto take = [&](int id, Response r) {
    auto& v = d_->transfers;
    for (auto it = v.begin(); it != v.end(); ++it)
      if ((*it)->id == id) {
        finished.emplace_back(std::move(*it), std::move(r));
        v.erase(it);
        return;
      }
  };
  for (auto& [id, r] : std::exchange(d_->refused, {})) take(id, std::move(r));

  if (d_->multi) {
    int running = 0;
    curl_multi_perform(d_->multi, &running);  // never waits: only what the sockets already hold
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(d_->multi, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      Impl::Transfer* t = nullptr;
      curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
      if (!t) continue;
      Response r;
      // All that is needed from the message and the easy handle is read before remove, which ends
      // the life of both.
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &r.status);
      CURLcode code = m->data.result;
      // Tested first, because a stop made by Impl::write reaches here as a plain write error.
      if (t->tooBig || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "the answer is larger than " + std::to_string(t->limits.maxBytes) + " bytes";
      } else if (code != CURLE_OK) {
        r.error = t->error[0] ? t->error : curl_easy_strerror(code);
      } else if (r.status < 200 || r.status > 299) {
        r.error = "HTTP status " + std::to_string(r.status);
      } else {
        r.ok = true;
        r.body = std::move(t->body);
      }
      d_->remove(*t);
      take(t->id, std::move(r));
    }
  }
  // Callbacks last: they may start or cancel requests.
  for (auto& f : finished) d_->delivering.push_back(f.first->id);
  for (auto& [t, r] : finished) {
    // Looked up again before each callback: if the answers to 4 and 5 are ready and the callback
    // of 4 cancels 5, then 5 is skipped.
    if (std::find(d_->delivering.begin(), d_->delivering.end(), t->id) == d_->delivering.end()) continue;
    if (t->done) t->done(r);
  }
  d_->delivering.clear();
}

}  // namespace sk::web
