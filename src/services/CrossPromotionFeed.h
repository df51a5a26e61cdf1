// The cross-promotion feed text and the click report, as plain functions: outside text is
// parsed and encoded here, nowhere else.
//
// Feed: "N#url1#imageUrl1#url2#imageUrl2..." - the count, then N pairs of store address and
// picture address.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace sk::crosspromotion {

struct FeedEntry {
  std::string url;       // the promoted game's store address
  std::string imageUrl;  // its picture
};

struct Feed {
  std::vector<FeedEntry> entries;  // the pairs read before any fault
  bool ok = false;                 // the whole text as announced
};

// Splits at "#" and reads the count as a plain decimal number. A count that is not a number,
// negative or too large, or more pairs announced than the text holds, stops the reading: the
// pairs read so far stay and `ok` is false. Nothing is reserved from the announced count.
Feed parseFeed(const std::string& text);

// The promoted game's package id for the click report: in the last "/"-separated part of the
// store address, the text after the last "id=" (without one, that part from its third
// character on); failing that, the picture address.
std::string destinationPackage(const std::string& url, const std::string& imageUrl);
// The picture's file name: the last "/"-separated part of its address.
std::string imageFileName(const std::string& imageUrl);

// RFC 3986 percent-encoding of a query value: everything but letters, digits and "-._~".
std::string percentEncode(const std::string& value);

struct ClickReport {
  std::string endpoint;  // the click-report address, without a query
  std::string originPackage;
  std::string destinationPackage;
  std::string icon;
  int crossMode = 0;
  std::string language = "en";
  int experiment = 0;
};
// endpoint?originpkg=..&destpkg=..&icon=..&crossmode=..&lang=..&exp=.. with every value
// encoded, so no feed text can add or override a query key. Empty when the endpoint is not an
// http or https address.
std::string clickReportUrl(const ClickReport& r);

}  // namespace sk::crosspromotion
