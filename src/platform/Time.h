// Frame time. Scaled time drives the world; real time drives button animations and the
// things that must move while the world is frozen (time scale 0.00001).
#pragma once

namespace sk {

struct Time {
  float timeScale = 1.f;
  float deltaTime = 0;           // scaled; equals fixedDeltaTime inside a physics step
  float unscaledDeltaTime = 0;   // real
  double time = 0;               // scaled seconds since start
  double unscaledTime = 0;       // real seconds since start
  float fixedDeltaTime = 0.02f;  // one physics step
  // At most this much scaled time feeds physics per frame, so a long frame does not snowball.
  float maximumDeltaTime = 0.25f;
  double fixedTime = 0;
  bool inFixedStep = false;
  long frameCount = 0;
  float smoothDeltaTime = 1.f / 60.f;  // real, smoothed; the frame-rate monitor reads it
};

}  // namespace sk
