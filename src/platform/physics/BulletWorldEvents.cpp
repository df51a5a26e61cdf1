// Collision and trigger events: read from Bullet's contact manifolds after each step (exact
// overlaps, not bounding boxes), compared with the pairs of the step before, and delivered to
// the components of both objects in a stable order.
#include <algorithm>

#include "platform/physics/BulletWorld.h"

namespace sk {

namespace {

// Solids resting on each other hover within a hair of touching; triggers need a true overlap.
constexpr float kTouchSlop = 2e-3f;

bool keyLess(uint64_t a0, uint64_t b0, uint64_t a1, uint64_t b1) { return a0 != a1 ? a0 < a1 : b0 < b1; }

btVector3 pointVelocity(const ColliderRec& r, const btVector3& p, bool beforeStep) {
  const BodyRec* b = r.body;
  if (!b || !b->body || !b->inWorld) return {0, 0, 0};
  if (beforeStep) return b->preVel + b->preAngVel.cross(p - b->preCom);
  return b->body->getVelocityInLocalPoint(p - b->body->getCenterOfMassPosition());
}

bool live(const Handle<Collider>& h, const ColliderRec* r) {
  Collider* c = h.get();
  return c && r && r->c == c && r->active;
}

}  // namespace

void BulletWorld::collectContacts() {
  samples_.clear();
  int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& cp = m->getContactPoint(k);
      ColliderRec* c0 = colliderOf(o0, cp.m_index0);
      ColliderRec* c1 = colliderOf(o1, cp.m_index1);
      if (!c0 || !c1 || c0 == c1 || !c0->active || !c1->active) continue;
      bool trigger = c0->trigger || c1->trigger;
      if (cp.getDistance() > (trigger ? 0.f : kTouchSlop)) continue;
      if (!settings_.layersCollide(c0->layer(), c1->layer()) || pairIgnored(c0->serial, c1->serial)) continue;
      ContactSample s;
      s.trigger = trigger;
      s.point = (cp.getPositionWorldOnA() + cp.getPositionWorldOnB()) * 0.5f;
      s.separation = cp.getDistance();
      // Bullet's normal points from body 1 towards body 0.
      if (c0->serial < c1->serial) {
        s.a = c0, s.b = c1, s.normal = cp.m_normalWorldOnB;
      } else {
        s.a = c1, s.b = c0, s.normal = -cp.m_normalWorldOnB;
      }
      s.ka = s.a->serial;
      s.kb = s.b->serial;
      s.order = uint32_t(samples_.size());
      samples_.push_back(s);
    }
  }
  // (A plain sort with the arrival as the last key: a stable sort would allocate every step.)
  std::sort(samples_.begin(), samples_.end(), [](const ContactSample& x, const ContactSample& y) {
    if (keyLess(x.ka, x.kb, y.ka, y.kb)) return true;
    if (keyLess(y.ka, y.kb, x.ka, x.kb)) return false;
    return x.order < y.order;
  });

  current_.clear();
  for (size_t i = 0; i < samples_.size();) {
    size_t j = i;
    while (j < samples_.size() && samples_[j].ka == samples_[i].ka && samples_[j].kb == samples_[i].kb) ++j;
    PairState p;
    p.ka = samples_[i].ka;
    p.kb = samples_[i].kb;
    p.ra = samples_[i].a;
    p.rb = samples_[i].b;
    p.a = p.ra->handle;
    p.b = p.rb->handle;
    p.trigger = samples_[i].trigger;
    p.first = int(i);
    p.count = int(j - i);
    current_.push_back(std::move(p));
    i = j;
  }

  // Enter, stay and exit by comparing with the pairs of the last step (both sorted by key).
  events_.clear();
  size_t a = 0, b = 0;
  while (a < pairs_.size() || b < current_.size()) {
    if (b == current_.size() || (a < pairs_.size() && keyLess(pairs_[a].ka, pairs_[a].kb, current_[b].ka, current_[b].kb))) {
      PairState& old = pairs_[a++];
      old.count = 0;
      events_.push_back({EventKind::Exit, old});
    } else if (a == pairs_.size() || keyLess(current_[b].ka, current_[b].kb, pairs_[a].ka, pairs_[a].kb)) {
      events_.push_back({EventKind::Enter, current_[b++]});
    } else {
      // A collider turned into a trigger (or back) ends one kind of contact and starts the other.
      if (pairs_[a].trigger != current_[b].trigger) {
        PairState& old = pairs_[a];
        old.count = 0;
        events_.push_back({EventKind::Exit, old});
        events_.push_back({EventKind::Enter, current_[b]});
      } else {
        events_.push_back({EventKind::Stay, current_[b]});
      }
      ++a, ++b;
    }
  }
  pairs_.swap(current_);
  current_.clear();
}

void BulletWorld::endPairsOf(ColliderRec& r) {
  // Disabled or destroyed: its contacts end without exit messages, so a crash that removes an
  // object inside a trigger does not count as leaving it.
  for (const PairState& p : pairs_) {
    if (p.ra != &r && p.rb != &r) continue;
    // Whatever rested on it must not sleep on in the air.
    ColliderRec* other = p.ra == &r ? p.rb : p.ra;
    if (other && other->body && other->body->body) other->body->body->activate(true);
  }
  pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), [&](const PairState& p) { return p.ra == &r || p.rb == &r; }),
               pairs_.end());
  for (PairEvent& e : events_)
    if (e.pair.ra == &r || e.pair.rb == &r) e.pair.ra = e.pair.rb = nullptr;
}

void BulletWorld::deliver() {
  ++delivering_;
  for (size_t i = 0; i < events_.size(); ++i) deliverPair(events_[i].kind, events_[i].pair);
  --delivering_;
  if (delivering_ == 0) events_.clear();
}

void BulletWorld::deliverPair(EventKind kind, const PairState& p) {
  // Either side may have been switched off or removed by an earlier message of this step.
  if (!live(p.a, p.ra) || !live(p.b, p.rb)) return;
  if (p.trigger) {
    sendTrigger(kind, *p.ra, *p.rb);
    if (live(p.a, p.ra) && live(p.b, p.rb)) sendTrigger(kind, *p.rb, *p.ra);
  } else {
    sendCollision(kind, *p.ra, *p.rb, p, false);
    if (live(p.a, p.ra) && live(p.b, p.rb)) sendCollision(kind, *p.rb, *p.ra, p, true);
  }
}

// The components that hear about a collider's contacts: its own object's, and its body's
// object's when that is another object.
static void gatherReceivers(ColliderRec& self, std::vector<Component*>& out) {
  out.clear();
  GameObject& own = self.c->gameObject();
  for (auto& comp : own.components()) out.push_back(comp.get());
  if (self.body && self.body->rb && &self.body->rb->gameObject() != &own)
    for (auto& comp : self.body->rb->gameObject().components()) out.push_back(comp.get());
}

Collision& BulletWorld::collisionRecord() {
  if (collisionUsed_ >= collisionPool_.size()) {
    collisionPool_.push_back(std::make_unique<Collision>());
    collisionPool_.back()->contacts.reserve(16);  // a pair's manifolds hold a few points each
  }
  Collision& c = *collisionPool_[collisionUsed_];
  c.contacts.clear();
  return c;
}

void BulletWorld::sendCollision(EventKind kind, ColliderRec& self, ColliderRec& other, const PairState& p, bool flip) {
  Collision& col = collisionRecord();
  ++collisionUsed_;  // a handler's own queries may not reuse this record
  col.gameObject = &other.c->gameObject();
  col.collider = other.c;
  col.rigidbody = other.body ? other.body->rb : nullptr;
  col.relativeVelocity = {};
  for (int i = p.first; i < p.first + p.count; ++i) {
    const ContactSample& s = samples_[size_t(i)];
    ContactPoint cp;
    cp.point = sk3(s.point);
    cp.normal = sk3(flip ? -s.normal : s.normal);
    cp.thisCollider = self.c;
    cp.otherCollider = other.c;
    cp.separation = s.separation;
    col.contacts.push_back(cp);
  }
  if (p.count > 0) {
    // The other's velocity minus this one's, at the first contact; before the step for a new
    // contact, so the impact speed is not the speed after bouncing.
    const btVector3& at = samples_[size_t(p.first)].point;
    bool before = kind == EventKind::Enter;
    col.relativeVelocity = sk3(pointVelocity(other, at, before) - pointVelocity(self, at, before));
  }
  gatherReceivers(self, receivers_);
  for (size_t i = 0; i < receivers_.size(); ++i) {
    Component* c = receivers_[i];
    if (!c->isActiveAndEnabled()) continue;
    switch (kind) {
      case EventKind::Enter: c->onCollisionEnter(col); break;
      case EventKind::Stay: c->onCollisionStay(col); break;
      case EventKind::Exit: c->onCollisionExit(col); break;
    }
    if (!live(p.a, p.ra) || !live(p.b, p.rb)) break;
  }
  --collisionUsed_;
}

void BulletWorld::sendTrigger(EventKind kind, ColliderRec& self, ColliderRec& other) {
  gatherReceivers(self, receivers_);
  Handle<Collider> hs = self.handle, ho = other.handle;
  ColliderRec* rs = &self;
  ColliderRec* ro = &other;
  for (size_t i = 0; i < receivers_.size(); ++i) {
    Component* c = receivers_[i];
    if (!c->isActiveAndEnabled()) continue;
    switch (kind) {
      case EventKind::Enter: c->onTriggerEnter(*other.c); break;
      case EventKind::Stay: c->onTriggerStay(*other.c); break;
      case EventKind::Exit: c->onTriggerExit(*other.c); break;
    }
    if (!live(hs, rs) || !live(ho, ro)) break;
  }
}

}  // namespace sk
