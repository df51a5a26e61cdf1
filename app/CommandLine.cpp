/*
 * Turns the program's arguments into an Options, supplies the usage text and picks the starting
 * scene. Parsing is one pass from left to right that stops at the first error, storing each value
 * once it has passed its check; the rules on what --replay excludes are tested after that pass.
 * Nothing here opens a file or touches the engine, so a missing file or an unknown control name
 * comes to light later, in runApp.
 */
#include "CommandLine.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "core/Names.h"
#include "core/Version.h"

namespace sk {

// The option list is kept by hand in step with the chain in parseCommandLine. The text ends in a
// newline, so main prints it as it is.
std::string usageText() {
  return std::string(gameVersion()) + "\nUsage: skarnorid [options]\n"
         "  --headless             run without a window (fixed frame time, null renderer and audio)\n"
         "  --scene NAME           scene to start in (default: the start-up scene, or the ride with\n"
         "                         --mode, --level, --night or --autopilot)\n"
         "  --mode MODE            oneway | twoway | race | racet\n"
         "  --level LEVEL          race opponent: basic | medium | hard | extreme\n"
         "  --night                ride at night\n"
         "  --autopilot            the player's motorcycle rides itself (demos, benchmarks)\n"
         "  --seconds N            run N seconds, then quit\n"
         "  --seed N               seed the random source, so a run repeats frame by frame\n"
         "  --input FILE           scripted input (timed touches, taps on named buttons, keys, back,\n"
         "                         tilt, pause, resume)\n"
         "  --record FILE          write the run (seed, set-up, every input) to FILE as it is played\n"
         "  --replay FILE          ride a recorded run again, headless or in a window; it plays in a\n"
         "                         data folder of its own, so nothing it earns is kept\n"
         "  --data-dir DIR         where preferences and the inventory live\n"
         "  --content DIR          game data folder (default: the one built in)\n"
         "  --report FILE          write a JSON report of the run when the program ends\n"
         "  --screenshot FILE      write the last frame as a PNG (headless runs render it offscreen)\n"
         "  --fullscreen           open the window full screen (F11 toggles, F12 takes a screenshot)\n"
         "  --size WxH             window and screenshot size in pixels (default 1280x720)\n"
         "  --verbose              print every log line (the log file in the data folder has them all)\n"
         "  --bind CONTROL=KEYS    remap and remember a control's keys (Accelerate=Up,W; controls:\n"
         "                         Accelerate Brake Left Right Nitro Horn Pause Camera Back TiltLeft TiltRight)\n"
         "  --bind-pad CONTROL=IN  the same for game controller buttons and axes (Nitro=b,righttrigger)\n"
         "  --opened-from-notification NAME\n"
         "                         start as a launch from the notification NAME would\n"
         "  --help                 this text\n";
}

namespace {
// Plain decimal text only ("2.5", "30", "1e3"): no hexadecimal, no blanks, no "inf".
bool parseNumber(const std::string& s, double& out) {
  // The first character rules out a sign, a blank, "inf" and "nan". The cast is needed because
  // isdigit is undefined for a negative char.
  if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.')) return false;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // from_chars stops at the first character it cannot use, so the end is checked too: "2.5s" gives
  // 2.5 but stops at the s and is refused. On failure `out` keeps its old value.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}
bool parseUnsigned(const std::string& s, unsigned long long& out) {
  if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  unsigned long long v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  // A number too big for the type is reported as out of range, not wrapped around.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}
// CONTROL=INPUTS with both sides given.
bool isBinding(const std::string& s) {
  // "Horn=" has its sign at 4 and a size of 5, so 4 + 1 < 5 fails; "=W" fails with the sign at 0.
  size_t eq = s.find('=');
  return eq != std::string::npos && eq > 0 && eq + 1 < s.size();
}
// The callers store the position as an enum number, so the order of the names matters. No match
// gives -1.
int indexOf(const std::string& s, std::initializer_list<const char*> names) {
  int i = 0;
  for (const char* n : names) {
    if (s == n) return i;
    ++i;
  }
  return -1;
}
}  // namespace

// After a failure `o` still holds the options met before the bad one, so the caller must look at
// `ok` first. A repeated option keeps its last value, except --bind and --bind-pad, which add up.
ParseResult parseCommandLine(const std::vector<std::string>& args, Options& o) {
  auto fail = [](std::string msg) { return ParseResult{false, std::move(msg)}; };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves `i` past the value, so the loop does not read it as an option. The next argument is
    // taken whatever it looks like: in "--scene --night" the scene is named "--night".
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--night") {
      o.night = true;
    } else if (a == "--autopilot") {
      o.autopilot = true;
    } else if (a == "--scene") {
      // Empty text is refused here and for the files and folders below, because an empty string in
      // Options means "not given".
      if (!value(v) || v.empty()) return fail("--scene needs a scene name");
      o.scene = v;
    } else if (a == "--mode") {
      if (!value(v)) return fail("--mode needs one of: oneway, twoway, race, racet");
      // eGameMode numbers: OneWay 0, TwoWay 1, Race 2, RaceT 4.
      int idx = indexOf(v, {"oneway", "twoway", "race", "racet"});
      if (idx < 0) return fail("unknown mode '" + v + "' (oneway, twoway, race, racet)");
      o.mode = idx == 3 ? 4 : idx;
    } else if (a == "--level") {
      if (!value(v)) return fail("--level needs one of: basic, medium, hard, extreme");
      int idx = indexOf(v, {"basic", "medium", "hard", "extreme"});
      if (idx < 0) return fail("unknown level '" + v + "' (basic, medium, hard, extreme)");
      o.level = idx;
    } else if (a == "--seconds") {
      double d;
      // `d` has no value until parseNumber succeeds, so the range tests must come after it.
      if (!value(v) || !parseNumber(v, d) || d <= 0 || d > 1e7) return fail("--seconds needs a positive number");
      o.seconds = d;
    } else if (a == "--seed") {
      unsigned long long s;
      if (!value(v) || !parseUnsigned(v, s)) return fail("--seed needs a whole number of 0 or more");
      o.seed = s;
    } else if (a == "--input") {
      if (!value(v) || v.empty()) return fail("--input needs a file");
      o.inputFile = v;
    } else if (a == "--record") {
      if (!value(v) || v.empty()) return fail("--record needs a file");
      o.recordFile = v;
    } else if (a == "--replay") {
      if (!value(v) || v.empty()) return fail("--replay needs a recorded run's file");
      o.replayFile = v;
    } else if (a == "--data-dir") {
      if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
      o.dataDir = v;
    } else if (a == "--content") {
      if (!value(v) || v.empty()) return fail("--content needs a folder");
      o.contentDir = v;
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) return fail("--screenshot needs a file");
      o.screenshotFile = v;
    } else if (a == "--bind" || a == "--bind-pad") {
      if (!value(v) || !isBinding(v))
        return fail(a + (a == "--bind" ? " needs CONTROL=KEYS, as in Accelerate=Up,W" : " needs CONTROL=INPUTS, as in Nitro=b,righttrigger"));
      (a == "--bind" ? o.keyBinds : o.padBinds).push_back(v);
    } else if (a == "--size") {
      unsigned long long w = 0, h = 0;
      size_t x = std::string::npos;
      if (value(v)) x = v.find('x');
      // For "800x600" the x is at 3, which leaves "800" and "600". The npos test must come first,
      // or substr would cut at a position that is not there. The limits are checked before the
      // narrowing to int, and replayOptions holds a recording's size to the same ones, so change
      // them together.
      if (x == std::string::npos || !parseUnsigned(v.substr(0, x), w) || !parseUnsigned(v.substr(x + 1), h) || w < 64 ||
          h < 64 || w > 16384 || h > 16384)
        return fail("--size needs WIDTHxHEIGHT in pixels, as in 800x600 (64 to 16384 each)");
      o.width = int(w);
      o.height = int(h);
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--opened-from-notification") {
      if (!value(v) || v.empty()) return fail("--opened-from-notification needs a notification name");
      o.openedFromNotification = v;
    } else if (a == "--report") {
      if (!value(v) || v.empty()) return fail("--report needs a file");
      o.reportFile = v;
    } else {
      // Plain words end here, and so does "--seed=5": a value has to be an argument of its own.
      return fail("unknown option '" + a + "'");
    }
  }
  // Tested after the loop so that the order of the arguments does not matter. Options such as
  // --headless, --report and --screenshot may still go with a replay.
  if (!o.replayFile.empty()) {
    // A replay starts from what the recording holds; anything else would ride a different run.
    const std::pair<bool, const char*> taken[] = {
        {!o.recordFile.empty(), "--record"}, {!o.inputFile.empty(), "--input"},   {o.seed.has_value(), "--seed"},
        {o.mode.has_value(), "--mode"},      {o.level.has_value(), "--level"},    {o.night, "--night"},
        {o.autopilot, "--autopilot"},        {!o.scene.empty(), "--scene"},       {o.seconds.has_value(), "--seconds"},
        {!o.dataDir.empty(), "--data-dir"},  {!o.keyBinds.empty(), "--bind"},     {!o.padBinds.empty(), "--bind-pad"},
        {!o.openedFromNotification.empty(), "--opened-from-notification"}};
    for (const auto& [given, name] : taken)
      if (given) return fail(std::string("--replay takes the seed, set-up and input from the recording; drop ") + name);
  }
  return {};
}

std::string startScene(const Options& o) {
  // A named scene wins even with --night, which then changes only the settings. A replay ends here
  // too, since replayOptions insists on a scene.
  if (!o.scene.empty()) return o.scene;
  if (o.mode || o.level || o.night || o.autopilot) return o.night ? sceneNames::kInGameNight : sceneNames::kInGame;
  return sceneNames::kFirst;
}

}  // namespace sk
