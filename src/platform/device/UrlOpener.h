// Opening an address in the platform's browser or store: the one call every "rate", "more
// games", splash and bubble button goes through. Only http, https and the store's own scheme
// ("market") are accepted; a store address is turned into the store's web address first, so
// what is finally opened is always http or https. Anything else is refused with a log line.
#pragma once
#include <string>
#include <vector>

namespace sk::device {

bool isOpenableUrl(const std::string& url);
// "market://details?id=X" -> "https://play.google.com/store/apps/details?id=X" (search pages
// likewise); http and https stay as they are; anything else gives the empty text.
std::string webAddressOf(const std::string& url);

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when the address was refused.
  virtual bool open(const std::string& url) = 0;
};

// The desktop opener starts the system's address opener (by default none: headless runs and
// tests only record; the window host sets "xdg-open") with the web address as its one argument,
// directly, never through a shell.
class DesktopUrlOpener : public UrlOpener {
 public:
  ~DesktopUrlOpener() override;
  bool open(const std::string& url) override;
  // What was opened (the web addresses), in order.
  const std::vector<std::string>& opened() const { return opened_; }
  void setProgram(std::string program) { program_ = std::move(program); }
  const std::string& program() const { return program_; }
  // Waits for the programs started so far to end (tests); their exit codes, in order.
  std::vector<int> waitForLaunched();

 private:
  void reap();
  std::string program_;
  std::vector<std::string> opened_;
  std::vector<int> children_;
};

}  // namespace sk::device
