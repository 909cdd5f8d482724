// The World owns every scene object and runs the frame. One World is current
// at a time (the game's, or a test's); game code reaches it through World::
// current() or the short helpers below.
//
// Frame order (Step):
//   scene load requests -> before-first-frame hooks (Start) -> physics steps
//   (FixedUpdate, then trigger events) -> input sampling and taps -> Update
//   -> due timed calls and routines -> animators advance and fire events ->
//   deferred destroys.  Rendering is the backend's, after Step.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/input.h"
#include "platform/object.h"
#include "platform/reflect.h"
#include "platform/screen.h"

namespace eng {

class PhysicsWorld;
class Assets;
class AudioSink;
class Store;
class Camera;
class Animator;
class Button;
struct RoutineRecord;

struct TimeState {
  float deltaTime = 0;          // scaled, capped at 1/3 s
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  double time = 0;              // game clock: sum of scaled frame times
  static constexpr float fixedDeltaTime = 0.02f;
  long frameCount = 0;
};

// A scene loaded in the background, held until released.
struct SceneLoad {
  int index = -1;
  bool allowSceneActivation = false;
  bool isDone = false;
  float progress = 0;
};

class World {
 public:
  World(Assets& assets, AudioSink& audio, Store& store);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& current();
  static bool hasCurrent();

  // ---- objects
  GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
  // Copies a template into the scene. A missing template returns null (use
  // TemplateExists where the game must check); bad data throws LoadError.
  GameObject* Instantiate(std::string_view templatePath, Vec3 position);
  GameObject* Instantiate(const TemplateRef& t, Vec3 position) { return Instantiate(t.path, position); }
  // The same, keeping the position and rotation the template gives its root.
  GameObject* InstantiateInPlace(std::string_view templatePath);
  bool TemplateExists(std::string_view templatePath);
  // Reads a template without bringing it into the scene: a detached copy
  // (no hooks run) is handed to `read` and freed. False if it does not exist.
  bool ReadTemplate(std::string_view templatePath, const std::function<void(const GameObject&)>& read);
  // At the end of the frame (children go too), or after `delay` game seconds.
  // Safe to call twice.
  void Destroy(GameObject* obj, float delay = 0);
  void DontDestroyOnLoad(GameObject* obj);

  // ---- lookups (active objects only)
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType() const {
    T* found = nullptr;
    ForEachActive([&](GameObject* o) {
      if (!found) found = o->GetComponent<T>();
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    ForEachActive([&](GameObject* o) {
      for (auto* c : o->GetComponents<T>()) out.push_back(c);
    });
    return out;
  }
  // Depth-first over active objects in scene order.
  void ForEachActive(const std::function<void(GameObject*)>& fn) const;
  // Depth-first over every object, active or not.
  void ForEachObject(const std::function<void(GameObject*)>& fn) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  bool IsAlive(ObjectKey key) const;
  // The object of a live key, else null.
  GameObject* ObjectAt(ObjectKey key) const { return IsAlive(key) ? slots_[key.index].obj.get() : nullptr; }
  // A hash of the scene's state (objects, their names, flags and
  // positions, the clock) for determinism checks.
  uint64_t StateHash() const;

  // ---- scenes (build index 0 "Menu", 1 "Map", 2 "Battle")
  // A scene whose data does not load is refused: the current scene stays
  // and the error waits in TakeSceneError().
  void LoadScene(int buildIndex);  // at the end of this frame's hooks
  void LoadScene(std::string_view name);
  SceneLoad* LoadSceneAsync(int buildIndex);
  // Loads at once, outside the frame; for set-up and tests. Throws
  // LoadError, leaving the current scene as it was.
  void LoadSceneNow(int buildIndex);
  // The error of the last refused scene load ("" if none), once.
  std::string TakeSceneError();
  int activeScene() const { return activeScene_; }
  // The scene the next Step loads first thing, or -1.
  int SceneLoadDue() const;
  std::string sceneName(int buildIndex) const;

  // ---- frame
  void Step(float realDt);
  // Game frames run per drawn frame (fast-forward); back to 1 on every
  // scene load.
  void SetStepsPerFrame(int n) { stepsPerFrame_ = n < 1 ? 1 : n; }
  int stepsPerFrame() const { return stepsPerFrame_; }
  TimeState& time() { return time_; }
  // Game time not yet spent on physics steps (less than one step); part of
  // the state a repeated run must start from.
  double physicsBacklog() const { return physicsAccumulator_; }
  void setPhysicsBacklog(double seconds) { physicsAccumulator_ = seconds; }

  // ---- services
  PhysicsWorld& physics() { return *physics_; }
  Assets& assets() { return assets_; }
  AudioSink& audio() { return *audio_; }
  // Where sounds go from now on (silence while a run is repeated unheard).
  void SetAudio(AudioSink& sink) { audio_ = &sink; }
  Store& store() { return store_; }
  Camera* mainCamera() const;
  // Pointer for this frame; the backend or a script sets it before Step.
  void SetPointer(const PointerState& p) { pointer_ = p; }
  // Back key and focus changes for this frame, likewise.
  void SetAppEvents(const AppEvents& e) { app_ = e; }
  // The button a press would hit at a view point, if any.
  Button* ButtonAt(Vec2 view) const;
  // The screen the backend shows the world on; the main camera's aspect
  // follows it.
  void SetDisplay(const Display& d);
  const Display& display() const { return display_; }
  ScreenFrame screen() const;
  // Whether this frame's press landed on a button or on an object that
  // takes taps (so it is not also the start of a view drag).
  bool pressTaken() const { return pressTaken_; }
  // An object that follows the pointer (a power's marker being placed)
  // holds it: while that object lives, every press counts as taken.
  void HoldPointer(GameObject* holder) { pointerHolder_ = holder; }
  void ReleasePointer(const GameObject* holder) {
    if (pointerHolder_.get() == holder) pointerHolder_ = nullptr;
  }
  bool pointerHeld() const { return static_cast<bool>(pointerHolder_); }

  // ---- timed calls and routines (used by Behaviour)
  void ScheduleCall(Behaviour* b, const MethodInfo* m, float delay, float interval, bool repeating);
  void CancelCalls(Behaviour* b, std::string_view method);  // "" = all
  bool HasCall(const Behaviour* b, std::string_view method) const;
  void StartRoutine(Behaviour* b, Routine r);
  void StopRoutines(Behaviour* b);
  void ScheduleResume(RoutineRecord* r, float delay);

  // ---- engine internals used by objects and components
  void OnActivated(GameObject* obj);    // became active in hierarchy
  void OnDeactivated(GameObject* obj);  // became inactive in hierarchy
  void OnBehaviourEnabled(Behaviour* b, bool on);
  void OnCameraLive(Camera* c, bool live);
  // World-space menus (ThumbSized) on active objects: the menus keep the
  // count, so code that waits for one to open or close need not walk the scene.
  void OnMenuShown(bool shown) { menusShown_ += shown ? 1 : -1; }
  size_t menusShown() const { return menusShown_; }
  void AdoptTree(GameObject* root);  // a freshly built tree enters the scene
  void AdoptComponent(Component* c);  // added to an object already in the scene
  GameObject* NewDetachedObject(const std::string& name);
  void DiscardDetached(GameObject* root);
  void MoveRoot(GameObject* obj, GameObject* newParent);

 private:
  struct Slot {
    std::unique_ptr<GameObject> obj;
    uint32_t gen = 1;
  };
  struct Call {
    double due;
    uint64_t seq;
    Behaviour* target;
    ObjectKey key;
    const MethodInfo* method;  // null for a routine resume
    float interval;
    bool repeating;
    uint64_t routine;  // routine id, 0 for a method call
    uint64_t id;
    bool cancelled = false;
  };

  void RunStarts();
  void RunPhysics();
  void RunInput();
  void RunUpdates();
  void RunCalls();
  void RunAnimators();
  void FlushDestroys();
  void ProcessSceneLoads();
  void DoLoadScene(int index);
  void FitCameraToDisplay();
  GameObject* BuildForScene(std::string_view templatePath);
  void DestroyNow(GameObject* obj);
  void FreeTree(GameObject* obj);
  void AwakeTree(GameObject* obj);
  void CollectBehaviours(GameObject* obj);
  void SetLive(GameObject* obj, bool live);
  void ResumeRoutine(uint64_t id);

  Assets& assets_;
  AudioSink* audio_;
  Store& store_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<GameObject*> roots_;
  std::vector<Behaviour*> behaviours_;  // creation order; null = removed
  std::vector<Animator*> animators_;
  std::vector<Camera*> cameras_;  // live ones, in no order
  size_t menusShown_ = 0;
  struct Queued {
    Behaviour* b;
    ObjectKey key;
  };
  std::vector<Queued> startQueue_;
  std::vector<GameObject*> destroyQueue_;
  std::multimap<std::pair<double, uint64_t>, Call> calls_;
  std::map<uint64_t, std::unique_ptr<RoutineRecord>> routines_;
  uint64_t nextRoutine_ = 1;
  std::vector<Call> runningCalls_;
  std::multimap<double, ObjectKey> delayedDestroys_;
  uint64_t seq_ = 0;
  TimeState time_;
  double physicsAccumulator_ = 0;
  PointerState pointer_;
  AppEvents app_;
  bool pressTaken_ = false;
  int stepsPerFrame_ = 1;
  Ref<GameObject> pointerHolder_;
  Display display_;
  int activeScene_ = -1;
  int pendingScene_ = -1;
  std::string sceneError_;
  std::vector<std::unique_ptr<SceneLoad>> asyncLoads_;
  World* previous_ = nullptr;
  uint32_t serial_ = 0;
  std::vector<uint32_t> gens_;  // slots_[i].gen while it holds an object, else 0
  void PublishSlots() const;
};

// Short forms for game code.
inline World& TheWorld() { return World::current(); }
inline float DeltaTime() { return World::current().time().deltaTime; }
inline void Destroy(GameObject* o, float delay = 0) { World::current().Destroy(o, delay); }

}  // namespace eng
