// Opening an address in the platform's browser or store. Only http, https and the store's own
// scheme ("market") are ever opened; anything else is refused with a log line.
#pragma once
#include <string>
#include <vector>

namespace sk::device {

bool isOpenableUrl(const std::string& url);

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // False when the address was refused.
  virtual bool open(const std::string& url) = 0;
};

// The desktop opener logs and keeps the addresses; it starts no program.
class DesktopUrlOpener : public UrlOpener {
 public:
  bool open(const std::string& url) override;
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

}  // namespace sk::device
