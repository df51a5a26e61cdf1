// A load hanging over the road (a crane's container) let go when the rider comes within 45
// units, so it falls in the rider's way.
#pragma once
#include "core/Links.h"
#include "platform/Fields.h"

namespace sk {


class MosquitoDropCar : public Component {
  SK_COMPONENT(MosquitoDropCar)
 public:
  Handle<GameObject> objectDrop;  // the load, a child object
  bool dropZ = false;             // pushed backwards as it falls
  bool dropX = false;             // pushed to its left, with a turn, as it falls
  InterfaceHandle<RunLink> game;  // the run
  Handle<GameObject> playerCar;
  bool dropActive = false;

  static void describe(Fields<MosquitoDropCar>& f);
  void awake() override;
  void update() override;
  void drop();
};

}  // namespace sk
