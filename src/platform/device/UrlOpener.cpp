#include "platform/device/UrlOpener.h"

#include <cctype>

#include "platform/Log.h"

namespace sk::device {

bool isOpenableUrl(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) scheme += char(std::tolower(static_cast<unsigned char>(url[i])));
  if (scheme != "http" && scheme != "https" && scheme != "market") return false;
  if (scheme != "market" && url.compare(colon, 3, "://") != 0) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;  // no blanks or control characters
  return url.size() > colon + 3;
}

bool DesktopUrlOpener::open(const std::string& url) {
  if (!isOpenableUrl(url)) {
    log::warning("refused to open an address that is not http, https or market");
    return false;
  }
  opened_.push_back(url);
  log::info("open " + url);
  return true;
}

}  // namespace sk::device
