/*
 * Parses the arguments, then prints the usage text or hands over to runApp.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "App.h"
#include "CommandLine.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  sk::Options options;
  sk::ParseResult r = sk::parseCommandLine(args, options);
  // Errors come before help, so "--help --foo" exits with 2.
  if (!r.ok) {
    std::fprintf(stderr, "skarnorid: %s\n%s", r.error.c_str(), sk::usageText().c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(sk::usageText().c_str(), stdout);
    return 0;
  }
  return sk::runApp(options);
}
