/*
 * Converts the player's inventory between memory and JSON text, and builds the shop catalogue from
 * a JSON file of its own. node collects the state and write turns it into text; read goes the
 * other way, filling currencies and tickets that the caller already holds. It tests the text and
 * the document before touching anything, then lets each item parse itself, and puts a snapshot
 * back if something is rejected. The catalogue is more lenient: loadCatalogue skips many bad
 * entries, and loadCatalogueFile returns nothing when the whole is unusable.
 */
#include "market/Inventory.h"

#include <set>

#include "market/ItemRecord.h"
#include "market/Store.h"
#include "market/TicketCarUpgrade.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace sk::Market {

nlohmann::ordered_json Inventory::node(const std::string& key, const InventoryState& state,
                                       const std::vector<CurrencyPtr>& currencies, const std::vector<TicketPtr>& tickets) {
  nlohmann::ordered_json root = nlohmann::ordered_json::object();
  root["Key"] = key;
  // A date that read could not interpret is written back as it came, so loading and saving does
  // not lose it.
  root["Reward Date"] = state.rewardDateText ? *state.rewardDateText : text::formatDate(state.rewardDate);
  nlohmann::ordered_json cur = nlohmann::ordered_json::object();
  for (auto& c : currencies)
    if (c) cur[c->Id()] = c->Node();
  root["Currencies"] = cur;
  nlohmann::ordered_json tix = nlohmann::ordered_json::object();
  for (auto& t : tickets)
    if (t) tix[t->Id()] = t->Node();
  root["Tickets"] = tix;
  nlohmann::ordered_json txns = nlohmann::ordered_json::object();
  for (auto& [id, product] : state.transactions) txns[id] = product;
  root["Transactions"] = txns;
  return root;
}

std::string Inventory::write(const std::string& key, const InventoryState& state,
                             const std::vector<CurrencyPtr>& currencies, const std::vector<TicketPtr>& tickets) {
  return node(key, state, currencies, tickets).dump(2) + "\n";
}

namespace {
// Nesting depth outside strings; the parser is never handed a pathological tree.
int nestingDepth(const std::string& s) {
  // depth counts the brackets open now and worst the highest count: {"a":[1,"]"]} gives 2, since
  // the bracket inside the string is skipped.
  int depth = 0, worst = 0;
  bool inString = false, escaped = false;
  for (char c : s) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '{' || c == '[') worst = std::max(worst, ++depth);
    else if (c == '}' || c == ']') --depth;
  }
  return worst;
}

// Parses, and names the first key met twice in one object: such a file says two things at once
// (which coin balance is the player's?), so it is not used at all.
nlohmann::json parseStrict(const std::string& text, std::string& duplicate) {
  // One key set per object still open, so the same name in sibling objects is accepted while
  // {"Stock":1,"Stock":2} is caught. The parser alone would take that object and keep just the
  // last value.
  std::vector<std::set<std::string>> open;
  auto cb = [&](int, nlohmann::json::parse_event_t ev, nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    if (ev == E::object_start) open.emplace_back();
    else if (ev == E::object_end && !open.empty()) open.pop_back();
    else if (ev == E::key && !open.empty() && !open.back().insert(parsed.get<std::string>()).second && duplicate.empty())
      duplicate = parsed.get<std::string>();
    return true;
  };
  // The final false turns exceptions off: broken text comes back as a discarded value, which the
  // caller has to test for.
  return nlohmann::json::parse(text, cb, false);
}

// The player's values before a read. They are stored by position, so restore needs the same lists
// in the same order as the constructor; null entries get a placeholder to keep positions aligned.
struct Snapshot {
  std::vector<int64_t> stocks;
  struct T {
    float quantity;
    bool equipped;
    int level;
  };
  std::vector<T> tickets;
  InventoryState state;
  Snapshot(const std::vector<CurrencyPtr>& cs, const std::vector<TicketPtr>& ts, const InventoryState& s) : state(s) {
    for (auto& c : cs) stocks.push_back(c ? c->Stock() : 0);
    for (auto& t : ts) {
      auto u = std::dynamic_pointer_cast<TicketCarUpgrade>(t);
      tickets.push_back({t ? t->Quantity() : 0, t && t->Equipped(), u ? u->upgradeLevel() : 0});
    }
  }
  void restore(const std::vector<CurrencyPtr>& cs, const std::vector<TicketPtr>& ts, InventoryState& s) const {
    for (size_t i = 0; i < cs.size(); ++i)
      if (cs[i]) cs[i]->setStock(stocks[i]);
    for (size_t i = 0; i < ts.size(); ++i) {
      if (!ts[i]) continue;
      ts[i]->setQuantity(tickets[i].quantity);
      ts[i]->setEquipped(tickets[i].equipped);
      if (auto u = std::dynamic_pointer_cast<TicketCarUpgrade>(ts[i])) u->setUpgradeLevel(tickets[i].level);
    }
    s = state;
  }
};
}  // namespace

InventoryReadResult Inventory::read(const std::string& fileText, const std::string& key,
                                    const std::vector<CurrencyPtr>& currencies, const std::vector<TicketPtr>& tickets,
                                    InventoryState& state) {
  InventoryReadResult out;
  auto rejected = [&](const std::string& why) {
    out.status = InventoryReadResult::Status::Rejected;
    out.why = why;
    return out;
  };
  // The tests on raw text come first, so an oversized or deeply nested file is refused before the
  // parser builds a tree from it.
  if (fileText.size() > kMaxFileBytes) return rejected("is larger than any inventory");
  if (nestingDepth(fileText) > kMaxDepth) return rejected("is nested deeper than an inventory");
  std::string duplicate;
  auto doc = parseStrict(fileText, duplicate);
  if (doc.is_discarded()) return rejected("is not JSON");
  if (!duplicate.empty()) return rejected("has the key \"" + duplicate + "\" twice in one object");
  if (!doc.is_object()) return rejected("is not a JSON object");
  // The Key must equal the caller's exactly; a missing or non-text one is refused the same way. Up
  // to here nothing of the player's has changed.
  auto k = record::member(doc, "Key");
  if (!k || !k->is_string() || k->get_ref<const std::string&>() != key) return rejected("carries another key");

  // From here on values are written straight into the live objects, so this copy is what makes a
  // later rejection reversible.
  Snapshot before(currencies, tickets, state);
  ParseReport r;
  // Nothing in play reads the date: one the game cannot read is kept as it came, never a reason
  // to give up the file.
  if (auto d = record::member(doc, "Reward Date")) {
    std::optional<text::DateTime> t;
    if (d->is_string()) t = text::parseDate(d->get_ref<const std::string&>());
    if (t) {
      state.rewardDate = *t;
      // Cleared because node prefers the kept text; an old one would be written instead of the
      // date just read.
      state.rewardDateText.reset();
    } else if (d->is_string()) {
      state.rewardDateText = d->get<std::string>();
      log::info("inventory: Reward Date \"" + *state.rewardDateText + "\" is in a form this game does not read; kept as it is");
    } else {
      r.adjust("Reward Date is not text; the start-up time stands");
    }
  } else {
    r.adjust("no Reward Date; the start-up time stands");
  }
  // The loop goes over the known currencies, not over the file: an id the game lacks is ignored,
  // and a currency the file lacks keeps its stock. The first rejection stops the rest.
  if (auto cs = record::member(doc, "Currencies"); cs && !r.rejected) {
    if (!cs->is_object()) r.reject("Currencies is not an object");
    else
      for (auto& c : currencies)
        if (c && !r.rejected) c->Parse(record::member(*cs, c->Id().c_str()), r);
  }
  if (auto ts = record::member(doc, "Tickets"); ts && !r.rejected) {
    if (!ts->is_object()) r.reject("Tickets is not an object");
    else
      for (auto& t : tickets)
        if (t && !r.rejected) t->Parse(record::member(*ts, t->Id().c_str()), r);
  }
  if (auto txns = record::member(doc, "Transactions"); txns && !r.rejected) {
    if (!txns->is_object()) {
      r.reject("Transactions is not an object");
    } else {
      // The file's list replaces the one in memory; a file without Transactions leaves that list
      // as it was.
      state.transactions.clear();
      for (auto& [id, product] : txns->items()) {
        if (id.empty() || !product.is_string()) {
          r.adjust("a credited purchase without its product is ignored");
          continue;
        }
        state.transactions.emplace_back(id, product.get<std::string>());
      }
      if (state.transactions.size() > InventoryState::kTransactionsKept)
        state.transactions.erase(state.transactions.begin(),
                                 state.transactions.end() - long(InventoryState::kTransactionsKept));
    }
  }
  if (r.rejected) {
    // Undoes the currencies, tickets, date and credited ids already taken over, so a rejected file
    // has no partial effect.
    before.restore(currencies, tickets, state);
    return rejected(r.firstProblem);
  }
  if (r.adjusted) {
    out.status = InventoryReadResult::Status::Adjusted;
    out.why = r.firstProblem;
  }
  return out;
}

namespace {
int upgradeKind(const nlohmann::json& v) {
  // Integers are not range-checked here; loadCatalogue does that. Names must match exactly:
  // "engine" gives -1 and its entry is skipped.
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "Engine") return 0;
    if (s == "Handling") return 1;
    if (s == "Brake") return 2;
  }
  return -1;
}
}  // namespace

// error is written only on a problem, so the caller must pass it empty and test it afterwards. A
// member of the wrong type, such as a text price for a motorcycle, makes value throw;
// loadCatalogueFile catches that and refuses the whole catalogue.
Catalogue loadCatalogue(const nlohmann::json& j, std::string& error) {
  Catalogue c;
  if (!j.is_object()) {
    error = "the catalogue is not a JSON object";
    return c;
  }
  // One set serves all four lists, so a ticket cannot share an id with a currency either.
  std::set<std::string> ids;
  auto fresh = [&](const std::string& id) {
    if (ids.insert(id).second) return true;
    log::warning("store catalogue: " + id + " appears twice; the second is skipped");
    return false;
  };
  auto list = [&](const char* k) -> const nlohmann::json& {
    // Static because a reference is returned: a missing or non-array section needs an empty list
    // that outlives the call.
    static const nlohmann::json empty = nlohmann::json::array();
    auto it = j.find(k);
    return it != j.end() && it->is_array() ? *it : empty;
  };
  for (auto& e : list("currencies")) {
    if (!e.is_object() || !e.contains("id") || !e["id"].is_string()) continue;
    std::string id = e["id"];
    if (!fresh(id)) continue;
    c.currencies.push_back(std::make_shared<Currency>(id, e.value("stock", int64_t(0)), e.value("name", std::string())));
  }
  for (auto& e : list("items")) {
    if (!e.is_object() || !e.contains("id") || !e["id"].is_string()) continue;
    std::string id = e["id"];
    if (!fresh(id)) continue;
    c.items.push_back(std::make_shared<Ticket>(id, e.value("product", std::string()), e.value("name", std::string()),
                                               e.value("description", std::string()), e.value("quantity", 0.f)));
    // A coin pack says what it pays, so a purchase delivered again after a restart is credited
    // from its product alone.
    if (int64_t coins = e.value("coins", int64_t(0)); coins > 0) c.packCoins[id] = coins;
  }
  for (auto& e : list("cars")) {
    int car = e.is_object() ? e.value("car", -1) : -1;
    if (car < 0 || car >= kMaxCars) {
      log::warning("store catalogue: a motorcycle entry without a valid \"car\" is skipped");
      continue;
    }
    auto t = std::make_shared<TicketCar>(car, std::max(0, e.value("price", 0)), e.value("quantity", 0.f));
    if (!fresh(t->Id())) continue;
    t->setName(e.value("name", std::string()));
    c.cars.push_back(t);
  }
  for (auto& e : list("upgrades")) {
    int car = e.is_object() ? e.value("car", -1) : -1;
    int kind = e.is_object() && e.contains("kind") ? upgradeKind(e["kind"]) : -1;
    if (car < 0 || car >= kMaxCars || kind < 0 || kind >= kUpgradeKinds) {
      log::warning("store catalogue: an upgrade entry without a valid \"car\" and \"kind\" is skipped");
      continue;
    }
    std::vector<int> prices;
    // A negative or non-integer price becomes 0 instead of being dropped, so later ones keep their
    // places: [100, "x", -5, 300] gives 100, 0, 0, 300.
    if (auto p = e.find("prices"); p != e.end() && p->is_array())
      for (auto& x : *p) prices.push_back(x.is_number_integer() ? std::max(0, x.get<int>()) : 0);
    auto t = std::make_shared<TicketCarUpgrade>(car, kind, 0, prices);
    if (!fresh(t->Id())) continue;
    c.upgrades.push_back(t);
  }
  if (c.currencies.empty()) error = "the catalogue has no currency (the first one is the coin balance)";
  return c;
}

std::optional<Catalogue> loadCatalogueFile(const std::string& path) {
  files::ReadResult text = files::readFile(path, Inventory::kMaxFileBytes);
  if (!text.ok()) {
    log::error("store catalogue " + path + " cannot be read (" + text.why + ")");
    return std::nullopt;
  }
  std::string error;
  Catalogue c;
  try {
    // The last argument allows comments in the catalogue, which the inventory file may not have.
    // Parsing may throw here, and the catch turns syntax errors and wrong member types into one
    // logged refusal.
    c = loadCatalogue(nlohmann::json::parse(text.text, nullptr, true, true), error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) {
    log::error("store catalogue " + path + ": " + error);
    return std::nullopt;
  }
  return c;
}

}  // namespace sk::Market
