// A small economy for tests: an engine with its own data folder, the device peers reset, and a
// store holding a catalogue small enough to reason about (or the shipped one).
#pragma once
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "market/IAPListener.h"
#include "market/IAPManager.h"
#include "market/Store.h"
#include "market/TicketPack.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/device/Device.h"
#include "core/Configuration.h"
#include "services/VdAds.h"

namespace sk::test {

inline std::string freshDir(const std::string& name) {
  auto d = std::filesystem::temp_directory_path() / ("sk_market_" + name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d.string();
}

constexpr const char* kTestKey = "test-key";

// The same as fixtures/catalogue.json: coin 1000; removeads, unlockall, coins1 (platform
// products); cars 0 (price 500, owned from the start) and 1 (price 500); the engine upgrade of
// both at [100, 200, 300].
inline Market::Catalogue smallCatalogue() {
  using namespace Market;
  Catalogue c;
  c.currencies.push_back(std::make_shared<Currency>("coin", 1000, "Coins"));
  c.items.push_back(std::make_shared<Ticket>("removeads", "p.removeads", "", "", 0));
  c.items.push_back(std::make_shared<Ticket>("unlockall", "p.unlockall", "", "", 0));
  c.items.push_back(std::make_shared<Ticket>("coins1", "p.coins1", "", "", 0));
  c.cars.push_back(std::make_shared<TicketCar>(0, 500, 1.f));
  c.cars.push_back(std::make_shared<TicketCar>(1, 500, 0.f));
  c.upgrades.push_back(std::make_shared<TicketCarUpgrade>(0, 0, 0, std::vector<int>{100, 200, 300}));
  c.upgrades.push_back(std::make_shared<TicketCarUpgrade>(1, 0, 0, std::vector<int>{100, 200, 300}));
  return c;
}

struct Economy {
  // `name` is a short name for a folder of this test process, or a whole path.
  explicit Economy(const std::string& name, bool wipe = true)
      : dir(name.front() == '/' ? name : wipe ? freshDir(name) : existing(name)) {
    start();
  }
  ~Economy() { stop(); }

  static std::string existing(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("sk_market_" + name + "_" + std::to_string(::getpid()))).string();
  }

  // A launch: a new engine on the same data folder, the plugin bridge and a store on `catalogue`.
  void start(bool withStore = true) {
    device::resetServices();
    Market::IAPListener::Instance().reset();
    Configuration::Reset();
    engine = std::make_unique<Engine>();
    engine->setDataDir(dir);
    engine->prefs().open(files::join(dir, "prefs.sqlite"));
    ads = engine->createObject("VdAds")->addComponent<VdAds>();
    if (withStore) store = launchStore();
  }
  void stop() {
    engine.reset();
    store = nullptr;
    ads = nullptr;
  }
  void relaunch() {
    stop();
    start();
  }
  // The store wakes with the test catalogue and settings (fixtures/), as it would with the game's.
  Market::Store* launchStore() {
    GameObject* o = engine->createObject("Store");
    o->setActive(false);
    auto* s = o->addComponent<Market::Store>();
    s->CatalogueFile = catalogueFile;
    s->SettingsFile = settingsFile;
    o->setActive(true);
    return s;
  }
  std::string path() const { return files::join(dir, "inventory.json"); }
  std::string fileText() const { return files::read(path()).value_or(""); }
  void frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) engine->frame(dt);
  }
  Market::TicketPtr ticket(const std::string& id) const { return store->FindTicket(id); }
  float quantity(const std::string& id) const {
    auto t = ticket(id);
    return t ? t->Quantity() : -1;
  }

  std::string dir;
  // What the next launch's store reads (a test may point them at broken content).
  std::string catalogueFile = std::string(SK_TEST_DIR) + "/fixtures/catalogue.json";
  std::string settingsFile = std::string(SK_TEST_DIR) + "/fixtures/store.json";
  std::unique_ptr<Engine> engine;
  Market::Store* store = nullptr;
  VdAds* ads = nullptr;
};

// A purchase as the framework delivers it.
inline device::PurchaseEventArgs delivered(const std::string& id, const std::string& txn) {
  device::PurchaseEventArgs e;
  e.purchasedProduct.definitionId = e.purchasedProduct.storeSpecificId = id;
  e.purchasedProduct.transactionID = txn;
  return e;
}

// An economy with the purchase manager: it initialises the framework on its first frame and the
// answer comes a frame later.
struct Shop : Economy {
  explicit Shop(const std::string& name, bool wipe = true) : Economy(name, wipe) { openManager(); }
  void openManager() {
    auto* f = device::desktopPurchaseFramework();
    f->addListing({"p.coins1", "50,000 coins", "$1.99", 1.99, "USD", true});
    f->addListing({"p.unlockall", "Unlock all", "$9.99", 9.99, "USD", true});
    iap = engine->createObject("IAPManager")->addComponent<Market::IAPManager>();
    frames(4);
  }
  void relaunchAll() {
    relaunch();
    openManager();
  }
  device::DesktopPurchaseFramework& framework() { return *device::desktopPurchaseFramework(); }
  Market::IAPManager* iap = nullptr;
};

}  // namespace sk::test
