/*
 * Keeps one instance of each phone service for the whole process and hands it out by reference. A
 * getter builds the desktop peer when its slot is empty; a setter replaces whatever is there.
 * Peers with a settings file read it once, at creation, so the engine whose content they should
 * use has to be current by then.
 */
#include "platform/device/Device.h"

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/device/Overlay.h"
#include "platform/device/PeerScheduler.h"

namespace sk::device {

namespace {
struct Services {
  std::shared_ptr<JavaBridge> bridge;
  std::shared_ptr<GamesService> games;
  std::shared_ptr<PurchaseFramework> purchases;
  std::shared_ptr<UrlOpener> opener;
  std::shared_ptr<AppStorage> storage;
  std::shared_ptr<NotificationService> notifications;
};
Services& services() {
  // Built on first use, so callers do not depend on the initialisation order of other statics.
  static Services s;
  return s;
}
std::string contentPath(const std::string& rel) {
  Engine* e = Engine::current();
  // Without a running engine the path falls back to the shipped content folder.
  return e ? e->content().path(rel) : files::join(files::shippedContentDir(), rel);
}
}  // namespace

JavaBridge& javaBridge() {
  auto& s = services();
  if (!s.bridge) {
    auto b = std::make_shared<DesktopJavaBridge>();
    auto plugin = std::make_shared<DesktopVdAdsPlugin>();
    plugin->loadSettings(contentPath("settings/remote_properties.json"));
    b->registerClass("com.vandrel.VdAds", plugin);
    // The slot is filled last, so an exception during the setup leaves it empty and the next call
    // starts over.
    s.bridge = b;
  }
  return *s.bridge;
}
// Installing null empties the slot, and the next javaBridge() builds a desktop peer again.
// References taken earlier do not keep the old bridge alive. The other setters behave alike.
void setJavaBridge(std::shared_ptr<JavaBridge> b) { services().bridge = std::move(b); }

GamesService& gamesService() {
  auto& s = services();
  if (!s.games) {
    auto g = std::make_shared<DesktopGamesService>();
    g->loadSettings(contentPath("settings/games_service.json"));
    s.games = g;
  }
  return *s.games;
}
void setGamesService(std::shared_ptr<GamesService> g) { services().games = std::move(g); }

PurchaseFramework& purchaseFramework() {
  auto& s = services();
  if (!s.purchases) {
    auto f = std::make_shared<DesktopPurchaseFramework>();
    f->loadSettings(contentPath("store/desktop_store.json"));
    s.purchases = f;
  }
  return *s.purchases;
}
void setPurchaseFramework(std::shared_ptr<PurchaseFramework> f) { services().purchases = std::move(f); }

UrlOpener& urlOpener() {
  auto& s = services();
  if (!s.opener) s.opener = std::make_shared<DesktopUrlOpener>();
  return *s.opener;
}
void setUrlOpener(std::shared_ptr<UrlOpener> o) { services().opener = std::move(o); }

AppStorage& appStorage() {
  auto& s = services();
  if (!s.storage) s.storage = std::make_shared<DesktopAppStorage>();
  return *s.storage;
}
void setAppStorage(std::shared_ptr<AppStorage> st) { services().storage = std::move(st); }

NotificationService& notificationService() {
  auto& s = services();
  if (!s.notifications) s.notifications = std::make_shared<DesktopNotificationService>();
  return *s.notifications;
}
void setNotificationService(std::shared_ptr<NotificationService> n) { services().notifications = std::move(n); }

// Asking goes through the getter, so an empty slot is filled first; null means another
// implementation is installed.
DesktopJavaBridge* desktopBridge() { return dynamic_cast<DesktopJavaBridge*>(&javaBridge()); }
DesktopVdAdsPlugin* desktopVdAdsPlugin() {
  auto* b = desktopBridge();
  return b ? dynamic_cast<DesktopVdAdsPlugin*>(b->findClass("com.vandrel.VdAds").get()) : nullptr;
}
DesktopGamesService* desktopGamesService() { return dynamic_cast<DesktopGamesService*>(&gamesService()); }
DesktopPurchaseFramework* desktopPurchaseFramework() {
  return dynamic_cast<DesktopPurchaseFramework*>(&purchaseFramework());
}
DesktopUrlOpener* desktopUrlOpener() { return dynamic_cast<DesktopUrlOpener*>(&urlOpener()); }
DesktopNotificationService* desktopNotificationService() {
  return dynamic_cast<DesktopNotificationService*>(&notificationService());
}

void resetServices() {
  // Overlays and queued callbacks go first, so none is left over to act on the fresh peers.
  OverlayScreens::instance().clear();
  PeerScheduler::instance().clear();
  services() = Services{};
  currentActivity() = Activity{};
}

}  // namespace sk::device
