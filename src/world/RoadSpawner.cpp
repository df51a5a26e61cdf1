/*
 * Extends the road by one segment per trigger. The trigger handler latches, measures the far end
 * and calls spawnRoad, which advances the shared sequence, draws a random template of the
 * resulting kind and instantiates it under the common roads object. A new segment's awake reports
 * the kind held in that shared state, so the sequence has to advance before the segment is made.
 */
#include "world/RoadSpawner.h"

#include <algorithm>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/Collider.h"
#include "core/Names.h"
#include "core/PrefabsList.h"
#include "platform/physics/Contact.h"
#include "world/PerformanceScript.h"
#include "world/RoadSequence.h"
#include "world/RoadSequencer.h"
#include "world/WorldReport.h"

namespace sk {

SK_REGISTER_COMPONENT(RoadSpawner)

void RoadSpawner::describe(Fields<RoadSpawner>& f) {
  f.message("FrontLimitsDestroy", &RoadSpawner::FrontLimitsDestroy);
}

void RoadSpawner::awake() {
  _collision = false;
  _FPS = engine().find(names::kFps);
  if (GameObject* fps = _FPS.get()) _PerformanceScript = fps->getComponent<PerformanceScript>();
  // A segment is being made: the run manager's kind is the kind of this segment (it is set
  // before the first stretch and before every later segment).
  if (RoadSequencer* seq = RoadSequencer::of(engine()); seq && !gameObject().isPrototype())
    worldreport::roadKindAdded(engine(), seq->state.roadType);
}

void RoadSpawner::onTriggerEnter(Collider& other) {
  if (other.gameObject().tag == tags::kTunnelIn || _collision) return;
  if (!touchedBy(other, tags::kPlayerCar) && !touchedBy(other, tags::kIACarRace)) return;
  // Set before spawning, so a second collider of the same bike, or the opponent arriving later,
  // adds nothing. It stays set even if no segment could be made.
  _collision = true;
  Vec3 p = transform().position();
  spawnRoad({p.x, p.y, frontZ()});
}

float RoadSpawner::frontZ() const {
  float z = 0;
  // Searches the whole scene, not just this segment: limits at 200, 400 and 600 give 600, and no
  // limits give 0.
  for (GameObject* o : engine().findGameObjectsWithTag(tags::kFrontLimit)) z = std::max(z, o->transform().position().z);
  return z;
}

GameObject* RoadSpawner::spawnRoad(Vec3 pos) {
  RoadSequencer* seq = RoadSequencer::of(engine());
  if (!seq) {
    log::warning("RoadSpawner: no run manager \"Game\"; the road stops here");
    return nullptr;
  }
  RoadSequenceState& s = seq->state;
  // Sent before the sequence advances, so the sound follows the kind laid last, not the one about
  // to be added.
  if (GameObject* sound = engine().find(names::kSoundController))
    sound->sendMessage(messages::kPlayAmbientSound, static_cast<int>(s.roadType));
  bool log3 = false;
  // The counters move on even when no template is found below.
  eRoadType kind = advanceRoadSequence(s, &log3);
  if (log3) log::debug("############# SECUENCIA 3 #############");

  PrefabsList* list = PrefabsList::Instance();
  TemplateRef t = list ? list->getRandomRoad(kind) : TemplateRef{};
  if (t.empty()) {
    log::error(std::string("RoadSpawner: no road template of kind ") + roadTypeName(kind) + "; the road stops here");
    return nullptr;
  }
  GameObject* roads = engine().find(names::kRoads);
  // The parent is created on first need, so later segments find it by name.
  if (!roads) roads = engine().createObject(names::kRoads);
  return engine().instantiate(t, pos, transform().rotation(), &roads->transform());
}

void RoadSpawner::FrontLimitsDestroy() {
  // Takes the markers of every segment, not only this one's.
  for (GameObject* o : engine().findGameObjectsWithTag(tags::kFrontLimit)) engine().destroy(o);
}

}  // namespace sk
