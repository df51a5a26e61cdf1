/*
 * Owns the objects and drives them: building, waking, ticking, timers, routines, look-ups, scene
 * changes and removal. A frame runs posted work, starts, fixed steps, updates, delayed calls,
 * routines, late updates, sound and drawing, then removal and a pending scene change. Destruction
 * has two stages: destroy sets destroying_, which look-ups and ticks skip, and endOfFrame later
 * sends the callbacks and frees the memory. Callbacks may add, switch or destroy things at any
 * point, so loops here go by index, work on swapped-out batches or blank entries and erase them
 * afterwards.
 */
#include "platform/Engine.h"

#include <algorithm>
#include <unordered_set>

#include "platform/Content.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Report.h"
#include "platform/StringHash.h"

namespace sk {

namespace {
// One current engine per thread. A new engine remembers the one before it and puts it back when
// destroyed, so engines can nest.
thread_local Engine* g_current = nullptr;
}

Engine* Engine::current() { return g_current; }

size_t Engine::nextLocalSlot() {
  static size_t next = 0;
  return next++;
}

Engine::Engine(std::string contentDir)
    : content_(std::make_unique<Content>(std::move(contentDir))),
      physics_(std::make_unique<NullPhysics>()),
      renderer_(std::make_unique<NullRenderer>()),
      audio_(std::make_unique<NullAudio>()) {
  previous_ = g_current;
  g_current = this;
  dataDir_ = files::defaultDataDir();
  // Room kept ahead, so frames that only switch objects on and off, or look them up, find
  // space already there (the walks' stacks grow with the objects, as they are made).
  pendingStart_.reserve(256);
  startBatch_.reserve(256);
  for (int depth = 0; depth < 4; ++depth) visitStacks_.emplace_back().reserve(256);
}

Engine::~Engine() {
  // Delivered first, while the objects still exist.
  applicationQuit();
  // Everything goes, survivors included, in the usual disable/destroy order.
  for (GameObject* r : roots_) destroy(r);
  // endOfFrame also handles objects that onDisable and onDestroy queue on the way; the count
  // bounds the loop should more keep coming.
  for (int guard = 0; guard < 8 && !pendingDestroy_.empty(); ++guard) endOfFrame();
  routines_.clear();
  delayed_.clear();
  objects_.clear();
  prototypes_.clear();
  if (g_current == this) g_current = previous_;
}

// ---- objects ----

void Engine::registerObject(std::unique_ptr<GameObject> o, Transform* parent) {
  // Prototypes go to a list of their own and never into roots_ or objects_, so look-ups and scene
  // clearing do not meet them.
  GameObject* raw = o.get();
  if (raw->prototype_) {
    prototypes_.push_back(std::move(o));
    if (parent) {
      raw->transform_.parent_ = parent;
      parent->children_.push_back(&raw->transform_);
      raw->transform_.invalidate();
    }
    return;
  }
  ++objectChurn_;
  ++treeRevision_;
  objects_.push_back(std::move(o));
  // A walk holds each object at most once: with room for all of them, look-ups never allocate.
  if (visitStacks_.front().capacity() < objects_.size())
    for (auto& stack : visitStacks_) stack.reserve(2 * objects_.size());
  if (parent) {
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
    raw->transform_.invalidate();
    // Derived here because the object was constructed before it had a parent.
    raw->activeInHierarchy_ = raw->activeSelf_ && parent->gameObject().activeInHierarchy();
  } else {
    roots_.push_back(raw);
  }
}

GameObject* Engine::createObject(const std::string& name, Transform* parent) {
  auto o = std::make_unique<GameObject>(*this, name);
  GameObject* raw = o.get();
  // An object made in code has no build phase to wait for, so components added to it wake as soon
  // as they are attached.
  raw->awakeDone_ = true;
  registerObject(std::move(o), parent);
  return raw;
}

GameObject* Engine::instantiate(const TemplateRef& t, Vec3 position, Quat rotation, Transform* parent) {
  if (t.empty()) {
    log::error("instantiate: no template given");
    return nullptr;
  }
  GameObject* o = nullptr;
  try {
    o = content_->buildTemplate(*this, t.name, parent, false);
  } catch (const ContentError& e) {
    log::error(e.what());
    return nullptr;
  }
  // World placement, set between build and wake so that awake already sees it.
  o->transform().setPosition(position);
  o->transform().setRotation(rotation);
  awakeTree(*o);
  return o;
}

// Keeps the placement written in the template, relative to `parent`.
GameObject* Engine::instantiate(const TemplateRef& t, Transform* parent) {
  if (t.empty()) {
    log::error("instantiate: no template given");
    return nullptr;
  }
  GameObject* o = nullptr;
  try {
    o = content_->buildTemplate(*this, t.name, parent, false);
  } catch (const ContentError& e) {
    log::error(e.what());
    return nullptr;
  }
  awakeTree(*o);
  return o;
}

// Builds the dormant copy on first use and returns the same one afterwards. Only parentless
// entries are compared, because children of prototypes are in this list too.
GameObject* Engine::prototype(const std::string& name) {
  for (auto& p : prototypes_)
    if (!p->transform().parent() && p->name == name) return p.get();
  try {
    GameObject* o = content_->buildTemplate(*this, name, nullptr, true);
    o->name = name;  // keyed by template name
    return o;
  } catch (const ContentError& e) {
    log::error(e.what());
    return nullptr;
  }
}

// Wakes a freshly built tree. The objects are collected first, so ones that an awake creates are
// not part of this pass.
void Engine::awakeTree(GameObject& root) {
  std::vector<GameObject*> tree;
  collectTree(root, tree);
  // Set on the whole tree before any awake runs; otherwise a component that an awake adds or
  // enables on a later object would be ignored by componentEnabledChanged.
  for (GameObject* o : tree) o->awakeDone_ = true;
  // All awakes first, then the enables, so awake can rely on siblings' fields only.
  for (GameObject* o : tree) {
    // Components of inactive objects stay asleep until activation brings them through
    // componentEnabledChanged. A disabled component on an active object does get its awake here.
    if (!o->activeInHierarchy_) continue;
    // By index, as awake may add components to this very object and move the list.
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (!c->awoken_ && !c->destroying_) {
        c->awoken_ = true;
        c->awake();
      }
    }
  }
  for (GameObject* o : tree)
    for (size_t i = 0; i < o->components_.size(); ++i) componentEnabledChanged(*o->components_[i]);
}

// Removes a tree at once and without onDisable or onDestroy, for builds that failed before waking.
// Every raw pointer in the engine's component lists goes before the owning lists free the objects.
void Engine::discard(GameObject* root) {
  std::vector<GameObject*> tree;
  collectTree(*root, tree);
  if (Transform* p = root->transform_.parent_) {
    auto& s = p->children_;
    s.erase(std::remove(s.begin(), s.end(), &root->transform_), s.end());
    root->transform_.parent_ = nullptr;
    root->transform_.invalidate();
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), root), roots_.end());
  }
  ++treeRevision_;
  for (GameObject* o : tree) {
    o->destroying_ = o->gone_ = true;
    for (auto& c : o->components_) c->destroying_ = true;
  }
  auto dying = [](Component* c) { return c->destroying_; };
  components_.erase(std::remove_if(components_.begin(), components_.end(), dying), components_.end());
  for (auto& list : ticking_) list.erase(std::remove_if(list.begin(), list.end(), dying), list.end());
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dying), pendingStart_.end());
  auto gone = [](auto& o) { return o->gone_; };
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), gone), objects_.end());
  prototypes_.erase(std::remove_if(prototypes_.begin(), prototypes_.end(), gone), prototypes_.end());
}

void Engine::onComponentAttached(Component* c) {
  ++objectChurn_;  // a component added builds as much as an object made
  ++treeRevision_;
  components_.push_back(c);
  // Each component starts out in all three phase lists; runLifecycle drops it from those it has no
  // use for.
  for (auto& list : ticking_) list.push_back(c);
  GameObject& o = *c->owner_;
  // While a tree is being built this is false, and awakeTree does the waking later.
  if (o.awakeDone_ && o.activeInHierarchy_) {
    c->awoken_ = true;
    c->awake();
    componentEnabledChanged(*c);
  }
}

// Compares the wanted state with the one last delivered, enabledCalled_, and sends a callback only
// when they differ. Repeated calls do nothing, and onEnable and onDisable alternate.
void Engine::componentEnabledChanged(Component& c) {
  GameObject& o = *c.owner_;
  if (!o.awakeDone_ || o.prototype_) return;
  bool want = c.enabled_ && o.activeInHierarchy_ && !c.destroying_ && !o.destroying_;
  if (want && !c.awoken_) {
    c.awoken_ = true;
    c.awake();
    // awake may have disabled or destroyed the component, so the wish is worked out again.
    want = c.enabled_ && o.activeInHierarchy_ && !c.destroying_ && !o.destroying_;
  }
  if (want && !c.enabledCalled_) {
    // Set before the callback: if onEnable disables its own component, the nested call sees it as
    // enabled and sends onDisable.
    c.enabledCalled_ = true;
    c.onEnable();
    // Switching off and on before the first start can queue it twice; started_ makes frame call
    // start once.
    if (!c.started_) pendingStart_.push_back(&c);
  } else if (!want && c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.onDisable();
  }
}

void Engine::activeChanged(GameObject& o, bool) {
  if (!o.awakeDone_) return;
  for (size_t i = 0; i < o.components_.size(); ++i) componentEnabledChanged(*o.components_[i]);
}

// Keeps roots_ equal to the set of parentless scene objects, then recomputes activity, where a
// root counts as having an active parent.
void Engine::reparented(GameObject& o, Transform* oldParent) {
  if (o.prototype_) return;
  ++treeRevision_;
  bool wasRoot = oldParent == nullptr, isRoot = o.transform_.parent_ == nullptr;
  if (wasRoot && !isRoot) roots_.erase(std::remove(roots_.begin(), roots_.end(), &o), roots_.end());
  if (!wasRoot && isRoot) roots_.push_back(&o);
  bool parentActive = isRoot || o.transform_.parent_->gameObject().activeInHierarchy();
  o.refreshActive(parentActive);
}

void Engine::destroy(GameObject* o, float delay) {
  // A second destroy of the same object, or of a child whose parent is already going, does
  // nothing.
  if (!o || o->destroying_ || o->prototype_) return;
  if (delay > 0) {
    // A record keyed to no component; it fires unless the target went first.
    Delayed d;
    d.remaining = double(delay);
    d.doomed = o;
    delayed_.push_back(std::move(d));
    return;
  }
  // The whole subtree is marked now, so it drops out of look-ups and ticks within this frame, but
  // only its top is queued. Pointers to it stay readable until endOfFrame.
  std::vector<GameObject*> tree;
  collectTree(*o, tree);
  for (GameObject* t : tree) t->destroying_ = true;
  ++treeRevision_;
  pendingDestroy_.push_back(o);
}

void Engine::destroy(Component* c) {
  if (!c || c->destroying_) return;
  c->destroying_ = true;
  ++treeRevision_;
  pendingComponentDestroy_.push_back(c);
}

void Engine::dontDestroyOnLoad(GameObject* o) {
  if (!o) return;
  // Only the root carries the mark, because clearScene tests roots alone.
  o->transform().root()->gameObject().survivesLoad_ = true;
}

// Appends parents before their children, siblings in order.
void Engine::collectTree(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (Transform* c : o.transform_.children_) collectTree(c->gameObject(), out);
}

// ---- look-ups ----

void Engine::visit(const std::function<bool(GameObject&)>& f) const {
  // Explicit stack so deep trees do not recurse.
  if (visitStacks_.size() <= visitDepth_) visitStacks_.emplace_back().reserve(visitStacks_.front().capacity());
  // Each nesting level has its own stack, because `f` may itself start a walk, which would
  // overwrite a shared one.
  std::vector<GameObject*>& stack = visitStacks_[visitDepth_];
  // Gives the level back on every way out, including the early return and an exception from `f`.
  struct Depth {
    size_t& d;
    explicit Depth(size_t& v) : d(v) { ++d; }
    ~Depth() { --d; }
  } depth(visitDepth_);
  stack.clear();
  // Pushed in reverse so that they pop in order: with roots A and B, A comes off first, and its
  // children go on top of B and are visited before it.
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // Its children are not pushed either, so a dying tree is skipped whole.
    if (o->destroying_) continue;
    if (!f(*o)) return;
    auto& ch = o->transform_.children_;
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
}

// Game code looks objects up every frame, mostly ones that exist once or not at all. A flat pass
// over the objects answers those; only two or more matches need the walk in hierarchy order.
template <class Match>
GameObject* Engine::firstMatches(Match match, int& matches) const {
  GameObject* first = nullptr;
  matches = 0;
  for (const auto& up : objects_) {
    GameObject& o = *up;
    // The cheap tests come first; the climb to the root is left for objects that match.
    if (o.destroying_ || !o.activeInHierarchy_ || !match(o)) continue;
    // Only objects under a scene root count (not the children of a template copy held aside).
    const GameObject& root = o.transform_.root()->gameObject();
    if (root.prototype_ || root.destroying_) continue;
    // objects_ is not in hierarchy order, so the first hit need not be the right one of several.
    // Null with matches at 2 tells the caller to walk instead.
    if (++matches > 1) return nullptr;
    first = &o;
  }
  return first;
}

GameObject* Engine::find(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    std::string_view first = nameOrPath.substr(0, slash);
    // "UI/Menu/Title" takes roots named "UI" and searches "Menu/Title" below each, going on to the
    // next root of that name when the target is missing or inactive.
    for (GameObject* r : roots_)
      if (!r->destroying_ && r->name == first)
        if (Transform* t = r->transform().find(nameOrPath.substr(slash + 1)))
          if (t->gameObject().activeInHierarchy()) return &t->gameObject();
    return nullptr;
  }
  int matches = 0;
  GameObject* only = firstMatches([&](const GameObject& o) { return o.name == nameOrPath; }, matches);
  // With no match or just one, order does not matter and the answer is final.
  if (matches <= 1) return only;
  GameObject* found = nullptr;
  visit([&](GameObject& o) {
    if (o.activeInHierarchy_ && o.name == nameOrPath) found = &o;
    return found == nullptr;
  });
  return found;
}

GameObject* Engine::findWithTag(std::string_view tag) const {
  int matches = 0;
  GameObject* only = firstMatches([&](const GameObject& o) { return o.tag == tag; }, matches);
  if (matches <= 1) return only;
  GameObject* found = nullptr;
  visit([&](GameObject& o) {
    if (o.activeInHierarchy_ && o.tag == tag) found = &o;
    return found == nullptr;
  });
  return found;
}

void Engine::findGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  // Appends without clearing `out`, so a caller can reuse a list or gather several tags.
  visit([&](GameObject& o) {
    if (o.activeInHierarchy_ && o.tag == tag) out.push_back(&o);
    return true;
  });
}

std::vector<GameObject*> Engine::findGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  findGameObjectsWithTag(tag, out);
  return out;
}

// ---- scenes ----

void Engine::loadScene(const std::string& name) { pendingScene_ = name; }

void Engine::clearScene(const std::vector<GameObject*>& keep) {
  // `keep` holds the roots of the scene just built, which are already in roots_ beside the old
  // ones.
  std::vector<GameObject*> going;
  for (GameObject* r : roots_)
    if (!r->survivesLoad_ && std::find(keep.begin(), keep.end(), r) == keep.end()) going.push_back(r);
  for (GameObject* r : going) destroy(r);
  for (int guard = 0; guard < 8 && !pendingDestroy_.empty(); ++guard) endOfFrame();
}

void Engine::loadSceneNow(const std::string& name) {
  // The new scene is built (not yet awake) before the old one goes: a scene that cannot be
  // built throws here and leaves the running one as it was.
  std::vector<GameObject*> built = content_->buildScene(*this, name);
  // Destroys the old scene through to its last callback, so its objects are gone before the new
  // ones wake.
  clearScene(built);
  sceneName_ = name;
  report::append(*this, "scenes", nlohmann::json{{"name", name}, {"time", time_.unscaledTime}});
  // An earlier object's awake may destroy a later one. That one is only marked at this point, so
  // the pointer can still be read.
  for (GameObject* o : built)
    if (!o->destroying_) awakeTree(*o);
}

// ---- the frame ----

void Engine::post(std::function<void()> f) { posted_.push_back(std::move(f)); }

void Engine::setApplicationPaused(bool paused) {
  if (InputObserver* o = input_.observer()) o->paused(paused);
  // Components that are attached during the callbacks are not told.
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->awoken_ && !c->destroying_ && !c->owner_->destroying_) c->onApplicationPause(paused);
  }
}

void Engine::applicationQuit() {
  // The destructor calls this too; the flag keeps a second delivery from happening after an
  // explicit quit.
  if (quitDelivered_) return;
  quitDelivered_ = true;
  size_t n = components_.size();
  for (size_t i = 0; i < n && i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c->awoken_ && !c->destroying_ && !c->owner_->destroying_) c->onApplicationQuit();
  }
}

// Calls one phase on started, enabled components. A base-class version sets its idle bit when
// called, and the next pass drops that component from this phase's list for good. An override must
// therefore not call the base version, or its component stops ticking.
void Engine::runLifecycle(int phase, void (Component::*fn)()) {
  std::vector<Component*>& list = ticking_[phase];
  const unsigned bit = 1u << phase;
  // Components attached during the pass wait for the next one.
  size_t n = list.size();
  bool idle = false;
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c->idlePhases_ & bit) {
      idle = true;
      continue;
    }
    if (c->started_ && c->enabledCalled_ && !c->destroying_ && !c->owner_->destroying_) (c->*fn)();
  }
  // Erased only after the loop, so the indexes stay right while callbacks run.
  if (idle) list.erase(std::remove_if(list.begin(), list.end(), [bit](Component* c) { return (c->idlePhases_ & bit) != 0; }), list.end());
}

void Engine::frame(float realDt) {
  if (realDt < 0) realDt = 0;
  if (InputObserver* o = input_.observer()) o->frameStarts(realDt);
  time_.unscaledDeltaTime = realDt;
  // The cap comes before the scale and limits how many fixed steps a long stall can cause. With a
  // cap of 0.1 and a scale of 2, a stall of 0.5 s gives 0.2. The unscaled times keep the full 0.5.
  time_.deltaTime = std::min(realDt, time_.maximumDeltaTime) * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += realDt;
  // Moves a tenth of the way towards the latest frame time.
  time_.smoothDeltaTime += (realDt - time_.smoothDeltaTime) * 0.1f;
  ++time_.frameCount;

  // 1. Outside answers arrive between frames.
  postedRunning_.swap(posted_);
  // The lists were swapped, so what a posted function posts lands in the other one and runs next
  // frame.
  for (auto& f : postedRunning_) f();
  postedRunning_.clear();

  // 2. First frame of new components (including those created by other starts).
  // The two lists trade places and keep their room, so a pooled object switched back on adds
  // to a list that has space.
  for (int pass = 0; pass < 8 && !pendingStart_.empty(); ++pass) {
    // Components enabled by a start go into the emptied list and are started in the next pass;
    // after eight passes the rest wait for the next frame.
    startBatch_.swap(pendingStart_);
    for (Component* c : startBatch_)
      if (!c->started_ && c->enabledCalled_ && !c->destroying_ && !c->owner_->destroying_) {
        c->started_ = true;
        c->start();
      }
    startBatch_.clear();
  }

  // 3. Physics.
  fixedSteps();
  // 4.-6.
  runLifecycle(1, &Component::update);
  runDelayed();
  runRoutines();
  runLifecycle(2, &Component::lateUpdate);
  // 7.
  audio_->update(*this);
  renderer_->render(*this);
  // 8.
  endOfFrame();
  if (!pendingScene_.empty()) {
    // Taken out and cleared before loading, so that a loadScene call from the new scene's awake
    // stays pending for the next frame.
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    try {
      loadSceneNow(name);
    } catch (const ContentError& e) {
      ++sceneLoadFailures_;
      log::error("cannot load the scene " + name + ": " + e.what() + "; staying in " +
                 (sceneName_.empty() ? std::string("the current one") : sceneName_));
    }
  }
}

void Engine::fixedSteps() {
  // Time left over carries to the next frame: with a step of 0.02, an accumulated 0.05 runs two
  // steps and leaves about 0.01. At a time scale of 0 nothing accumulates.
  fixedAccumulator_ += time_.deltaTime;
  float saved = time_.deltaTime;
  while (fixedAccumulator_ >= time_.fixedDeltaTime) {
    time_.inFixedStep = true;
    // Code that reads deltaTime in fixedUpdate gets the step's length; the frame's own value is
    // put back after the loop.
    time_.deltaTime = time_.fixedDeltaTime;
    runLifecycle(0, &Component::fixedUpdate);
    physics_->step(*this, time_.fixedDeltaTime);
    time_.fixedTime += time_.fixedDeltaTime;
    fixedAccumulator_ -= time_.fixedDeltaTime;
  }
  time_.inFixedStep = false;
  time_.deltaTime = saved;
}

std::string_view Engine::internName(std::string_view name) {
  // Nodes never move, so the views stay good.
  static std::unordered_set<std::string, StringViewHash, std::equal_to<>> names;
  // An empty name stays an empty view, which runDelayed relies on to recognise entries of the
  // engine's own.
  if (name.empty()) return {};
  auto it = names.find(name);
  if (it == names.end()) it = names.emplace(name).first;
  return *it;
}

void Engine::runDelayed() {
  // Calls scheduled during this pass wait for the next one, so a call that schedules itself with
  // no delay cannot loop within a frame.
  size_t n = delayed_.size();
  bool anyDead = false;
  for (size_t i = 0; i < n; ++i) {
    Delayed& d = delayed_[i];
    GameObject* doomed = d.doomed.get();
    // Delayed destroys have no owner; without this test they would be retired as calls whose
    // component had gone.
    bool ownerless = d.name.empty() && (d.fn || doomed);  // engine-owned
    Component* c = d.owner.get();
    // Blanks the entry but leaves it in place, so indexes hold; the sweep at the end erases
    // entries that are blank throughout.
    auto retire = [&] {
      d.owner.reset();
      d.fn = nullptr;
      d.name = {};
      d.doomed.reset();
      anyDead = true;
    };
    if (!ownerless && (!c || c->destroying_ || c->owner_->destroying_)) {
      retire();
      continue;
    }
    d.remaining -= time_.deltaTime;
    if (d.remaining > 0) continue;
    std::string_view name = d.name;
    if (doomed) {
      // `doomed` was copied out beforehand, as retiring clears the handle.
      retire();
      destroy(doomed);
      continue;
    }
    // The call may schedule more (the list may move): it runs from a copy, or the moved original
    // when it is done with.
    std::function<void()> fn;
    if (d.repeat > 0) {
      fn = d.fn;
      // Added, not assigned, so lateness does not build up: 0.1 left in a frame of 0.25 gives
      // -0.15, and a repeat of 1 makes it 0.85. An entry fires at most once per frame, however
      // short its interval.
      d.remaining += d.repeat;
    } else {
      fn = std::move(d.fn);
      retire();
    }
    // `d` must not be used from here on.
    if (fn) fn();
    else if (c) c->receive(name, {});
  }
  if (anyDead)
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                  [](const Delayed& d) { return !d.owner && !d.fn && d.name.empty() && !d.doomed; }),
                   delayed_.end());
}

int Engine::addRoutine(Component& owner, Routine r) {
  if (!r) return 0;
  int id = nextRoutineId_++;
  routines_.push_back({Handle<Component>(&owner), id, std::move(r)});
  size_t idx = routines_.size() - 1;
  // Reached by index again after resuming, since the routine may start others and the list may
  // move. The index holds because only runRoutines erases.
  routines_[idx].routine.resume();
  if (routines_[idx].routine.error()) {
    try {
      std::rethrow_exception(routines_[idx].routine.error());
    } catch (const std::exception& e) {
      log::error(std::string("routine failed: ") + e.what());
    }
  }
  return id;
}

void Engine::stopRoutines(Component& owner, int id) {
  // Clearing the owner is enough: runRoutines skips such entries and erases them after its loop,
  // so a routine may stop others while it runs.
  for (auto& r : routines_)
    if (r.owner.get() == &owner && (id == 0 || r.id == id)) r.owner.reset();
}

void Engine::runRoutines() {
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = routines_[i].owner.get();
    // An inactive object ends its routines for good; they do not go on when it is switched back
    // on. Disabling just the component does not stop them.
    if (!c || c->destroying_ || c->owner_->destroying_ || !c->owner_->activeInHierarchy_ ||
        routines_[i].routine.done()) {
      routines_[i].owner.reset();
      continue;
    }
    RoutineWait& w = routines_[i].routine.wait();
    bool go = false;
    switch (w.kind) {
      case RoutineWait::Kind::Frame: go = true; break;
      case RoutineWait::Kind::Scaled: w.remaining -= time_.deltaTime; go = w.remaining <= 0; break;
      case RoutineWait::Kind::Real: w.remaining -= time_.unscaledDeltaTime; go = w.remaining <= 0; break;
      // A missing condition counts as met.
      case RoutineWait::Kind::Until: go = !w.until || w.until(); break;
    }
    if (!go) continue;
    routines_[i].routine.resume();
    // A routine that throws is logged and ended, and the others go on.
    if (auto err = routines_[i].routine.error()) {
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& e) {
        log::error(std::string("routine failed: ") + e.what());
      }
      routines_[i].owner.reset();
    }
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const RunningRoutine& r) { return !r.owner || r.routine.done(); }),
                  routines_.end());
}

// Sends the callbacks for a whole tree and cuts it from the hierarchy; freeing is left to
// endOfFrame. Every onDisable in the tree comes before the first onDestroy.
void Engine::destroyNow(GameObject& root) {
  std::vector<GameObject*> tree;
  collectTree(root, tree);
  // Marks the tree as handled before any callback, so that a child queued on its own is skipped
  // later.
  for (GameObject* o : tree) o->gone_ = true;
  for (GameObject* o : tree)
    for (auto& c : o->components_)
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->onDisable();
      }
  for (GameObject* o : tree)
    for (auto& c : o->components_)
      if (c->awoken_) c->onDestroy();
  // Detach from the hierarchy.
  if (Transform* p = root.transform_.parent_) {
    auto& s = p->children_;
    s.erase(std::remove(s.begin(), s.end(), &root.transform_), s.end());
    root.transform_.parent_ = nullptr;
    root.transform_.invalidate();
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &root), roots_.end());
  }
  // Marked last, so that endOfFrame finds these components when it clears the engine's lists.
  for (GameObject* o : tree)
    for (auto& c : o->components_) c->destroying_ = true;
}

void Engine::endOfFrame() {
  bool changed = false;
  while (!pendingComponentDestroy_.empty()) {
    std::vector<Component*> batch;
    // Swapped out because onDisable and onDestroy may queue more; the outer loop runs until none
    // are left.
    batch.swap(pendingComponentDestroy_);
    for (Component* c : batch) {
      if (c->owner_->destroying_) continue;  // goes with its object
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->onDisable();
      }
      if (c->awoken_) c->onDestroy();
      changed = true;
    }
  }
  while (!pendingDestroy_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(pendingDestroy_);
    for (GameObject* o : batch) {
      // A child may be queued after its parent went: skip anything not in the scene any more.
      if (o->gone_) continue;
      destroyNow(*o);
      changed = true;
    }
  }
  // On frames where nothing was destroyed, the sweeps over every list are skipped.
  if (!changed) return;
  ++objectChurn_;
  ++treeRevision_;
  // Drop component pointers first, then free the objects and components.
  auto dying = [](Component* c) { return c->destroying_; };
  components_.erase(std::remove_if(components_.begin(), components_.end(), dying), components_.end());
  for (auto& list : ticking_) list.erase(std::remove_if(list.begin(), list.end(), dying), list.end());
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(), dying), pendingStart_.end());
  // Frees single components destroyed on objects that live on; the components of dying objects go
  // with them below.
  for (auto& o : objects_)
    if (!o->destroying_)
      o->components_.erase(std::remove_if(o->components_.begin(), o->components_.end(),
                                          [](auto& c) { return c->destroying_; }),
                           o->components_.end());
  // Objects: children before parents does not matter, the hierarchy is already cut.
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroying_; }),
                 objects_.end());
}

}  // namespace sk
