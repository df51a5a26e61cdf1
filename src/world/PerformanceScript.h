// The frame-rate monitor on "FPS": measures frames per second, picks a detail level once
// from the designer's thresholds and hides the scenery marked above that level, so a slow
// device keeps a playable frame rate. The run report lists the levels picked ("detail_level").
#pragma once
#include <vector>

#include "platform/Fields.h"

namespace sk {

class LODObject;

class PerformanceScript : public Component {
  SK_COMPONENT(PerformanceScript)
 public:
  std::vector<int> m_lodFPS;   // frame-rate thresholds, one per level
  float m_refreshRate = 5;     // seconds between evaluations
  Handle<GameObject> _Txt_FPS, _Txt_Message;
  bool _MostrarFPS = false;
  // Run state.
  std::vector<Handle<LODObject>> m_filtered;  // what this monitor hid
  float _timerFPS = 0;
  float _refreshTimer = 0;
  int _CountFrame = 0;
  int _CountFrameInTime = 0;  // measured seconds since the last evaluation
  int m_lod = -1;
  int m_sumFPS = 0;
  int m_promTMR = 0;
  int m_promFPS = 0;

  static void describe(Fields<PerformanceScript>& f);
  void awake() override;
  void update() override;

  // The level for an average frame rate: the highest threshold it reaches (0 if none).
  int CalculateLOD(int fps);
  // Hides objects at or above `lod`, shows again the hidden ones now below it.
  void Filter(int lod, const std::vector<LODObject*>& objects);
  void forget(LODObject* o);

 private:
  void evaluate();
  void showText(const Handle<GameObject>& target, const std::string& text);
  bool warnedRefresh_ = false;
};

}  // namespace sk
