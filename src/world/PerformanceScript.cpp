/*
 * Counts frames in unscaled time, closes a window about once a second and, every m_refreshRate
 * seconds, averages the windows closed since the last evaluation. The first average fixes m_lod;
 * later evaluations refresh the average but apply the same level, which catches scenery that has
 * appeared meanwhile. m_filtered records what was hidden here, so that Filter can show it again
 * and forget can drop it.
 */
#include "world/PerformanceScript.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/render/TextMesh.h"
#include "world/LODObject.h"

namespace sk {

SK_REGISTER_COMPONENT(PerformanceScript)

void PerformanceScript::describe(Fields<PerformanceScript>& f) {
  f.field("m_lodFPS", &PerformanceScript::m_lodFPS)
      .field("m_refreshRate", &PerformanceScript::m_refreshRate)
      .field("_Txt_FPS", &PerformanceScript::_Txt_FPS)
      .field("_Txt_Message", &PerformanceScript::_Txt_Message)
      .field("_MostrarFPS", &PerformanceScript::_MostrarFPS);
}

void PerformanceScript::awake() {
  // -1 means no level chosen yet; evaluate picks one only in that state.
  m_lod = -1;
  m_filtered.clear();
  m_filtered.reserve(256);
}

void PerformanceScript::update() {
  // Real time: the countdown freezes the world, not the device.
  float dt = engine().time().unscaledDeltaTime;
  ++_CountFrame;
  _timerFPS += dt;
  // The window closes on the first frame at or past one second and drops the excess: frames of 0.3
  // s close it at 1.2 s with a count of 4.
  if (_timerFPS >= 1.f) {
    m_sumFPS += _CountFrame;
    if (_MostrarFPS) showText(_Txt_FPS, std::to_string(_CountFrame));
    _timerFPS = 0;
    _CountFrame = 0;
    ++_CountFrameInTime;
  }
  if (m_refreshRate <= 0) {
    // A zero interval would evaluate every frame on no measurement at all.
    if (!warnedRefresh_) log::warning("PerformanceScript: m_refreshRate must be above 0; the detail level stays as it is");
    warnedRefresh_ = true;
    return;
  }
  _refreshTimer += dt;
  if (_refreshTimer >= m_refreshRate) evaluate();
}

void PerformanceScript::evaluate() {
  // Without one whole measured second there is no average yet: wait for the next evaluation.
  if (_CountFrameInTime == 0) return;
  // Whole-number division: windows of 58, 60, 61, 59 and 60 sum to 298 and average 59.
  m_promFPS = m_sumFPS / _CountFrameInTime;
  m_promTMR = m_promFPS;
  if (m_lod == -1) {
    m_lod = CalculateLOD(m_promFPS);
    // What a slow machine gave up is part of any figure measured on it.
    if (report::enabled(engine())) report::append(engine(), "detail_level", m_lod);
  }
  Filter(m_lod, LODObject::all());
  m_sumFPS = 0;
  _refreshTimer = 0;
  _CountFrameInTime = 0;
}

int PerformanceScript::CalculateLOD(int fps) {
  // Scanning from the end requires thresholds that rise with the index. With {0, 20, 40}, 30 fps
  // fails 40, reaches 20 and gives level 1.
  for (int i = int(m_lodFPS.size()) - 1; i >= 0; --i) {
    if (_MostrarFPS)
      showText(_Txt_Message, "fps: " + std::to_string(fps) + "lodFPS: " + std::to_string(m_lodFPS[size_t(i)]));
    if (fps >= m_lodFPS[size_t(i)]) return i;
  }
  return 0;
}

void PerformanceScript::Filter(int lod, const std::vector<LODObject*>& objects) {
  for (LODObject* o : objects) {
    if (&o->engine() != &engine()) continue;  // another engine's scene (tests run several)
    if (o->m_LOD < lod || o->gameObject().destroying()) continue;
    GameObject& g = o->gameObject();
    // Not recorded in m_filtered, so something hidden by other code is not shown again from here.
    if (!g.activeSelf()) continue;  // already hidden
    g.setActive(false);
    o->m_filterer = this;
    m_filtered.emplace_back(o);
  }
  // The index advances only past an entry that stays, because erasing moves the next one into slot
  // i.
  for (size_t i = 0; i < m_filtered.size();) {
    LODObject* o = m_filtered[i].get();
    if (!o) {
      m_filtered.erase(m_filtered.begin() + long(i));
      continue;
    }
    if (o->m_LOD < lod) {
      o->gameObject().setActive(true);
      o->m_filterer.reset();
      m_filtered.erase(m_filtered.begin() + long(i));
      continue;
    }
    ++i;
  }
}

void PerformanceScript::forget(LODObject* o) {
  // Handles whose object is gone are swept out in the same pass.
  m_filtered.erase(std::remove_if(m_filtered.begin(), m_filtered.end(),
                                  [o](const Handle<LODObject>& h) { return !h || h.get() == o; }),
                   m_filtered.end());
}

void PerformanceScript::showText(const Handle<GameObject>& target, const std::string& text) {
  if (GameObject* g = target.get())
    if (auto* t = g->getComponent<TextMesh>()) t->setText(text);
}

}  // namespace sk
