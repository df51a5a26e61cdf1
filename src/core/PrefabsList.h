// The catalogue of templates the game copies at run time: road segments of every kind, the
// player's motorcycles and riders, traffic vehicles and blocks, and a few effects. One instance
// (tag "PrefabsList") lives for the whole process; a later copy destroys itself.
//
// Which motorcycle or rider a template is comes from its own designer values: the "_carType"
// of its "CarController" and the "_conductorType" of its "AnimatorToRagdoll". They are read
// from the template data (following "template" copies, the nearest value winning), so the
// catalogue works whichever components are built; when the data does not say, the template's
// dormant copy is asked ("getCarType" / "getConductorType").
#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/Template.h"
#include "core/Enums.h"

namespace sk {

class PrefabsList : public Component {
  SK_COMPONENT(PrefabsList)
 public:
  using List = std::vector<TemplateRef>;

  List RoadsNewFields;
  List RoadsNewDesertIN;
  List RoadsNewDesertOUT;
  List RoadsNewDesert;
  List RoadsNewDesertBridgeIN;
  List RoadsNewDesertBridgeOUT;
  List RoadsNewDesertBridge;
  List RoadsNewMontainIN;
  List RoadsNewMontainOUT;
  List RoadsNewMontain;
  List RoadsNewBridgeIn;
  List RoadsNewBridgeOut;
  List RoadsNewBridge;
  List RoadsNewCityIn;
  List RoadsNewCity;
  List RoadsNewTunnelIn;
  List RoadsNewTunnel;
  List RoadsNewTunnelOut;
  List PlayerCars;
  List PlayerConductors;
  List IACars;
  List BlocksIACars;
  TemplateRef SkidMark;
  TemplateRef Spark;
  TemplateRef CarFlames;
  TemplateRef CarNitroFlames;
  TemplateRef VelEffect;

  static void describe(Fields<PrefabsList>& f);
  // The kept instance, or null.
  static PrefabsList* Instance();
  void awake() override;

  // The road list of a kind; null for a value outside eRoadType.
  const List* roadList(eRoadType pType) const;
  // A uniformly random entry of the kind's list; none for an unknown kind or an empty list.
  TemplateRef getRandomRoad(eRoadType pType);
  // The last entry whose carType matches, else the first entry (none when the list is empty).
  TemplateRef getPlayerCar(ePlayerCarType pType) const;
  // The last entry whose conductorType matches, else none.
  TemplateRef getPlayerConductor(ePlayerConductorType pType) const;
  const List& getIACarsList() const { return IACars; }
  const List& getBlockIACarsList() const { return BlocksIACars; }
  TemplateRef getBlockIACars();
  TemplateRef getSkidMark() const { return SkidMark; }
  TemplateRef getSpark() const { return Spark; }
  TemplateRef getCarFlames() const { return CarFlames; }
  TemplateRef getCarNitroFlames() const { return CarNitroFlames; }
  TemplateRef getVelocityEffect() const { return VelEffect; }

  // The whole-number designer value (the first of `fields` that is set) of the component
  // `componentType` on the root of a template, or, when the data does not set it, the answer of
  // the template's dormant copy to `message`. Nothing when neither says.
  static std::optional<int> templateValue(const TemplateRef& t, const std::string& componentType,
                                          std::initializer_list<const char*> fields, const std::string& message);
  static std::optional<int> carTypeOf(const TemplateRef& t);
  static std::optional<int> conductorTypeOf(const TemplateRef& t);
};

}  // namespace sk
