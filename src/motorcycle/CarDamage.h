// Dents the motorcycle's meshes where it is hit: vertices within `demolutionRange` of the
// contact move away from it (or, by `impactDirManipulator`, towards the body's centre line),
// the more the harder the hit and the closer the vertex.
#pragma once
#include <vector>

#include "platform/Fields.h"
#include "platform/Handle.h"

namespace sk {

class CarController;
class MeshRenderer;

class CarDamage : public Component {
  SK_COMPONENT(CarDamage)
 public:
  float maxMoveDelta = 1;
  float maxCollisionStrength = 50;
  float YforceDamp = 0.1f;
  float demolutionRange = 0.5f;
  float impactDirManipulator = 0;
  std::vector<Handle<MeshRenderer>> optionalMeshList;
  Handle<CarController> _Car;

  std::vector<Handle<MeshRenderer>> meshfilters;
  float sqrDemRange = 0;

  static void describe(Fields<CarDamage>& f);
  void start() override;
  void onCollisionEnter(const Collision& c) override;

  void OnMeshForce(Vec3 originPos, float force);
  // x, y, z and the force in one record.
  void OnMeshForce4(float x, float y, float z, float force) { OnMeshForce({x, y, z}, force); }
  // The strength (0..1) a contact gives, from its relative velocity, point and normal.
  float impactForce(Vec3 relativeVelocity, Vec3 point, Vec3 normal) const;
};

// Spherical interpolation between two directions (normalised result).
Vec3 slerpDirection(Vec3 a, Vec3 b, float t);

}  // namespace sk
