/*
 * Turns a camera's fields and its object's transform into matrices, converts points between world,
 * viewport and pixels, and tracks the enabled cameras. The conversions cache nothing and read the
 * current fields and screen size, so a change shows at the next call. Enabling puts a camera on a
 * shared LiveList; allCameras filters that list by engine and sorts it, and main searches the
 * result.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/render/LiveList.h"

namespace sk {

void Camera::describe(Fields<Camera>& f) {
  f.field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("orthographic", &Camera::orthographic)
      .field("orthographicSize", &Camera::orthographicSize)
      .field("depth", &Camera::depth)
      .field("cullingMask", &Camera::cullingMask)
      .field("clearFlags", &Camera::clearFlags)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("fixedAspect", &Camera::fixedAspect);
}

// The list holds raw pointers, so the destructor takes the camera out too, whether or not
// onDisable has run.
Camera::~Camera() { LiveList<Camera>::remove(this); }
void Camera::onEnable() { LiveList<Camera>::add(this); }
void Camera::onDisable() { LiveList<Camera>::remove(this); }
const std::vector<Camera*>& Camera::all() { return LiveList<Camera>::items(); }

ClearFlags Camera::clear() const {
  if (clearFlags == "color" || clearFlags == "solid_color" || clearFlags == "solidColor") return ClearFlags::SolidColor;
  if (clearFlags == "depth") return ClearFlags::Depth;
  if (clearFlags == "nothing") return ClearFlags::Nothing;
  // Any other text, misspelt values included, means the skybox.
  return ClearFlags::Skybox;
}

// At least one pixel, so that aspect and the divisions by the screen size stay finite on an empty
// screen.
float Camera::pixelWidth() const { return std::max(1.f, engine().input().screenWidth()); }
float Camera::pixelHeight() const { return std::max(1.f, engine().input().screenHeight()); }
float Camera::aspect() const { return fixedAspect > 0 ? fixedAspect : pixelWidth() / pixelHeight(); }

Mat4 Camera::viewMatrix() const {
  // Cameras ignore scale: the view is the inverse of position and rotation only.
  const Transform& t = transform();
  return Mat4::trs(t.position(), t.rotation(), Vec3::one()).inverseAffine();
}

Mat4 Camera::projectionMatrix() const { return projectionMatrix(farClip); }

Mat4 Camera::projectionMatrix(float farLimit) const {
  float n = std::max(nearClip, 1e-4f);
  // Keeps the far plane beyond the near one: nearClip 0.3 with a limit of 0.1 gives 0.301.
  float f = std::max(farLimit, n + 1e-3f);
  if (orthographic) return Mat4::orthographic(std::max(orthographicSize, 1e-4f), aspect(), n, f);
  return Mat4::perspective(std::clamp(fieldOfView, 0.01f, 179.f), aspect(), n, f);
}

Vec3 Camera::worldToViewportPoint(Vec3 world) const {
  Vec3 view = viewMatrix().transformPoint(world);
  Vec3 ndc = projectionMatrix().project(view);
  // z is the view-space distance, not the projected depth, because viewportToWorldPoint needs a
  // distance to undo this conversion.
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
  Vec3 v = worldToViewportPoint(world);
  return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 vp) const {
  // The point at distance vp.z along the view axis under the viewport point.
  float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
  Vec3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, vp.z};
  } else {
    // t is half the view's height at distance 1. For 60 degrees it is about 0.577, so at distance
    // 10 the top edge lies 5.77 above the axis.
    float t = std::tan(std::clamp(fieldOfView, 0.01f, 179.f) * kDeg2Rad * 0.5f);
    local = {nx * t * aspect() * vp.z, ny * t * vp.z, vp.z};
  }
  const Transform& tr = transform();
  return tr.position() + tr.rotation() * local;
}

Vec3 Camera::screenToWorldPoint(Vec3 s) const {
  return viewportToWorldPoint({s.x / pixelWidth(), s.y / pixelHeight(), s.z});
}

Ray Camera::screenPointToRay(Vec2 s) const {
  float nx = s.x / pixelWidth() * 2 - 1, ny = s.y / pixelHeight() * 2 - 1;
  const Transform& tr = transform();
  Quat r = tr.rotation();
  if (orthographic) {
    // Orthographic rays are parallel: the pixel moves the start, never the direction.
    Vec3 local{nx * orthographicSize * aspect(), ny * orthographicSize, nearClip};
    return {tr.position() + r * local, (r * Vec3::forward()).normalized()};
  }
  float t = std::tan(std::clamp(fieldOfView, 0.01f, 179.f) * kDeg2Rad * 0.5f);
  // Slanted rays have a smaller dir.z, so dividing nearClip by it below makes them long enough to
  // reach the flat near plane.
  Vec3 dir = Vec3{nx * t * aspect(), ny * t, 1}.normalized();
  Vec3 worldDir = (r * dir).normalized();
  // Starts on the near plane, as hit tests from the camera expect.
  return {tr.position() + worldDir * (nearClip / std::max(dir.z, 1e-6f)), worldDir};
}

std::vector<Camera*> Camera::allCameras(const Engine& e) {
  std::vector<Camera*> out;
  for (Camera* c : all())
    if (&c->engine() == &e && c->isActiveAndEnabled()) out.push_back(c);
  // A stable sort keeps cameras of equal depth in list order.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* Camera::main(const Engine& e) {
  // With several tagged cameras the one with the lowest depth wins.
  for (Camera* c : allCameras(e))
    if (c->gameObject().compareTag("MainCamera")) return c;
  return nullptr;
}

SK_REGISTER_COMPONENT(Camera)

}  // namespace sk
