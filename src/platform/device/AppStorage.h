// Where the application keeps its files. On the phone the data file lives in the activity's
// internal files folder, with the external cards and the persistent-data folder as the
// fallback; on the desktop everything lives in the engine's data folder.
#pragma once
#include <optional>
#include <string>

namespace sk::device {

class AppStorage {
 public:
  virtual ~AppStorage() = default;
  // The activity's internal files folder; nullopt when it cannot be asked.
  virtual std::optional<std::string> internalFilesDir() = 0;
  virtual std::string persistentDataPath() = 0;
  virtual bool exists(const std::string& path) = 0;
};

// The data folder of the current engine.
class DesktopAppStorage : public AppStorage {
 public:
  std::optional<std::string> internalFilesDir() override;
  std::string persistentDataPath() override;
  bool exists(const std::string& path) override;
};

// A plain file name: no folder separators, no "..", not empty.
bool isPlainFileName(const std::string& name);
// The path of the data file `fileName` by the phone's rules (the same for reading and writing).
std::string resolveDataFile(AppStorage& storage, const std::string& fileName);

}  // namespace sk::device
