// Cameras: perspective or orthographic views drawn in depth order (lowest first). Each draws
// the layers in its cullingMask; clearFlags decide what is cleared first: "skybox" (the sky of
// the scene's RenderSettings), "color" (backgroundColor), "depth" (only depth: draws over the
// cameras before it, as the "GUI Camera" draws the screens over the "Main Camera"),
// "nothing". A camera looks along its object's +z with +y up.
//
// Screen coordinates are pixels with the origin at the bottom left, as touches are. The
// screen's size is the host's (Input::screenWidth/Height), so the same maths works headless.
#pragma once
#include <string>
#include <vector>

#include "platform/Fields.h"
#include "platform/PhysicsTypes.h"
#include "platform/render/Mat4.h"

namespace sk {

enum class ClearFlags { Skybox = 0, SolidColor = 1, Depth = 2, Nothing = 3 };

class Camera : public Component {
  SK_COMPONENT(Camera)
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the visible height in world units
  float depth = 0;
  int cullingMask = -1;
  std::string clearFlags = "skybox";
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  // Width over height of the view; 0 takes the screen's (the picture stretches otherwise).
  float fixedAspect = 0;

  static void describe(Fields<Camera>& f);
  ~Camera() override;
  void onEnable() override;
  void onDisable() override;

  ClearFlags clear() const;
  bool sees(int layer) const { return layer < 0 || layer > 31 || (cullingMask >> layer) & 1; }

  float pixelWidth() const;
  float pixelHeight() const;
  float aspect() const;
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;
  // The same projection ending at `farClip` instead of the camera's own far plane.
  Mat4 projectionMatrix(float farClip) const;
  Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

  // A ray from the camera through a screen point (pixels, origin bottom left).
  Ray screenPointToRay(Vec2 screen) const;
  Ray screenPointToRay(Vec3 screen) const { return screenPointToRay(Vec2{screen.x, screen.y}); }
  // World to pixels; z is the distance in front of the camera (negative behind it).
  Vec3 worldToScreenPoint(Vec3 world) const;
  // Pixels and a distance in front of the camera to world.
  Vec3 screenToWorldPoint(Vec3 screen) const;
  // Viewport coordinates run 0..1 across the screen.
  Vec3 worldToViewportPoint(Vec3 world) const;
  Vec3 viewportToWorldPoint(Vec3 viewport) const;

  // The enabled cameras of an engine in drawing order (depth, then creation).
  static std::vector<Camera*> allCameras(const Engine& e);
  // The first enabled camera tagged "MainCamera".
  static Camera* main(const Engine& e);
  static const std::vector<Camera*>& all();
};

}  // namespace sk
