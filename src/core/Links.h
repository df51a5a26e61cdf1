// The narrow interfaces through which a folder reaches a component of a higher one, or of
// another folder of its level, without including it: declared here, implemented above. The
// road, the traffic and the motorcycles tell the run what happened and ask it what they need
// through RunEvents and RunQueries (the run manager on "Game"); the motorcycle and the world
// reach each other through the rest.
#pragma once
#include <string>

#include "core/Enums.h"
#include "core/LaneGeometry.h"
#include "platform/Handle.h"
#include "platform/Math.h"

namespace sk {

class Component;
class Engine;
class GameObject;

// What lower folders may ask of the run.
class RunQueries {
 public:
  virtual eGameState getGameState() const = 0;
  virtual eGameMode getGameMode() const = 0;
  // The player's motorcycle, or null between a crash and a revive.
  virtual GameObject* getPlayerCar() const = 0;
  virtual float getHealth() const = 0;
  virtual int getCheckPointCount() const = 0;
  virtual int getMinVelocityOverTake() const = 0;
  virtual bool GetModoDebug() const = 0;
  // AnchoRoad and CantidadCarriles.
  virtual LaneGeometry lanes() const = 0;
  // The next free traffic vehicle of the pool.
  virtual GameObject* getIACar() = 0;

 protected:
  ~RunQueries() = default;
};

// What lower folders tell the run.
class RunEvents {
 public:
  virtual void addOvertake() = 0;
  virtual void reduceHealth(float pValue) = 0;
  virtual void setRevivePosition(Vec3 p) = 0;
  virtual void setCrashGlass(bool val) = 0;
  virtual void playHornSound() = 0;
  virtual void playCrashSound() = 0;
  virtual void playSkidSound() = 0;
  virtual void playBackfireSound() = 0;

 protected:
  ~RunEvents() = default;
};

// Both faces of the run manager, as a component below the run keeps it.
class RunLink : public RunQueries, public RunEvents {
 protected:
  ~RunLink() = default;
};

// The run of an engine: the run manager on "Game", or null outside a run.
RunLink* findRun(const Engine& e);
// The run through a kept handle, looked up again only while the handle is empty.
RunLink* runOf(InterfaceHandle<RunLink>& h, const Engine& e);

// A motorcycle as the run and the road see it (the player's speedometer, its engine, whether
// it lies crashed).
class RunMotorcycle {
 public:
  virtual float getKPH() const = 0;
  // Forward distance moved since the previous frame.
  virtual float getDistance() const = 0;
  virtual void StopEngine() = 0;
  virtual bool isCrashed() const = 0;

 protected:
  ~RunMotorcycle() = default;
};

// The chase camera on "Main Camera" as the tunnel mouths and bridges see it; its in-tunnel flag
// is the one record of whether the rider is inside a tunnel.
class ChaseCamera {
 public:
  virtual bool getCamInTunnel() const = 0;
  virtual void CamInTunnel(bool v) = 0;

 protected:
  ~ChaseCamera() = default;
};

// The rider's ragdoll control as a bridge sees it.
class RagdollRider {
 public:
  virtual void setPosYmin(float v) = 0;

 protected:
  ~RagdollRider() = default;
};

// A traffic vehicle as a motorcycle touching or passing it sees it.
class TrafficVehicle {
 public:
  virtual bool getForward() const = 0;
  // Make way (the horn).
  virtual void darLugar() = 0;
  virtual void setCollision() = 0;
  virtual bool getCollision() const = 0;
  virtual void setPlayerCarCollision() = 0;
  virtual bool getPlayerCarCollision() const = 0;

 protected:
  ~TrafficVehicle() = default;
};

// A block of traffic (a group of vehicles placed together) as a motorcycle hitting it sees it.
class TrafficBlock {
 public:
  virtual bool IsStaticBlock() const = 0;

 protected:
  ~TrafficBlock() = default;
};

// The environment a road segment belongs to.
class RoadEnvironment {
 public:
  virtual eEnvironment getEnvironment() const = 0;

 protected:
  ~RoadEnvironment() = default;
};

// What the settings consult of the services above them: the plugin bridge's remote
// properties and the store's unlock-all item. Each service installs itself as it becomes the
// process's instance; the handle empties when it goes.
class RemoteProperties {
 public:
  virtual int GetIntProperty(const std::string& property, int defaultValue) = 0;

 protected:
  ~RemoteProperties() = default;
};

class OwnedItems {
 public:
  virtual bool ownsUnlockAll() const = 0;
  // Back to the catalogue's starting state (the settings' reset).
  virtual void resetStore() = 0;

 protected:
  ~OwnedItems() = default;
};

void installRemoteProperties(RemoteProperties* p);
RemoteProperties* remoteProperties();
void installOwnedItems(OwnedItems* o);
OwnedItems* ownedItems();

// The component behind an interface (every implementation is one), to enable or disable it.
template <class I>
Component* componentOf(I* iface) {
  return dynamic_cast<Component*>(iface);
}

}  // namespace sk
