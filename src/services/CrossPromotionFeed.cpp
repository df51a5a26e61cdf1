/*
 * Turns the feed text into address pairs and a tapped game into a click-report address, with no
 * state kept between calls. parseFeed reads a count and then two fields per game, and hands back
 * what it has at the first fault. For a report, imageFileName and destinationPackage cut the
 * identifying parts out of the addresses, and clickReportUrl encodes them with percentEncode and
 * joins them to the endpoint.
 */
#include "services/CrossPromotionFeed.h"

#include <cstdint>

#include "platform/WebClient.h"

namespace sk::crosspromotion {

namespace {
// A decimal count as numbers are written (blanks around it and a plus sign allowed), never
// negative, small enough to be a list of games.
bool parseCount(std::string s, size_t& out) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  s.erase(0, b);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  // At most nine characters keeps the value at 999999999 or less, which fits a 32-bit size_t;
  // leading zeros count towards the nine.
  if (s.empty() || s.size() > 9) return false;
  size_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + size_t(c - '0');
  }
  out = v;
  return true;
}
}  // namespace

Feed parseFeed(const std::string& text) {
  Feed feed;
  // Walk the fields without splitting them all first: a huge announced count costs nothing.
  size_t pos = 0;
  auto nextField = [&](std::string& out) -> bool {
    // A position one past the size marks the end, while a position equal to it still yields one
    // empty field: "1#a#" reads as one game with url "a" and an empty picture address.
    if (pos > text.size()) return false;
    size_t hash = text.find('#', pos);
    size_t end = hash == std::string::npos ? text.size() : hash;
    out.assign(text, pos, end - pos);
    pos = hash == std::string::npos ? text.size() + 1 : hash + 1;
    return true;
  };
  std::string field;
  size_t count = 0;
  if (!nextField(field) || !parseCount(field, count)) return feed;
  for (size_t i = 0; i < count; ++i) {
    FeedEntry e;
    if (!nextField(e.url) || !nextField(e.imageUrl)) return feed;
    feed.entries.push_back(std::move(e));
  }
  feed.ok = true;
  return feed;
}

std::string imageFileName(const std::string& imageUrl) {
  size_t slash = imageUrl.find_last_of('/');
  return slash == std::string::npos ? imageUrl : imageUrl.substr(slash + 1);
}

std::string destinationPackage(const std::string& url, const std::string& imageUrl) {
  std::string last = imageFileName(url);
  size_t id = last.rfind("id=");
  // For "details?id=com.a.b" this gives "com.a.b"; anything behind the id, such as "&hl=en", stays
  // in the result.
  if (id != std::string::npos) return last.substr(id + 3);
  if (last.size() >= 2) return last.substr(2);
  return imageUrl;
}

std::string percentEncode(const std::string& value) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  // Unsigned bytes keep c >> 4 within 0 to 15; a negative char would index before the table. The
  // byte 0xC3 becomes "%C3".
  for (unsigned char c : value) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string clickReportUrl(const ClickReport& r) {
  if (!web::isWebUrl(r.endpoint) || r.endpoint.find_first_of("?#") != std::string::npos) return {};
  return r.endpoint + "?originpkg=" + percentEncode(r.originPackage) + "&destpkg=" +
         percentEncode(r.destinationPackage) + "&icon=" + percentEncode(r.icon) +
         "&crossmode=" + std::to_string(r.crossMode) + "&lang=" + percentEncode(r.language) +
         "&exp=" + std::to_string(r.experiment);
}

}  // namespace sk::crosspromotion
