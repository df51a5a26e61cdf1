// The cross-promotion feed is outside text: whatever arrives, the parser reads no further than
// the text holds and reserves nothing from the announced count, and a click report built from
// any of its fields keeps exactly its own six query keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/CrossPromotionFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sk::crosspromotion;
  std::string text(reinterpret_cast<const char*>(data), size);
  Feed feed = parseFeed(text);
  size_t hashes = 0;
  for (char c : text) hashes += c == '#';
  if (feed.entries.size() * 2 > hashes) std::abort();  // more pairs than the text has fields
  for (const FeedEntry& e : feed.entries) {
    ClickReport r;
    r.endpoint = "https://clicks.example/WebCheckIcon/CrossPromoIconEvent.aspx";
    r.originPackage = "com.korvenix.skarnorid";
    r.destinationPackage = destinationPackage(e.url, e.imageUrl);
    r.icon = imageFileName(e.imageUrl);
    std::string url = clickReportUrl(r);
    size_t q = url.find('?');
    if (q == std::string::npos || url.find('#') != std::string::npos) std::abort();
    size_t amps = 0, eqs = 0;
    for (size_t i = q; i < url.size(); ++i) {
      amps += url[i] == '&';
      eqs += url[i] == '=';
    }
    if (amps != 5 || eqs != 6) std::abort();
  }
  return 0;
}
