// Opening a store page: one call, only http and https in the end (the store's own scheme turned
// into its web address first), and the system's opener started with the address as its one
// argument, never through a shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "ServicesKit.h"
#include "platform/Files.h"
#include "platform/device/UrlOpener.h"

namespace sk::test {
namespace {

TEST(StorePages, TheStoresSchemeBecomesItsWebAddressAndNothingElseOpens) {
  struct Row {
    const char* in;
    const char* out;
  };
  const Row rows[] = {
      {"market://details?id=com.vandrel.bridgerun2", "https://play.google.com/store/apps/details?id=com.vandrel.bridgerun2"},
      {"market:details?id=a.b", "https://play.google.com/store/apps/details?id=a.b"},
      {"market://search?q=vandrel", "https://play.google.com/store/search?q=vandrel"},
      {"https://example.org/x?y=1", "https://example.org/x?y=1"},
      {"market://", ""},
      {"file:///etc/passwd", ""},
      {"intent://details#Intent;end", ""},
      {"market://details?id=a b", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    EXPECT_EQ(device::webAddressOf(r.in), r.out);
  }
}

TEST(StorePages, TheDesktopOpenerGetsTheAddressAsItsOnlyArgument) {
  std::string dir = freshDir("opener");
  std::string out = dir + "/args.txt", marker = dir + "/pwned";
  std::string script = dir + "/opener.sh";
  {
    std::ofstream f(script);
    f << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out << "'\n";
  }
  ::chmod(script.c_str(), 0755);
  device::DesktopUrlOpener opener;
  opener.setProgram(script);
  const std::string url = "https://example.org/a;touch${IFS}" + marker + "&b=$(id)|x`id`";
  log::setQuiet(true);
  ASSERT_TRUE(opener.open(url));
  EXPECT_FALSE(opener.open("file:///etc/passwd"));
  log::setQuiet(false);
  EXPECT_EQ(opener.waitForLaunched(), (std::vector<int>{0}));
  EXPECT_EQ(files::read(out).value_or(""), url + "\n") << "one argument, as given";
  EXPECT_FALSE(files::exists(marker)) << "no shell ever read the address";
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace sk::test
