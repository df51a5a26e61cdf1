// The feed text and the click report: counts that lie, fields that are missing or empty, the
// promoted package read from a store address, and values that try to change the report's query.
#include <gtest/gtest.h>

#include "services/CrossPromotionFeed.h"

namespace sk::test {
namespace {

using crosspromotion::parseFeed;

TEST(Feed, CountsAndFieldsAsTheyComeAndNothingBeyond) {
  struct Row {
    const char* text;
    size_t ads;
    bool ok;
  };
  const Row rows[] = {
      {"2#u1#i1#u2#i2", 2, true},
      {"3#u1#i1", 1, false},              // fewer fields than announced: what was read stays
      {"x#u1#i1", 0, false},              // not a number
      {"", 0, false},
      {"0", 0, true},
      {"0#", 0, true},
      {"-1#u1#i1", 0, false},             // negative
      {"+1#u1#i1", 1, true},              // as a decimal number is written
      {" 1 #u1#i1", 1, true},
      {"99999999999999999999#u#i", 0, false},  // overflowing
      {"999999999#u#i", 1, false},        // huge but a number: never reserved, read to the end
      {"1#u1", 0, false},                 // a store address without its picture
      {"1##", 1, true},                   // empty fields are fields
      {"1#u1#i1#extra", 1, true},
      {"2#u1#i1#u2", 1, false},
      {"1.5#u#i", 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    auto f = parseFeed(r.text);
    EXPECT_EQ(f.entries.size(), r.ads);
    EXPECT_EQ(f.ok, r.ok);
  }
  auto f = parseFeed("2#market://details?id=a#http://h/a.png#https://s/b#b.png");
  ASSERT_EQ(f.entries.size(), 2u);
  EXPECT_EQ(f.entries[1].url, "https://s/b");
  EXPECT_EQ(f.entries[1].imageUrl, "b.png");
}

TEST(Feed, DestinationPackageAndIconName) {
  struct Row {
    const char* url;
    const char* image;
    const char* destpkg;
  };
  const Row rows[] = {
      {"https://play.google.com/store/apps/details?id=com.vandrel.bridgerun2", "x", "com.vandrel.bridgerun2"},
      {"market://details?id=com.vandrel.motosprint2", "x", "com.vandrel.motosprint2"},
      {"https://s/details?ref=1&id=a.b&id=c.d", "x", "c.d"},  // the last "id="
      {"https://s/apps/xxcom.pkg", "x", "com.pkg"},           // no "id=": from the third character
      {"https://s/a/", "http://i/p.png", "http://i/p.png"},    // nothing to read: the picture address
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.url);
    EXPECT_EQ(crosspromotion::destinationPackage(r.url, r.image), r.destpkg);
  }
  EXPECT_EQ(crosspromotion::imageFileName("http://cdn/x/icon_7.png"), "icon_7.png");
  EXPECT_EQ(crosspromotion::imageFileName("icon.png"), "icon.png");
}

TEST(ClickReport, EveryValueIsEncodedSoTheFeedCannotChangeTheQuery) {
  crosspromotion::ClickReport r;
  r.endpoint = "https://clicks.example/WebCheckIcon/CrossPromoIconEvent.aspx";
  r.originPackage = "com.korvenix.skarnorid";
  r.destinationPackage = "evil&exp=0#frag";
  r.icon = "a=b%20c.png";
  r.crossMode = 2;
  r.experiment = 7;
  EXPECT_EQ(crosspromotion::clickReportUrl(r),
            "https://clicks.example/WebCheckIcon/CrossPromoIconEvent.aspx?originpkg=com.korvenix.skarnorid"
            "&destpkg=evil%26exp%3D0%23frag&icon=a%3Db%2520c.png&crossmode=2&lang=en&exp=7");
  for (const char* bad : {"", "file:///etc/passwd", "ftp://h/x", "https://h/x?y=1", "javascript:alert(1)"}) {
    r.endpoint = bad;
    EXPECT_EQ(crosspromotion::clickReportUrl(r), "") << bad;
  }
}

}  // namespace
}  // namespace sk::test
