/*
 * Turns a run into text and back. The recorder registers as the input's observer and appends each
 * reported event, stamped with the summed frame time, to a body held in memory; nothing here
 * touches a file. Its text joins set-up lines, body and an end line whose check sum covers all
 * before it. Parsing goes the other way, settling whose recording it is before whether it is
 * whole, then hands the covered text to the script reader. The preference helpers convert a store
 * to JSON and back.
 */
#include "platform/Recording.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/Engine.h"

namespace sk {

namespace {
constexpr const char* kMagic = "#! skarnorid-recording ";
constexpr const char* kEnd = "#! end ";

uint64_t checksum(std::string_view text) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a: enough to tell a changed or cut file
  // Unsigned matters: a signed char above 127 would sign-extend and flip the upper bits of the
  // hash, so the sum would differ between platforms.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Exact text of a number: the replay must read back the very same value.
std::string exact(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.17g", v);
  return b;
}
// Nine significant digits bring any finite float back unchanged, as seventeen do for a double;
// fewer could shift a value by a bit.
std::string exact(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", double(v));
  return b;
}

// substr clamps to the length of s, so a text shorter than the prefix compares unequal instead of
// throwing.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
}  // namespace

RunRecorder::RunRecorder(Engine& e, std::string game, uint64_t seed, nlohmann::json setup) : engine_(e) {
  head_ = std::string(kMagic) + std::to_string(RecordedRun::kFormatVersion) + "\n";
  head_ += "#! game " + game + "\n";
  head_ += "#! seed " + std::to_string(seed) + "\n";
  head_ += "#! setup " + setup.dump() + "\n";
  e.input().setObserver(this);
  // The size the touches were given for, which the host set before recording began.
  screen(e.input().screenWidth(), e.input().screenHeight());
}

RunRecorder::~RunRecorder() {
  // Another observer may have taken the place since; that one must stay connected.
  if (engine_.input().observer() == this) engine_.input().setObserver(nullptr);
}

std::string RunRecorder::text() const {
  // Works on a copy, so it can be called in mid-run and recording goes on after it.
  std::string all = head_ + body_;
  char sum[24];
  std::snprintf(sum, sizeof sum, "%016" PRIx64, checksum(all));
  return all + kEnd + std::to_string(frames_) + " " + sum + "\n";
}

void RunRecorder::event(const std::string& what) { body_ += exact(now_) + " " + what + "\n"; }

void RunRecorder::touch(int fingerId, TouchPhase phase, Vec2 pos) {
  event("touch " + std::to_string(fingerId) + " " + scriptPhaseName(phase) + " " + exact(pos.x) + " " + exact(pos.y));
}
void RunRecorder::back() { event("back"); }
void RunRecorder::tilt(Vec3 a) { event("tilt " + exact(a.x) + " " + exact(a.y) + " " + exact(a.z)); }
void RunRecorder::control(Control c, bool down) {
  event(std::string("control ") + scriptControlName(c) + (down ? " down" : " up"));
}
void RunRecorder::screen(float w, float h) { event("screen " + exact(w) + " " + exact(h)); }
void RunRecorder::paused(bool paused) { event(paused ? "pause" : "resume"); }

void RunRecorder::frameStarts(float realDt) {
  // Fixed frame times (headless) take one line; a window's measured ones one a frame.
  if (realDt != lastDt_) event("frame " + exact(realDt));
  lastDt_ = realDt;
  ++frames_;
  now_ += realDt;
}

bool parseRecording(const std::string& text, const std::string& game, RecordedRun& out, std::string& error) {
  // Filled step by step, so after a false return it may hold part of a recording; use it only on
  // true.
  out = {};
  if (!startsWith(text, kMagic)) {
    error = "is not a recorded run";
    return false;
  }
  {
    std::istringstream v(text.substr(std::char_traits<char>::length(kMagic), 12));
    int version = 0;
    if (!(v >> version)) {
      error = "is not a recorded run";
      return false;
    }
    if (version != RecordedRun::kFormatVersion) {
      error = "is a recording of format version " + std::to_string(version) + "; this game reads version " +
              std::to_string(RecordedRun::kFormatVersion);
      return false;
    }
  }
  // Another game's recording is told apart before its check sum: it is not damaged, only foreign.
  if (size_t g = text.find("\n#! game "); g != std::string::npos) {
    // 9 is the length of the searched text, its leading line break included.
    size_t from = g + 9, to = text.find('\n', from);
    std::string by = text.substr(from, to == std::string::npos ? std::string::npos : to - from);
    if (by != game) {
      error = "was recorded by " + by + "; this is " + game + ", which may ride it differently";
      return false;
    }
  }
  // The end line is the last one; everything before it is what the check sum covers.
  std::string_view body(text);
  // Without this, the search below would find the final line break and take an empty end line.
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  size_t lastLine = body.rfind('\n');
  std::string_view endLine = lastLine == std::string_view::npos ? body : body.substr(lastLine + 1);
  if (lastLine == std::string_view::npos || !startsWith(endLine, kEnd)) {
    error = "is damaged: it stops before its end (the run that made it may have been cut short)";
    return false;
  }
  // Keeps the line break before the end line, because text() hashed it too.
  std::string_view covered = body.substr(0, lastLine + 1);
  {
    std::istringstream end(std::string(endLine.substr(std::char_traits<char>::length(kEnd))));
    std::string sum, extra;
    long frames = 0;
    // Exactly two fields are accepted, and a run of no frames is refused.
    if (!(end >> frames >> sum) || (end >> extra) || frames <= 0) {
      error = "is damaged: its end line is unreadable";
      return false;
    }
    char want[24];
    std::snprintf(want, sizeof want, "%016" PRIx64, checksum(covered));
    // Compared as text, so the sum must have its 16 lower-case digits, leading zeros included.
    if (sum != want) {
      error = "is damaged: its contents do not match its check sum";
      return false;
    }
    out.frames = frames;
  }
  // Set-up lines.
  std::istringstream in{std::string(covered)};
  bool haveSeed = false, haveSetup = false;
  for (std::string line; std::getline(in, line);) {
    if (!startsWith(line, "#! ")) continue;
    std::string rest = line.substr(3);
    size_t sp = rest.find(' ');
    std::string key = rest.substr(0, sp), value = sp == std::string::npos ? "" : rest.substr(sp + 1);
    if (key == "game") {
      out.game = value;
    } else if (key == "seed") {
      char* endp = nullptr;
      out.seed = std::strtoull(value.c_str(), &endp, 10);
      // The whole value must be digits to its end: "12x" stops at the x and counts as no seed.
      haveSeed = !value.empty() && endp && *endp == 0;
    } else if (key == "setup") {
      // With exceptions off, bad JSON gives a discarded value, which is not an object and so fails
      // the test below.
      out.setup = nlohmann::json::parse(value, nullptr, false);
      haveSetup = out.setup.is_object();
    }
  }
  if (!haveSeed || !haveSetup || out.game.empty()) {
    error = "is damaged: its seed, game or set-up is missing";
    return false;
  }
  std::string why;
  if (!out.script.parse(std::string(covered), why)) {
    error = "is damaged: " + why;
    return false;
  }
  return true;
}

nlohmann::json prefsSnapshot(const Prefs& p) {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, value] : p.all()) {
    if (const int* i = std::get_if<int>(&value)) j[key] = *i;
    else if (const float* f = std::get_if<float>(&value)) j[key] = double(*f);
    else j[key] = std::get<std::string>(value);
  }
  return j;
}

bool restorePrefs(Prefs& p, const nlohmann::json& snapshot) {
  if (!snapshot.is_object()) return false;
  // Checked in a pass of its own, since each set below may write to disk at once. Keys the
  // snapshot lacks keep their values in the store.
  for (const auto& [key, value] : snapshot.items())
    if (!(value.is_number() || value.is_string())) return false;
  for (const auto& [key, value] : snapshot.items()) {
    if (value.is_number_integer()) p.setInt(key, value.get<int>());
    else if (value.is_number()) p.setFloat(key, float(value.get<double>()));
    else p.setString(key, value.get<std::string>());
  }
  return true;
}

}  // namespace sk
