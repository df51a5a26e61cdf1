// Keeps a screen element at a place relative to the edges of what the "GUI Camera" shows, so a
// screen laid out for 16:9 still fits a 4:3, a 21:9 or a tall window: `anchor` picks the point
// of the view (-1 left or bottom edge, 0 centre, 1 right or top edge) and `offset` goes from
// there in world units. Only x and y are set; the element keeps its depth. Put it on a group
// whose children move by themselves (a bar that slides in), not on the moving child. With
// `fill` set, the element's picture also takes that share of the view's width and height (a
// touch area covering the left half of any screen).
#pragma once
#include "platform/Component.h"
#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class Camera;

class ScreenAnchor : public Component {
  SK_COMPONENT(ScreenAnchor)
 public:
  Vec2 anchor;
  Vec2 offset;
  Vec2 fill;  // 0: the picture keeps its size

  static void describe(Fields<ScreenAnchor>& f);
  void awake() override;
  void update() override;

  // Places the element now.
  void apply();
  // Where `anchor` and `offset` put an element for a camera at `cameraAt` showing `halfExtents`.
  static Vec2 placeFor(Vec2 anchor, Vec2 offset, Vec2 cameraAt, Vec2 halfExtents);

 private:
  Handle<Camera> camera_;
};

}  // namespace sk
