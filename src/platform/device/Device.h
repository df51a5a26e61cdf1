// The phone services the game talks to, each behind its interface: the Java bridge (the ad
// and services plugin lives behind it), the games service, the purchase framework, the address
// opener, the local notifications and the app's file locations. The desktop peers are created on first use and read
// their settings from the current engine's content; tests install their own or reset them.
#pragma once
#include <memory>

#include "platform/device/AppStorage.h"
#include "platform/device/DesktopPurchaseFramework.h"
#include "platform/device/DesktopVdAdsPlugin.h"
#include "platform/device/GamesService.h"
#include "platform/device/JavaBridge.h"
#include "platform/device/NotificationService.h"
#include "platform/device/PurchaseFramework.h"
#include "platform/device/UrlOpener.h"

namespace sk::device {

JavaBridge& javaBridge();
void setJavaBridge(std::shared_ptr<JavaBridge> b);
GamesService& gamesService();
void setGamesService(std::shared_ptr<GamesService> s);
PurchaseFramework& purchaseFramework();
void setPurchaseFramework(std::shared_ptr<PurchaseFramework> f);
UrlOpener& urlOpener();
void setUrlOpener(std::shared_ptr<UrlOpener> o);
AppStorage& appStorage();
void setAppStorage(std::shared_ptr<AppStorage> s);
NotificationService& notificationService();
void setNotificationService(std::shared_ptr<NotificationService> s);

// The desktop peers when they are the ones installed (else null); tests script them.
DesktopJavaBridge* desktopBridge();
DesktopVdAdsPlugin* desktopVdAdsPlugin();
DesktopGamesService* desktopGamesService();
DesktopPurchaseFramework* desktopPurchaseFramework();
DesktopUrlOpener* desktopUrlOpener();
DesktopNotificationService* desktopNotificationService();

// Fresh desktop peers, no queued answers, no open overlays.
void resetServices();

}  // namespace sk::device
