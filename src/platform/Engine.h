// The engine: owns the objects of the running scene, time, input, preferences, the random
// source and the back ends, and runs one frame in a fixed order:
//
//   1. queued calls from outside (plugin messages, purchase answers, web answers)
//   2. start() for components taking part for the first time
//   3. physics steps fed from scaled time: fixedUpdate, step, contacts and triggers
//   4. update()
//   5. delayed calls (scaled time), then routines
//   6. lateUpdate()
//   7. audio and render back ends
//   8. end of frame: destroyed objects go (onDisable, onDestroy), a requested scene loads
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Backends.h"
#include "platform/Component.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/QuitSignal.h"
#include "platform/Object.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Template.h"
#include "platform/Time.h"

namespace sk {

class Content;

class Engine {
 public:
  explicit Engine(std::string contentDir = files::shippedContentDir());
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this thread (the most recently created one still alive).
  static Engine* current();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  const Input& input() const { return input_; }
  Prefs& prefs() { return prefs_; }
  const Prefs& prefs() const { return prefs_; }
  Random& random() { return random_; }
  Content& content() { return *content_; }
  std::string dataDir() const { return dataDir_; }
  void setDataDir(const std::string& dir) { dataDir_ = dir; }

  // State and helpers that belong to this engine rather than to the process (figures a report
  // reads, registries of live components, the web client): one T per engine, made on first use
  // (with the engine as its constructor's argument when it takes one), gone after the engine's
  // objects, so two engines in one process never share it.
  template <class T>
  T& local() {
    static const size_t slot = nextLocalSlot();
    if (slot >= locals_.size()) locals_.resize(slot + 1);
    auto& p = locals_[slot];
    if (!p) p = std::make_unique<LocalHolder<T>>(*this);
    return static_cast<LocalHolder<T>&>(*p).value;
  }
  template <class T>
  const T& local() const {
    return const_cast<Engine*>(this)->local<T>();
  }

  PhysicsBackend& physics() { return *physics_; }
  RenderBackend& renderer() { return *renderer_; }
  AudioBackend& audio() { return *audio_; }
  void setPhysics(std::unique_ptr<PhysicsBackend> p) { physics_ = std::move(p); }
  void setRenderer(std::unique_ptr<RenderBackend> r) { renderer_ = std::move(r); }
  void setAudio(std::unique_ptr<AudioBackend> a) { audio_ = std::move(a); }

  // Objects.
  GameObject* createObject(const std::string& name, Transform* parent = nullptr);
  // Copies a template at a position and rotation (world), optionally under a parent.
  // Returns null, with a log line, when the template is missing or broken.
  GameObject* instantiate(const TemplateRef& t, Vec3 position = {}, Quat rotation = {}, Transform* parent = nullptr);
  GameObject* instantiate(const TemplateRef& t, Transform* parent);
  // A dormant copy of a template for reading designer values; never updated, never found.
  GameObject* prototype(const std::string& templateName);
  void destroy(GameObject* o, float delay = 0);
  void destroy(Component* c);
  void dontDestroyOnLoad(GameObject* o);

  // Look-ups skip objects being destroyed. find() takes a name or a path "A/B" and sees only
  // active objects; the tag look-ups go in hierarchy order.
  GameObject* find(std::string_view nameOrPath) const;
  GameObject* findWithTag(std::string_view tag) const;
  void findGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* findObjectOfType() const {
    T* found = nullptr;
    visit([&](GameObject& o) {
      if (!found && o.activeInHierarchy()) found = o.getComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  const std::vector<GameObject*>& roots() const { return roots_; }
  // Grows whenever an object or a component is created or objects or components are destroyed
  // (benchmarks tell apart the frames that build or clear part of the world).
  uint64_t objectChurn() const { return objectChurn_; }
  // Grows whenever objects or components are made, marked for destruction or freed, or an object
  // changes parent: what a search of a subtree for components found stays good while it holds.
  uint64_t treeRevision() const { return treeRevision_; }
  // Depth-first over the live hierarchy; stop by returning false.
  void visit(const std::function<bool(GameObject&)>& f) const;

  // Scenes: the load happens at the end of the frame; objects marked to survive stay. A scene
  // that cannot be loaded is named in the log with the reason, and the running one stays.
  // Each load is recorded under the report key "scenes" with the real time it started.
  void loadScene(const std::string& name);
  // Loads now; used by hosts and tests before the first frame. Throws ContentError, leaving
  // the running scene as it was.
  void loadSceneNow(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  // The scene asked for and still to load at the end of this frame ("" when none).
  const std::string& pendingScene() const { return pendingScene_; }
  // Loads asked for that failed.
  int sceneLoadFailures() const { return sceneLoadFailures_; }

  // One frame of `realDt` seconds.
  void frame(float realDt);
  // Runs f between frames on the main thread (how outside answers arrive).
  void post(std::function<void()> f);
  void setApplicationPaused(bool paused);
  // Tells every component the application is closing; once (the engine's end does it otherwise).
  void applicationQuit();
  void quit() { quit_ = true; }
  bool quitRequested() const { return quit_ || quitSignalled(); }

  // Called by the loader and components; not for game code.
  void registerObject(std::unique_ptr<GameObject> o, Transform* parent);
  void awakeTree(GameObject& root);
  // Removes a tree that was never woken (a failed load) at once, without lifecycle calls.
  void discard(GameObject* root);
  void onComponentAttached(Component* c);
  void activeChanged(GameObject& o, bool nowActive);
  void componentEnabledChanged(Component& c);
  void reparented(GameObject& o, Transform* oldParent);

  struct Delayed {
    Handle<Component> owner;
    std::string_view name;  // interned: scheduling a call by name allocates only the first time
    double remaining = 0;
    float repeat = -1;
    std::function<void()> fn;
    Handle<GameObject> doomed;  // a delayed destroy: keyed to no component, held without a closure
  };
  std::vector<Delayed>& delayedCalls() { return delayed_; }
  // A lasting copy of a call name (one per distinct name for the life of the process).
  static std::string_view internName(std::string_view name);
  struct RunningRoutine {
    Handle<Component> owner;
    int id = 0;
    Routine routine;
  };
  int addRoutine(Component& owner, Routine r);
  void stopRoutines(Component& owner, int id /* 0 = all */);

 private:
  struct LocalBase {
    virtual ~LocalBase() = default;
  };
  template <class T>
  struct LocalHolder : LocalBase {
    explicit LocalHolder(Engine& e) : value(make(e)) {}
    static T make(Engine& e) {
      if constexpr (std::is_constructible_v<T, Engine&>) return T(e);
      else return T{};
    }
    T value;
  };
  static size_t nextLocalSlot();

  // Ticks one phase (0 fixed, 1 frame, 2 after-frame) in creation order; components whose type
  // does not override it drop out of that phase's list.
  void runLifecycle(int phase, void (Component::*fn)());
  template <class Match>
  GameObject* firstMatches(Match match, int& matches) const;
  void fixedSteps();
  void runDelayed();
  void runRoutines();
  void endOfFrame();
  void destroyNow(GameObject& o);
  void collectTree(GameObject& o, std::vector<GameObject*>& out);
  void enableTree(GameObject& o, bool enable);
  void clearScene(const std::vector<GameObject*>& keep);

  // First, so it outlives the objects: components reach their engine's state while they go.
  std::vector<std::unique_ptr<LocalBase>> locals_;
  std::unique_ptr<Content> content_;
  Time time_;
  Input input_;
  Prefs prefs_;
  Random random_;
  std::string dataDir_;
  std::unique_ptr<PhysicsBackend> physics_;
  std::unique_ptr<RenderBackend> renderer_;
  std::unique_ptr<AudioBackend> audio_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  uint64_t objectChurn_ = 0;
  uint64_t treeRevision_ = 0;
  std::vector<std::unique_ptr<GameObject>> prototypes_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;  // every live component, creation order
  std::vector<Component*> ticking_[3];
  // Scratch stacks for visit, one per nesting level (a visitor may look things up), so the
  // look-ups game code runs every frame allocate nothing.
  mutable std::deque<std::vector<GameObject*>> visitStacks_;
  mutable size_t visitDepth_ = 0;   // per phase: those that may still have work, creation order
  std::vector<Component*> pendingStart_;
  std::vector<Component*> startBatch_;  // the start pass running now
  std::vector<GameObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  std::vector<Delayed> delayed_;
  std::vector<RunningRoutine> routines_;
  std::vector<std::function<void()>> posted_;
  std::vector<std::function<void()>> postedRunning_;
  std::string sceneName_;
  std::string pendingScene_;
  double fixedAccumulator_ = 0;
  int nextRoutineId_ = 1;
  int sceneLoadFailures_ = 0;
  bool quit_ = false;
  bool quitDelivered_ = false;
  bool componentsDirty_ = false;
  Engine* previous_ = nullptr;
};

}  // namespace sk
