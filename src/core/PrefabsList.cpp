/*
 * Hands out the templates a run is built from: road segments by kind and traffic blocks at random,
 * motorcycles and riders by type. Random picks draw from the engine's generator. Type lookups go
 * through templateValue, which reads the number from the template's data and asks the prototype by
 * message only when the data gives none.
 */
#include "core/PrefabsList.h"

#include "platform/Content.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Singleton.h"

namespace sk {

SK_REGISTER_COMPONENT(PrefabsList)

void PrefabsList::describe(Fields<PrefabsList>& f) {
  // Each member is described under its own spelling, mixed endings included: the desert, desert
  // bridge and mountain lists end in IN and OUT, the bridge, city and tunnel lists in In and Out.
  f.field("RoadsNewFields", &PrefabsList::RoadsNewFields)
      .field("RoadsNewDesertIN", &PrefabsList::RoadsNewDesertIN)
      .field("RoadsNewDesertOUT", &PrefabsList::RoadsNewDesertOUT)
      .field("RoadsNewDesert", &PrefabsList::RoadsNewDesert)
      .field("RoadsNewDesertBridgeIN", &PrefabsList::RoadsNewDesertBridgeIN)
      .field("RoadsNewDesertBridgeOUT", &PrefabsList::RoadsNewDesertBridgeOUT)
      .field("RoadsNewDesertBridge", &PrefabsList::RoadsNewDesertBridge)
      .field("RoadsNewMontainIN", &PrefabsList::RoadsNewMontainIN)
      .field("RoadsNewMontainOUT", &PrefabsList::RoadsNewMontainOUT)
      .field("RoadsNewMontain", &PrefabsList::RoadsNewMontain)
      .field("RoadsNewBridgeIn", &PrefabsList::RoadsNewBridgeIn)
      .field("RoadsNewBridgeOut", &PrefabsList::RoadsNewBridgeOut)
      .field("RoadsNewBridge", &PrefabsList::RoadsNewBridge)
      .field("RoadsNewCityIn", &PrefabsList::RoadsNewCityIn)
      .field("RoadsNewCity", &PrefabsList::RoadsNewCity)
      .field("RoadsNewTunnelIn", &PrefabsList::RoadsNewTunnelIn)
      .field("RoadsNewTunnel", &PrefabsList::RoadsNewTunnel)
      .field("RoadsNewTunnelOut", &PrefabsList::RoadsNewTunnelOut)
      .field("PlayerCars", &PrefabsList::PlayerCars)
      .field("PlayerConductors", &PrefabsList::PlayerConductors)
      .field("IACars", &PrefabsList::IACars)
      .field("BlocksIACars", &PrefabsList::BlocksIACars)
      .field("SkidMark", &PrefabsList::SkidMark)
      .field("Spark", &PrefabsList::Spark)
      .field("CarFlames", &PrefabsList::CarFlames)
      .field("CarNitroFlames", &PrefabsList::CarNitroFlames)
      .field("VelEffect", &PrefabsList::VelEffect);
}

PrefabsList* PrefabsList::Instance() { return singletonInstance<PrefabsList>(); }

void PrefabsList::awake() {
  // The riding scenes carry a copy for runs started without the loading screen; the copy that
  // came first stays for the whole process.
  keepFirstInstance(this);
}

// Returns a pointer into this component, valid only while it lives. A new eRoadType needs a case
// here, a member and a described field; without the case its list is null and getRandomRoad
// returns an empty reference with no warning.
const PrefabsList::List* PrefabsList::roadList(eRoadType pType) const {
  switch (pType) {
    case eRoadType::RoadNewField: return &RoadsNewFields;
    case eRoadType::RoadDesertIn: return &RoadsNewDesertIN;
    case eRoadType::RoadDesertOut: return &RoadsNewDesertOUT;
    case eRoadType::RoadDesert: return &RoadsNewDesert;
    case eRoadType::RoadsDesertBridgeIn: return &RoadsNewDesertBridgeIN;
    case eRoadType::RoadsDesertBridgeOut: return &RoadsNewDesertBridgeOUT;
    case eRoadType::RoadsDesertBridge: return &RoadsNewDesertBridge;
    case eRoadType::RoadsMontainIn: return &RoadsNewMontainIN;
    case eRoadType::RoadsMontainOut: return &RoadsNewMontainOUT;
    case eRoadType::RoadsMontain: return &RoadsNewMontain;
    case eRoadType::RoadsBridgeIn: return &RoadsNewBridgeIn;
    case eRoadType::RoadsBridgeOut: return &RoadsNewBridgeOut;
    case eRoadType::RoadsBridge: return &RoadsNewBridge;
    case eRoadType::RoadsCityIn: return &RoadsNewCityIn;
    case eRoadType::RoadsCity: return &RoadsNewCity;
    case eRoadType::RoadsTunnelIn: return &RoadsNewTunnelIn;
    case eRoadType::RoadsTunnel: return &RoadsNewTunnel;
    case eRoadType::RoadsTunnelOut: return &RoadsNewTunnelOut;
  }
  return nullptr;
}

TemplateRef PrefabsList::getRandomRoad(eRoadType pType) {
  const List* list = roadList(pType);
  if (!list) return {};
  if (list->empty()) {
    log::warning("PrefabsList: no road segment of kind " + std::to_string(int(pType)));
    return {};
  }
  // The index relies on the range leaving out its upper bound: three segments must give 0, 1 or 2.
  return (*list)[size_t(engine().random().range(0, int(list->size())))];
}

TemplateRef PrefabsList::getPlayerCar(ePlayerCarType pType) const {
  if (PlayerCars.empty()) {
    log::error("PrefabsList: PlayerCars is empty");
    return {};
  }
  // The first motorcycle is the fallback when no template reports the wanted type, so a non-empty
  // list always yields a template.
  TemplateRef found = PlayerCars.front();
  for (const TemplateRef& t : PlayerCars)
    if (carTypeOf(t) == int(pType)) found = t;
  // The loop does not stop at a match: if two templates both report 4, the later one is returned.
  // A template with no readable type compares unequal to every number.
  return found;
}

TemplateRef PrefabsList::getPlayerConductor(ePlayerConductorType pType) const {
  // Unlike the motorcycle lookup there is no fallback: an unmatched type returns an empty
  // reference, which the caller must handle.
  TemplateRef found;
  for (const TemplateRef& t : PlayerConductors)
    if (conductorTypeOf(t) == int(pType)) found = t;
  return found;
}

TemplateRef PrefabsList::getBlockIACars() {
  if (BlocksIACars.empty()) return {};
  return BlocksIACars[size_t(engine().random().range(0, int(BlocksIACars.size())))];
}

namespace {
// Walks a template and the templates it copies; the nearest node that sets the value wins,
// as the loader applies it.
std::optional<int> valueInData(Content& c, const std::string& name, const std::string& type,
                               std::initializer_list<const char*> fields, int depth) {
  // Depths 0 to 16 are read, so templates that copy each other in a circle end the walk after 17
  // steps instead of recursing forever.
  if (depth > 16 || !c.hasTemplate(name)) return std::nullopt;
  const nlohmann::json* node = nullptr;
  try {
    node = &c.templateJson(name);
  } catch (const ContentError& e) {
    log::warning(e.what());
    // A template that cannot be loaded counts as having no value, which lets templateValue go on
    // to the prototype.
    return std::nullopt;
  }
  // The description may be wrapped in "object"; the test comes first because indexing a const JSON
  // object with an absent key is undefined.
  if (node->contains("object")) node = &(*node)["object"];
  // Fields are tried in the order given within each matching component, and a value that is not an
  // integer is passed over.
  if (auto comps = node->find("components"); comps != node->end() && comps->is_array())
    for (const auto& comp : *comps)
      if (comp.is_object() && comp.value("type", std::string()) == type)
        for (const char* field : fields)
          if (auto v = comp.find(field); v != comp.end() && v->is_number_integer()) return v->get<int>();
  // Reached only when this node set nothing: a copy with type 4 over a base with type 2 has
  // already returned 4.
  if (auto base = node->find("template"); base != node->end() && base->is_string())
    return valueInData(c, base->get<std::string>(), type, fields, depth + 1);
  return std::nullopt;
}
}  // namespace

std::optional<int> PrefabsList::templateValue(const TemplateRef& t, const std::string& componentType,
                                              std::initializer_list<const char*> fields, const std::string& message) {
  Engine* e = Engine::current();
  if (!e || t.empty()) return std::nullopt;
  if (auto v = valueInData(e->content(), t.name, componentType, fields, 0)) return v;
  // The message goes to the prototype only after the data walk has failed. An int or float answer
  // is converted to int; any other kind of reply counts as no value.
  if (GameObject* proto = t.prototype())
    if (MsgResult r = proto->sendMessage(message))
      if (std::holds_alternative<int>(*r) || std::holds_alternative<float>(*r)) return msg::toInt(*r);
  return std::nullopt;
}

std::optional<int> PrefabsList::carTypeOf(const TemplateRef& t) {
  // The underscored name is tried first, so it wins if a component carries both. The last argument
  // is the message sent when neither is found.
  return templateValue(t, "CarController", {"_carType", "carType"}, "getCarType");
}

std::optional<int> PrefabsList::conductorTypeOf(const TemplateRef& t) {
  return templateValue(t, "AnimatorToRagdoll", {"_conductorType", "conductorType"}, "getConductorType");
}

}  // namespace sk
