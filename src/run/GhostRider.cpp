#include "run/GhostRider.h"

#include <cmath>

#include "core/Configuration.h"
#include "core/Names.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/render/TextMesh.h"
#include "run/Game.h"
#include "ui/NumberFormat.h"

namespace sk {

namespace {
struct GhostRecord {
  long shownFrames = 0;
  int kept = 0;  // new bests saved
};

[[maybe_unused]] const bool kReportRegistered = report::addContributor("ghost", [](const Engine& e, nlohmann::json& out) {
  const GhostRecord& r = const_cast<Engine&>(e).local<GhostRecord>();
  out["ghost"] = {{"shown_frames", r.shownFrames}, {"kept", r.kept}};
});

// Roll in -180..180, so a lean to either side interpolates the short way.
float signedAngle(float a) { return a > 180 ? a - 360 : a; }
}  // namespace

void GhostRider::describe(Fields<GhostRider>& f) { f.field("ghostTemplate", &GhostRider::ghostTemplate); }

SK_REGISTER_COMPONENT(GhostRider)

void GhostRider::start() {
  if (GameObject* g = engine().find(names::kGame)) game_ = g->getComponent<Game>();
  active_ = game_ && !GhostTrack::fileName(Configuration::Instance().getGameMode()).empty();
  if (!active_) return;
  loadBest();
  // Room for the whole track up front: riding frames allocate nothing.
  current_.samples.reserve(GhostTrack::kMaxSamples);
}

void GhostRider::onDestroy() {
  if (GameObject* g = ghost_.get()) engine().destroy(g);
}

std::string GhostRider::filePath() const {
  std::string dir = engine().dataDir();
  return dir.empty() ? "" : files::join(dir, GhostTrack::fileName(Configuration::Instance().getGameMode()));
}

void GhostRider::loadBest() {
  best_.reset();
  std::string path = filePath();
  if (path.empty() || !files::exists(path)) return;
  files::ReadResult text = files::readFile(path, GhostTrack::kMaxFileBytes);
  std::string why;
  if (text.ok()) best_ = GhostTrack::parse(text.text, why);
  else why = text.why;
  // A bad file only costs the ghost; the next best run writes a good one over it.
  if (!best_) log::warning("ghost: " + path + " is not used (" + why + ")");
}

void GhostRider::keepIfBest(float score) {
  if (current_.samples.size() < 2 || (best_ && score <= best_->score)) return;
  current_.score = score;
  std::string path = filePath();
  if (path.empty()) return;
  if (!files::writeAtomic(path, current_.toText())) {
    log::warning("ghost: cannot keep the best run in " + path);
    return;
  }
  log::info("ghost: best run kept (score " + formatNumber(score, 0) + ")");
  ++engine().local<GhostRecord>().kept;
  best_ = current_;
}

void GhostRider::newRun() {
  current_.samples.clear();  // keeps its room
  current_.score = 0;
  runTime_ = 0;
  nextSample_ = 0;
}

void GhostRider::update() {
  Game* g = game_.get();
  if (!active_ || !g) return;
  eGameState state = g->getGameState();
  float score = g->getScore();
  // A restart starts the score again; a new run after the end starts from the countdown.
  if (score < lastScore_ || (state == eGameState::begin && lastState_ == int(eGameState::end))) newRun();
  // A run that stops (out of health or time) is kept if it is the best; a revived one rides on
  // and is kept again, longer, when it stops next.
  bool stopped = state == eGameState::end || state == eGameState::revive;
  bool wasStopped = lastState_ == int(eGameState::end) || lastState_ == int(eGameState::revive);
  if (stopped && !wasStopped) keepIfBest(score);
  lastScore_ = score;
  lastState_ = int(state);

  bool riding = state == eGameState::play;
  if (riding) {
    GameObject* bike = g->getPlayerCar();
    if (bike && runTime_ + 1e-9 >= nextSample_ && current_.samples.size() < GhostTrack::kMaxSamples) {
      current_.samples.push_back({bike->transform().position(), signedAngle(bike->transform().eulerAngles().z)});
      nextSample_ += GhostTrack::kStep;
    }
    runTime_ += engine().time().deltaTime;
  }
  showGhost(state == eGameState::play || state == eGameState::begin || state == eGameState::pause);
}

void GhostRider::showGhost(bool onRoad) {
  std::optional<GhostSample> at = best_ && Configuration::Instance().getGhost() && onRoad ? best_->at(runTime_) : std::nullopt;
  GameObject* ghost = ghost_.get();
  if (at && !ghost && !ghostTemplate.name.empty()) {
    ghost = engine().instantiate(ghostTemplate, at->position);
    ghost_ = ghost;
  }
  if (ghost) {
    ghost->setActive(bool(at));
    if (at) ghost->transform().setPositionAndRotation(at->position, Quat::euler(0, 0, at->lean));
  }
  if (at) ++engine().local<GhostRecord>().shownFrames;
  // The gap on the HUD: ahead of the ghost is plus. Looked for only while a ghost shows: a label
  // never found was never written, so there is nothing to hide (and no search every frame).
  if (!gap_ && at)
    if (GameObject* o = engine().find(names::kGhostGap)) gap_ = o->getComponent<TextMesh>();
  if (TextMesh* t = gap_.get()) {
    GameObject* bike = game_ ? game_->getPlayerCar() : nullptr;
    bool show = at && bike;
    t->gameObject().setActive(show);
    if (show) {
      float d = std::round(bike->transform().position().z - at->position.z);
      std::string text = std::string("GHOST ") + (d >= 0 ? "+" : "-") + formatNumber(std::fabs(d), 0) + " m";
      if (t->text != text) t->text = text;
    }
  }
}

}  // namespace sk
