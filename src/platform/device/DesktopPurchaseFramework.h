// The desktop purchase framework: a local product listing with prices (content
// store/desktop_store.json), a purchase confirmation the player accepts or cancels, and the
// same asynchronous answers as the phone's framework. Headless, the confirmation answers itself
// after a set time; tests script the answers and can deliver a purchase again.
//
// Like the platform's servers it keeps its own record of payments (desktop_purchases.json in the
// data folder): a purchase paid and not yet confirmed by the game is delivered again at every
// start until it is.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/PurchaseFramework.h"

namespace sk::device {

class DesktopPurchaseFramework : public PurchaseFramework,
                                 public StoreController,
                                 public ExtensionProvider,
                                 public std::enable_shared_from_this<DesktopPurchaseFramework> {
 public:
  struct Listing {
    std::string id;
    std::string title;
    std::string price;  // the localised price text
    double amount = 0;
    std::string currency;
    bool available = true;
  };
  enum class Answer { Accept, Cancel, Decline };

  DesktopPurchaseFramework();
  // Reads the listing and the flow settings; missing or broken files leave an empty listing.
  void loadSettings(const std::string& path);
  void configure(const nlohmann::json& settings);
  void addListing(Listing l);

  // PurchaseFramework
  void initialize(std::weak_ptr<StoreListener> listener, std::vector<ProductDefinition> products) override;
  std::string platformName() const override { return "LinuxPlayer"; }
  // StoreController
  const Product* productWithId(const std::string& id) const override;
  std::vector<Product> all() const override;
  void initiatePurchase(const std::string& productId) override;
  void confirmPendingPurchase(const Product& p) override;
  // ExtensionProvider
  bool hasAppleExtensions() const override { return false; }
  void restoreTransactions(std::function<void(bool)> done) override;

  // Scripting and state for tests and the renderer.
  void scriptAnswers(std::vector<Answer> answers) { scripted_ = std::move(answers); }
  void setInitializeFailure(std::optional<InitializationFailureReason> r) { initFailure_ = r; }
  // Answers an open confirmation; false when none is open.
  bool answer(Answer a);
  bool confirmationOpen() const { return confirmation_ != 0; }
  // Delivers a purchase as the platform does after a crash or a restore: the listener hears
  // ProcessPurchase again with the given transaction id.
  void deliver(const std::string& productId, const std::string& transactionId);
  const std::vector<Product>& unconfirmed() const { return unconfirmed_; }
  const std::vector<std::string>& completedTransactions() const { return completed_; }
  bool initialized() const { return initialized_; }
  static constexpr const char* kLedgerFile = "desktop_purchases.json";

 private:
  void finish(const std::string& productId, const std::string& button);
  void loadLedger();
  bool saveLedger();
  std::string ledgerPath_;
  std::string newTransactionId();
  std::weak_ptr<StoreListener> listener_;
  std::vector<Listing> listing_;
  std::vector<Product> products_;
  std::vector<Product> unconfirmed_;
  std::vector<std::string> completed_;
  std::vector<Answer> scripted_;
  std::optional<InitializationFailureReason> initFailure_;
  bool initialized_ = false;
  int confirmation_ = 0;  // the open overlay
  std::string purchasing_;
  double autoAnswerSeconds_ = 1.5;
  std::string autoAnswer_ = "buy";
  uint64_t serial_ = 0;
  uint64_t salt_ = 0;
};

}  // namespace sk::device
