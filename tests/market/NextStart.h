// What the next start finds in a data folder: a fresh engine and the game's store on it, read as
// a launch reads them, handed to `look` and gone afterwards.
#pragma once
#include <string>

#include "core/Configuration.h"
#include "market/ServiceObjects.h"
#include "market/Store.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/device/Device.h"

namespace sk::test {

template <class Look>
auto atNextStart(const std::string& dir, Look&& look) {
  device::resetServices();
  Configuration::Reset();
  struct Reset {
    ~Reset() {
      device::resetServices();
      Configuration::Reset();
    }
  } reset;
  Engine e;
  e.setDataDir(dir);
  e.prefs().open(files::join(dir, "prefs.sqlite"));
  Market::createServiceObjects(e);
  e.frame(1.f / 60.f);
  return look(Market::Store::Instance());
}

}  // namespace sk::test
