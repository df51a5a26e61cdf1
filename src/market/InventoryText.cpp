/*
 * Turns the inventory file's text into values and back without consulting the locale. Each parser
 * trims its input and answers nullopt unless the whole remaining text fits, so a caller never gets
 * half a value. Numbers go through `to_chars` and `from_chars`. Dates are tried form by form:
 * `readDate` and `readIso` walk the text with a `Reader`, and `make` has the last word on whether
 * the fields name a real day and time.
 */
#include "market/InventoryText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace sk::Market::text {

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string formatNumber(float v) {
  if (!std::isfinite(v)) v = 0;
  if (v == 0) v = 0;  // no "-0"
  // Fixed notation writes out all the zeros, so the buffer has to hold the extremes: the largest
  // float takes 39 digits and the smallest ones just under 50 characters.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

std::optional<double> parseNumber(std::string_view s) {
  s = trim(s);
  if (s.empty() || s.size() > 64) return std::nullopt;
  std::string t(s);
  // `from_chars` does not accept a leading plus, so it is dropped first.
  if (t.front() == '+') t.erase(0, 1);
  // "0,25" becomes 0.25. With two commas, or a comma beside a point as in "1,234.5", the commas
  // stay and the character check below refuses the text.
  if (t.find('.') == std::string::npos) {
    size_t comma = t.find(',');
    if (comma != std::string::npos && t.find(',', comma + 1) == std::string::npos) t[comma] = '.';
  }
  // Only plain decimal text: no hex, no "inf", no "nan".
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == 'e' || c == 'E' || c == '+')) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  // The pointer check refuses leftovers such as "1-2", which pass the character check but stop the
  // parser early; "1e999" fails with a range error.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int64_t> parseInteger(std::string_view s) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    // `from_chars` takes a minus by itself, so without this check "+-5" would be read as -5.
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  if (s.empty() || s.size() > 24) return std::nullopt;
  int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string formatDate(DateTime t) {
  using namespace std::chrono;
  // Flooring, unlike truncation, keeps the time of day non-negative before 1970: one second before
  // the epoch gives the previous day and 23:59:59.
  auto day = floor<days>(t);
  year_month_day ymd{day};
  hh_mm_ss hms{t - day};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02d:%02d:%02d", unsigned(ymd.month()), unsigned(ymd.day()),
                int(ymd.year()), int(hms.hours().count()), int(hms.minutes().count()), int(hms.seconds().count()));
  return buf;
}

namespace {
struct Reader {
  std::string_view s;
  size_t i = 0;
  // Stops after `maxDigits` and leaves further digits unread, so the next `expect` fails on them:
  // in "123/1/2024" the month reads 12 and then meets '3'. Callers ask for four digits at most, so
  // `v` cannot overflow.
  bool number(int& out, int minDigits, int maxDigits) {
    int n = 0, v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < maxDigits) {
      v = v * 10 + (s[i] - '0');
      ++i, ++n;
    }
    out = v;
    return n >= minDigits;
  }
  bool expect(char c) {
    // The position moves only on a match, so a failed `expect` can be followed by a try for
    // another character.
    if (i < s.size() && s[i] == c) return ++i, true;
    return false;
  }
  void blanks() {
    while (i < s.size() && s[i] == ' ') ++i;
  }
  bool done() const { return i == s.size(); }
};

std::optional<DateTime> make(int y, int mo, int d, int h, int mi, int se) {
  using namespace std::chrono;
  if (y < 1 || y > 9999 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59) return std::nullopt;
  year_month_day ymd{year(y), month(unsigned(mo)), day(unsigned(d))};
  // Refuses days the calendar lacks, such as month 13 or 30 February.
  if (!ymd.ok()) return std::nullopt;
  return sys_days(ymd) + hours(h) + minutes(mi) + seconds(se);
}

// H:mm[:ss] [AM|PM] to the end.
bool readTime(Reader& r, int& h, int& mi, int& se) {
  se = 0;
  r.blanks();
  if (!r.number(h, 1, 2) || !r.expect(':') || !r.number(mi, 2, 2)) return false;
  // Seconds may be left out, but a second colon must be followed by two digits.
  if (r.expect(':') && !r.number(se, 2, 2)) return false;
  r.blanks();
  if (r.done()) return true;
  std::string_view rest = r.s.substr(r.i);
  bool am = rest == "AM" || rest == "am", pm = rest == "PM" || rest == "pm";
  if ((!am && !pm) || h < 1 || h > 12) return false;
  // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
  h = (h % 12) + (pm ? 12 : 0);
  return true;
}

enum class Order { MonthFirst, DayFirst, YearFirst };

// The general forms locales write: M/d/yyyy (the invariant one), d.M.yyyy, d/M/yyyy, d-M-yyyy,
// yyyy/M/d, then a time.
std::optional<DateTime> readDate(std::string_view s, Order order, char sep) {
  Reader r{s};
  int a, b, c, h, mi, se;
  bool yearFirst = order == Order::YearFirst;
  // The year needs exactly four digits and the other fields take at most two, so "2024/3/5" cannot
  // pass as a day-first or month-first date.
  if (!r.number(a, yearFirst ? 4 : 1, yearFirst ? 4 : 2) || !r.expect(sep) || !r.number(b, 1, 2) || !r.expect(sep) ||
      !r.number(c, yearFirst ? 1 : 4, yearFirst ? 2 : 4))
    return std::nullopt;
  if (!readTime(r, h, mi, se)) return std::nullopt;
  switch (order) {
    case Order::MonthFirst: return make(c, a, b, h, mi, se);
    case Order::DayFirst: return make(c, b, a, h, mi, se);
    case Order::YearFirst: return make(a, b, c, h, mi, se);
  }
  return std::nullopt;
}

// yyyy-MM-dd[T| ]HH:mm:ss[Z]
std::optional<DateTime> readIso(std::string_view s) {
  Reader r{s};
  int y, mo, d, h, mi, se;
  if (!r.number(y, 4, 4) || !r.expect('-') || !r.number(mo, 2, 2) || !r.expect('-') || !r.number(d, 2, 2)) return std::nullopt;
  if (!r.expect('T') && !r.expect(' ')) return std::nullopt;
  if (!r.number(h, 2, 2) || !r.expect(':') || !r.number(mi, 2, 2) || !r.expect(':') || !r.number(se, 2, 2)) return std::nullopt;
  // The Z is optional and changes nothing; an offset such as "+02:00" is left over and fails the
  // next check.
  r.expect('Z');
  if (!r.done()) return std::nullopt;
  return make(y, mo, d, h, mi, se);
}
}  // namespace

// The order of the tries settles ambiguous dates. "5/3/2024 10:00:00" is 3 May, while "25/3/2024
// 10:00:00" fails as month 25 and is picked up later as 25 March. A date without a time fits none
// of the forms.
std::optional<DateTime> parseDate(std::string_view s) {
  s = trim(s);
  if (s.empty() || s.size() > 40) return std::nullopt;
  // Month first wins where both readings fit: that is the form this game writes.
  if (auto t = readDate(s, Order::MonthFirst, '/')) return t;
  if (auto t = readIso(s)) return t;
  for (char sep : {'.', '/', '-'})
    if (auto t = readDate(s, Order::DayFirst, sep)) return t;
  for (char sep : {'/', '.', '-'})
    if (auto t = readDate(s, Order::YearFirst, sep)) return t;
  return std::nullopt;
}

std::optional<bool> parseBool(std::string_view s) {
  s = trim(s);
  auto eq = [&](std::string_view w) {
    if (s.size() != w.size()) return false;
    for (size_t i = 0; i < s.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(s[i])) != w[i]) return false;
    return true;
  };
  if (eq("true")) return true;
  if (eq("false")) return false;
  return std::nullopt;
}

}  // namespace sk::Market::text
