// The ghost of the best run: records the player's track (position and lean over riding time)
// in the one-way and two-way modes, keeps the best run of each mode by score in the data folder,
// and, with the option on, rides that run again as a see-through rider beside the player, with
// the gap to it on the HUD ("GhostGap"). It has no collider and touches nothing of the run, so
// the run's figures are the same with it or without it. Designer field: ghostTemplate.
#pragma once
#include <optional>

#include "platform/Fields.h"
#include "platform/Template.h"
#include "run/GhostTrack.h"

namespace sk {

class Game;
class TextMesh;

class GhostRider : public Component {
  SK_COMPONENT(GhostRider)
 public:
  TemplateRef ghostTemplate;

  static void describe(Fields<GhostRider>& f);
  void start() override;
  void update() override;
  void onDestroy() override;

  // The best track kept for this mode (loaded at the start and after each new best).
  const std::optional<GhostTrack>& best() const { return best_; }
  double ridingTime() const { return runTime_; }

 private:
  void newRun();
  void loadBest();
  void keepIfBest(float score);
  void showGhost(bool riding);
  std::string filePath() const;

  Handle<Game> game_;
  Handle<GameObject> ghost_;
  Handle<TextMesh> gap_;
  std::optional<GhostTrack> best_;
  GhostTrack current_;
  double runTime_ = 0, nextSample_ = 0;
  int lastState_ = -1;
  float lastScore_ = 0;
  bool active_ = false;  // a mode that keeps ghosts
};

}  // namespace sk
