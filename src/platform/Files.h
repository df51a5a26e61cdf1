// Whole-file access in the player's data folder. Saves are atomic: a temporary file is written
// and flushed, renamed over the old one, and the folder flushed, so a crash never leaves half a file.
#pragma once
#include <optional>
#include <string>

namespace sk::files {

bool exists(const std::string& path);
std::optional<std::string> read(const std::string& path);
// Atomic replace; false (with a log line) when any step fails, and the old file is untouched.
bool writeAtomic(const std::string& path, const std::string& text);
// Moves a file that cannot be used out of the way ("name.bad-<n>"), keeping it; returns the new path.
std::optional<std::string> moveAside(const std::string& path, const std::string& why);
bool copy(const std::string& from, const std::string& to);
bool remove(const std::string& path);
bool makeDirs(const std::string& dir);
// $XDG_DATA_HOME/skarnorid, else ~/.local/share/skarnorid.
std::string defaultDataDir();
// The game's own content folder: beside the installed program (<prefix>/share/skarnorid/content)
// when it is there, else the source tree's, for a program run from its build folder.
const std::string& shippedContentDir();
std::string join(const std::string& dir, const std::string& name);

}  // namespace sk::files
