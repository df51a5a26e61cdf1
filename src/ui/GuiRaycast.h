// Which screen button lies under a touch. Screens are sprites seen by the orthographic camera
// named "GUI Camera"; a button is an object with a SpriteRenderer and its picture is the area
// that answers. A ray from the camera through the touch point hits the nearest picture within
// the ray's length whose layer is in the mask and which the camera draws; on equal distance the
// one drawn on top wins. Everything that hit-tests a screen goes through here.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/Math.h"

namespace sk {

class Camera;
class Engine;
class GameObject;
class SpriteRenderer;

namespace gui {

constexpr int kIgnoreRaycastLayer = 2;
// What a ray "without a mask" sees: every layer but "Ignore Raycast".
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
constexpr std::string_view kGuiCameraName = "GUI Camera";

struct Hit {
  GameObject* object = nullptr;
  float distance = 0;
  explicit operator bool() const { return object != nullptr; }
};

// Through every camera whose object is named "GUI Camera"; the first camera with a hit answers.
Hit raycast(const Engine& e, Vec2 screen, float length, int layerMask = kDefaultRaycastLayers);
// Through one camera.
Hit raycast(const Camera& camera, Vec2 screen, float length, int layerMask = kDefaultRaycastLayers);
// Whether `camera` exists in `e` under the GUI camera's name.
bool hasGuiCamera(const Engine& e);
// The last enabled camera named "GUI Camera" (the one the screens place themselves by), or null.
Camera* guiCamera(const Engine& e);
// Half the width and height in world units that an orthographic camera shows.
Vec2 viewHalfExtents(const Camera& camera);

// The centre, in pixels, of the picture of the named object as a GUI camera sees it: the first
// such picture on screen that a touch at its centre would hit, else the first on screen at all;
// nullopt when none is. What a scripted "tap NAME" presses.
std::optional<Vec2> tapPoint(const Engine& e, std::string_view name);
// Lets input scripts tap objects by name in this engine.
void installTapLocator(Engine& e);

// The picture's bounding rectangle in pixels as `camera` sees it and its distance in front of
// the camera; false when it lies behind the camera.
bool screenRect(const Camera& camera, const SpriteRenderer& sprite, Vec2& min, Vec2& max, float& depth);

}  // namespace gui
}  // namespace sk
