// Who touched a trigger: a collider stands for its own object and, when it moves with a body
// on a parent (a bike's wheel or body part), for that body's object as well.
#pragma once
#include <string_view>

namespace sk {

class Collider;
class GameObject;
struct Collision;

// The body's object when the collider has a body, else the collider's own object.
GameObject& bodyObject(Collider& c);
// The collider's object or its body's object carries `tag`.
bool touchedBy(Collider& c, std::string_view tag);
// The other object of a collision, by its body when it has one.
GameObject* otherObject(const Collision& c);

}  // namespace sk
