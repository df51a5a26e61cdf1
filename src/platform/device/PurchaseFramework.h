// The platform's in-app purchase framework: a catalogue of products registered by the game,
// localised prices, a purchase flow that ends in a completed purchase or a failure, and restore.
// Every answer comes later, between frames, to the listener the game registered; a listener
// that has gone away hears nothing.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sk::device {

enum class ProductType { Consumable = 0, NonConsumable = 1, Subscription = 2 };

struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::Consumable;
};

struct Product {
  std::string definitionId;
  std::string storeSpecificId;
  ProductType type = ProductType::Consumable;
  bool availableToPurchase = false;
  std::string localizedTitle;
  std::string localizedPriceString;
  std::string isoCurrencyCode;
  double localizedPrice = 0;
  // Set on a purchase being delivered.
  std::string transactionID;
  std::string receipt;
};

enum class InitializationFailureReason { PurchasingUnavailable = 0, NoProductsAvailable = 1, AppNotKnown = 2 };
enum class PurchaseFailureReason {
  PurchasingUnavailable = 0,
  ExistingPurchasePending = 1,
  ProductUnavailable = 2,
  SignatureInvalid = 3,
  UserCancelled = 4,
  PaymentDeclined = 5,
  DuplicateTransaction = 6,
  Unknown = 7
};
const char* toString(InitializationFailureReason r);
const char* toString(PurchaseFailureReason r);

enum class PurchaseProcessingResult { Complete = 0, Pending = 1 };

struct PurchaseEventArgs {
  Product purchasedProduct;
};

class StoreController {
 public:
  virtual ~StoreController() = default;
  virtual const Product* productWithId(const std::string& id) const = 0;
  virtual std::vector<Product> all() const = 0;
  virtual void initiatePurchase(const std::string& productId) = 0;
  // Ends a purchase the listener answered Pending.
  virtual void confirmPendingPurchase(const Product& p) = 0;
};

class ExtensionProvider {
 public:
  virtual ~ExtensionProvider() = default;
  // Apple platforms only: restores earlier purchases (they come again through ProcessPurchase).
  virtual bool hasAppleExtensions() const = 0;
  virtual void restoreTransactions(std::function<void(bool)> done) = 0;
};

class StoreListener {
 public:
  virtual ~StoreListener() = default;
  virtual void OnInitialized(StoreController* controller, ExtensionProvider* extensions) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& e) = 0;
  virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

class PurchaseFramework {
 public:
  virtual ~PurchaseFramework() = default;
  virtual void initialize(std::weak_ptr<StoreListener> listener, std::vector<ProductDefinition> products) = 0;
  // The platform's name as the framework reports it.
  virtual std::string platformName() const = 0;
};

}  // namespace sk::device
