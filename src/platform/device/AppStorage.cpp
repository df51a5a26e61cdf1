/*
 * Finds the game's folders through the current engine and builds data file paths;
 * `files::defaultDataDir()` stands in when persistentDataPath() has no engine.
 */
#include "platform/device/AppStorage.h"

#include "platform/Engine.h"
#include "platform/Files.h"

namespace sk::device {

std::optional<std::string> DesktopAppStorage::internalFilesDir() {
  Engine* e = Engine::current();
  if (!e) return std::nullopt;
  return e->dataDir();
}

std::string DesktopAppStorage::persistentDataPath() {
  Engine* e = Engine::current();
  return e ? e->dataDir() : files::defaultDataDir();
}

bool DesktopAppStorage::exists(const std::string& path) { return files::exists(path); }

bool isPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // A std::string can hold a NUL, where C file calls would end the name early.
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0') return false;
  return true;
}

std::string resolveDataFile(AppStorage& storage, const std::string& fileName) {
  static const char* kCards[] = {"ext_card", "external_sd", "ext_sd", "external", "extSdCard", "externalSdCard"};
  // Returned without looking for the file, so a first write gets a path too; only nullopt leads on
  // to the cards.
  if (auto dir = storage.internalFilesDir()) return files::join(*dir, fileName);
  for (const char* card : kCards) {
    std::string p = std::string("/mnt/") + card + "/Android/data/com.ostrevan.tolvarine/files/" + fileName;
    if (storage.exists(p)) return p;
  }
  return files::join(storage.persistentDataPath(), fileName);
}

}  // namespace sk::device
