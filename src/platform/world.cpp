/*
 * Keeps scene objects in generation-counted slots and drives them through hooks, physics, input,
 * timed work and destruction, one Step per frame. Objects are built detached and then adopted:
 * their components are listed, engine components go live, and Awake and OnEnable run before Start
 * is queued. Hooks may create, disable or destroy objects, so removed list entries become null
 * until FlushDestroys compacts them, and deferred work carries an ObjectKey that is checked before
 * its pointers are used. Timed method calls and coroutine waits share one queue, ordered by due
 * time and then sequence number. The current world publishes its generation table through
 * PublishSlots, which must run again whenever that table may have moved.
 */
#include "platform/world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/assets.h"
#include "platform/log.h"
#include "platform/audio.h"
#include "platform/drawing.h"
#include "platform/physics.h"
#include "platform/store.h"

namespace eng {

// Bookkeeping for one started coroutine. The promise holds a raw pointer to this record, so
// routines_ owns it through a unique_ptr and its address stays fixed. `dead` asks for a stop,
// while `running` means the coroutine frame is executing and must not be destroyed yet.
struct RoutineRecord {
  uint64_t id;
  Routine::Handle handle;
  Behaviour* owner;
  ObjectKey ownerKey;
  bool dead = false;
  bool running = false;
};

namespace {
World* g_current = nullptr;
// Raised before use, so the first world gets 1. A key from one world fails IsAlive in another even
// when index and generation match.
uint32_t g_worldSerial = 0;
// Bounds the physics work of one frame: a capped frame adds about 0.333 s, which is 16 or 17 fixed
// steps of 0.02 s depending on the backlog.
constexpr float kMaxFrameTime = 1.f / 3.f;
}  // namespace

LiveSlots g_liveSlots;
ObjectKey KeyOf(const GameObject* obj) { return obj->key(); }
ObjectKey KeyOf(const Component* comp) { return comp->gameObject() ? comp->gameObject()->key() : ObjectKey{}; }

// Suspending only queues a resume on the game clock; RunCalls wakes the routine later. The current
// world must therefore be the one that holds the routine's record.
void Wait::await_suspend(Routine::Handle h) const { World::current().ScheduleResume(h.promise().record, seconds); }

// ---------------------------------------------------------------- Component

void Component::setEnabled(bool on) {
  if (on == enabled_) return;
  GameObject* o = object_;
  // Taken before the flag changes, because isActiveAndEnabled reads enabled_.
  bool wasLive = o && o->inScene() && isActiveAndEnabled();
  enabled_ = on;
  // Outside the scene only the flag changes; AdoptTree acts on it when the object enters.
  if (!o || !o->inScene()) return;
  if (auto* b = asBehaviour()) {
    o->world().OnBehaviourEnabled(b, on);
    return;
  }
  bool nowLive = isActiveAndEnabled();
  if (wasLive != nowLive) OnLiveChanged(nowLive);
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

// The name is resolved when the call is scheduled, so an unknown method is logged here and nothing
// is queued.
void Behaviour::Invoke(std::string_view method, float delay) {
  const MethodInfo* m = type().findMethod(method);
  if (!m) {
    Log("Invoke: %s has no method '%.*s'", type().name.c_str(), int(method.size()), method.data());
    return;
  }
  gameObject()->world().ScheduleCall(this, m, delay, 0, false);
}

void Behaviour::InvokeRepeating(std::string_view method, float firstDelay, float interval) {
  const MethodInfo* m = type().findMethod(method);
  if (!m) {
    Log("InvokeRepeating: %s has no method '%.*s'", type().name.c_str(), int(method.size()),
                 method.data());
    return;
  }
  gameObject()->world().ScheduleCall(this, m, firstDelay, interval, true);
}

void Behaviour::CancelInvoke() { gameObject()->world().CancelCalls(this, ""); }
void Behaviour::CancelInvoke(std::string_view method) { gameObject()->world().CancelCalls(this, method); }
bool Behaviour::IsInvoking(std::string_view method) const { return gameObject()->world().HasCall(this, method); }
void Behaviour::StartCoroutine(Routine r) { gameObject()->world().StartRoutine(this, std::move(r)); }
void Behaviour::StopAllCoroutines() { gameObject()->world().StopRoutines(this); }

// ---------------------------------------------------------------- World

World::World(Assets& assets, AudioSink& audio, Store& store)
    : assets_(assets), audio_(&audio), store_(store) {
  // Worlds nest: the destructor hands the current role back to this one, so the previous world
  // must outlive the new one.
  previous_ = g_current;
  g_current = this;
  // Must be set before PublishSlots, which copies it next to the table.
  serial_ = ++g_worldSerial;
  PublishSlots();
  physics_ = std::make_unique<PhysicsWorld>();
}

// Publishes a raw pointer into gens_, which goes stale when the vector grows. A world that is not
// current publishes nothing, so creating objects in it leaves the current world's table in place.
void World::PublishSlots() const {
  if (g_current == this) g_liveSlots = {gens_.data(), static_cast<uint32_t>(gens_.size()), serial_};
}

World::~World() {
  // Free everything while this world is still current, so handles and
  // leave events see a consistent world.
  World* saved = g_current;
  g_current = this;
  PublishSlots();
  // Walks a copy because DestroyNow erases from roots_. Persistent objects go too.
  for (auto* r : std::vector<GameObject*>(roots_)) DestroyNow(r);
  for (auto& [id, rec] : routines_)
    if (rec->handle) rec->handle.destroy();
  routines_.clear();
  // Frees what no root reached, such as trees still detached. The published generation is zeroed
  // before the object's destructor runs.
  for (size_t i = 0; i < slots_.size(); ++i) {
    gens_[i] = 0;
    slots_[i].obj.reset();
  }
  physics_.reset();
  // If another world was current when this one was destroyed, that one stays current.
  g_current = saved == this ? previous_ : saved;
  if (g_current)
    g_current->PublishSlots();
  else
    g_liveSlots = {};
}

World& World::current() { return *g_current; }
bool World::hasCurrent() { return g_current != nullptr; }

// A key is live only while its slot still has the same generation. If slot 4 held generation 1 and
// was freed, the slot moves to 2, so the old key {4, 1} fails even after a new object takes the
// slot.
bool World::IsAlive(ObjectKey key) const {
  if (key.gen == 0 || key.world != serial_ || key.index >= slots_.size()) return false;
  const Slot& s = slots_[key.index];
  return s.gen == key.gen && s.obj != nullptr;
}

// Reuses the most recently freed slot, or grows slots_ and gens_ together so that their indexes
// match. Growth moves only the owning pointers, so GameObject addresses stay valid. The result is
// in no list and runs no hooks until a caller links and adopts it.
GameObject* World::NewDetachedObject(const std::string& name) {
  uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
    gens_.push_back(0);
  }
  Slot& s = slots_[index];
  s.obj.reset(new GameObject());
  gens_[index] = s.gen;
  // Needed even when a slot was appended elsewhere in the table, since push_back may have moved
  // the buffer that handles read.
  PublishSlots();
  GameObject* o = s.obj.get();
  o->world_ = this;
  o->key_ = {index, s.gen, serial_};
  o->name = name;
  return o;
}

// Enters the scene without AdoptTree, so no hook runs here; components added afterwards come in
// through AdoptComponent.
GameObject* World::CreateObject(const std::string& name, GameObject* parent) {
  GameObject* o = NewDetachedObject(name);
  o->inScene_ = true;
  o->parent_ = parent;
  if (parent)
    parent->children_.push_back(o);
  else
    roots_.push_back(o);
  return o;
}

// For trees that were never adopted: it runs neither OnDisable nor OnDestroy and does not touch
// roots_, behaviours_ or animators_. An adopted tree has to go through DestroyNow, or those lists
// would keep dangling pointers.
void World::DiscardDetached(GameObject* root) {
  for (auto* ch : std::vector<GameObject*>(root->children_)) DiscardDetached(ch);
  for (auto& c : root->components_) c->OnDetaching();
  uint32_t index = root->key_.index;
  Slot& s = slots_[index];
  s.gen++;
  if (s.gen == 0) s.gen = 1;
  gens_[index] = 0;
  s.obj.reset();
  freeSlots_.push_back(index);
}

// Relinks the sibling lists only. obj->parent_ must still name the old parent on entry, and it is
// not updated here. The object goes to the end of its new list.
void World::MoveRoot(GameObject* obj, GameObject* newParent) {
  if (obj->parent_) {
    auto& sib = obj->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), obj), sib.end());
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), obj), roots_.end());
  }
  if (newParent)
    newParent->children_.push_back(obj);
  else
    roots_.push_back(obj);
}

// Lists the whole subtree, inactive objects included, without running hooks. Parents come before
// children, which sets the order of Update. listIndex_ lets FreeTree clear an entry without a
// search.
void World::CollectBehaviours(GameObject* obj) {
  obj->inScene_ = true;
  for (auto& c : obj->components_) {
    if (auto* b = c->asBehaviour()) {
      b->listIndex_ = static_cast<int>(behaviours_.size());
      behaviours_.push_back(b);
    }
    if (auto* a = dynamic_cast<Animator*>(c.get())) animators_.push_back(a);
  }
  for (auto* ch : obj->children_) CollectBehaviours(ch);
}

// Engine components of the active part of a subtree go live or not.
void World::SetLive(GameObject* obj, bool live) {
  // The object's own active flag is not tested, so the caller must know that it is active; an
  // inactive child ends the descent.
  for (auto& c : obj->components_)
    if (!c->asBehaviour() && c->enabled()) c->OnLiveChanged(live);
  for (auto* ch : std::vector<GameObject*>(obj->children_))
    if (ch->active_) SetLive(ch, live);
}

void World::AwakeTree(GameObject* obj) {
  // Awake runs once per behaviour, even on a disabled one, as soon as its object is active.
  // OnEnable and the queueing for Start need the behaviour enabled as well.
  if (!obj->activeInHierarchy()) return;
  for (size_t i = 0; i < obj->components_.size(); ++i) {
    auto* b = obj->components_[i]->asBehaviour();
    if (!b) continue;
    if (!b->awoken_) {
      b->awoken_ = true;
      b->Awake();
    }
    // Tested after Awake because that hook may have disabled the behaviour or deactivated the
    // object.
    if (b->enabled() && obj->activeInHierarchy()) {
      b->OnEnable();
      // startQueued_ keeps a behaviour that is toggled before its Start from being queued twice.
      if (!b->started_ && !b->startQueued_) {
        b->startQueued_ = true;
        startQueue_.push_back({b, obj->key_});
      }
    }
  }
  for (auto* ch : std::vector<GameObject*>(obj->children_))
    if (ch->active_) AwakeTree(ch);
}

// Engine components go live before the first Awake, so hooks find them working. An inactive tree
// is only listed; its hooks wait for OnActivated. The root must already be linked into the scene.
void World::AdoptTree(GameObject* root) {
  CollectBehaviours(root);
  if (!root->activeInHierarchy()) return;
  SetLive(root, true);
  AwakeTree(root);
}

// On an active object Awake and OnEnable run inside this call. On an inactive one the behaviour is
// only listed, and AwakeTree wakes it upon activation.
void World::AdoptComponent(Component* c) {
  if (auto* b = c->asBehaviour()) {
    b->listIndex_ = static_cast<int>(behaviours_.size());
    behaviours_.push_back(b);
    if (b->gameObject()->activeInHierarchy()) {
      b->awoken_ = true;
      b->Awake();
      if (b->enabled() && b->gameObject()->activeInHierarchy()) {
        b->OnEnable();
        b->startQueued_ = true;
        startQueue_.push_back({b, b->gameObject()->key_});
      }
    }
    return;
  }
  if (auto* a = dynamic_cast<Animator*>(c)) animators_.push_back(a);
  if (c->isActiveAndEnabled()) c->OnLiveChanged(true);
}

void World::OnActivated(GameObject* obj) {
  SetLive(obj, true);
  AwakeTree(obj);
}

void World::OnDeactivated(GameObject* obj) {
  // obj's own flag may already be off; its descendants that were active
  // go down with it.
  std::function<void(GameObject*)> down = [&](GameObject* o) {
    // OnDisable runs while the object's engine components are still live, and only for behaviours
    // that were awoken. Deactivation also ends their coroutines, unlike merely disabling the
    // behaviour.
    for (auto& c : o->components_)
      if (auto* b = c->asBehaviour(); b && b->awoken_ && b->enabled()) {
        StopRoutines(b);
        b->OnDisable();
      }
    for (auto& c : o->components_)
      if (!c->asBehaviour() && c->enabled()) c->OnLiveChanged(false);
    for (auto* ch : std::vector<GameObject*>(o->children_))
      if (ch->active_) down(ch);
  };
  down(obj);
}

void World::OnBehaviourEnabled(Behaviour* b, bool on) {
  GameObject* o = b->gameObject();
  // On an inactive object only the flag matters; AwakeTree reads it when the object is activated.
  if (!o->activeInHierarchy()) return;
  if (on) {
    if (!b->awoken_) {
      b->awoken_ = true;
      b->Awake();
    }
    b->OnEnable();
    if (!b->started_ && !b->startQueued_) {
      b->startQueued_ = true;
      startQueue_.push_back({b, o->key_});
    }
  } else {
    b->OnDisable();
  }
}

GameObject* World::Instantiate(std::string_view path, Vec3 position) {
  GameObject* root = BuildForScene(path);
  if (!root) return nullptr;
  // Placed before adoption, so Awake already sees the final position. The template's own root
  // position and rotation are overwritten.
  root->localPos_ = position;
  root->localRot_ = 0;
  root->Moved();
  roots_.push_back(root);
  AdoptTree(root);
  return root;
}

GameObject* World::InstantiateInPlace(std::string_view path) {
  GameObject* root = BuildForScene(path);
  if (!root) return nullptr;
  roots_.push_back(root);
  AdoptTree(root);
  return root;
}

// Returns a detached tree, or null for a refused path. The caller must either add it to roots_ and
// adopt it, or discard it.
GameObject* World::BuildForScene(std::string_view path) {
  if (!Assets::IsSafePath(path)) {
    Log("Instantiate: refused template path '%.*s'", int(path.size()), path.data());
    return nullptr;
  }
  assets_.NoteBuiltByCode(path);
  return assets_.BuildTemplate(*this, path);
}

bool World::ReadTemplate(std::string_view path, const std::function<void(const GameObject&)>& read) {
  GameObject* copy = BuildForScene(path);
  if (!copy) return false;
  read(*copy);
  // The copy dies here, so `read` must not keep pointers into it.
  DiscardDetached(copy);
  return true;
}

bool World::TemplateExists(std::string_view path) { return Assets::IsSafePath(path) && assets_.TemplateExists(path); }

void World::Destroy(GameObject* obj, float delay) {
  if (!obj || !IsAlive(obj->key_)) return;
  if (delay > 0) {
    // Stores the key, not the pointer, because the object may be freed by other means before the
    // delay ends.
    delayedDestroys_.emplace(time_.time + delay, obj->key_);
    return;
  }
  // A second request in the same frame would otherwise put the object in the queue twice.
  if (obj->destroyPending_) return;
  obj->destroyPending_ = true;
  destroyQueue_.push_back(obj);
}

void World::DontDestroyOnLoad(GameObject* obj) {
  // A scene load checks the persistent flag on roots only, so a child has to become a root first.
  if (obj->parent_) obj->SetParent(nullptr);
  obj->persistent_ = true;
}

// Works in a fixed order: OnDisable for the active part, OnDestroy for every awoken behaviour
// including those on inactive children, then unlinking, then freeing. Hooks thus run while the
// whole tree still exists.
void World::DestroyNow(GameObject* obj) {
  if (!IsAlive(obj->key_)) return;
  if (obj->activeInHierarchy()) OnDeactivated(obj);
  std::function<void(GameObject*)> notify = [&](GameObject* o) {
    for (auto& c : o->components_)
      if (auto* b = c->asBehaviour(); b && b->awoken_) b->OnDestroy();
    for (auto* ch : std::vector<GameObject*>(o->children_)) notify(ch);
  };
  notify(obj);
  if (obj->parent_) {
    auto& sib = obj->parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), obj), sib.end());
    obj->parent_ = nullptr;
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), obj), roots_.end());
  }
  FreeTree(obj);
}

void World::FreeTree(GameObject* obj) {
  for (auto* ch : std::vector<GameObject*>(obj->children_)) FreeTree(ch);
  for (auto& c : obj->components_) {
    if (auto* b = c->asBehaviour()) {
      StopRoutines(b);
      // The entry is cleared, not erased, so the other indexes and any loop now running over
      // behaviours_ stay valid.
      if (b->listIndex_ >= 0 && b->listIndex_ < int(behaviours_.size()) && behaviours_[b->listIndex_] == b)
        behaviours_[b->listIndex_] = nullptr;
    }
    if (auto* a = dynamic_cast<Animator*>(c.get()))
      std::replace(animators_.begin(), animators_.end(), a, static_cast<Animator*>(nullptr));
    c->OnDetaching();
  }
  Slot& s = slots_[obj->key_.index];
  // Bumping the generation kills every key to this object. Zero means "no object", so after
  // 4294967295 the count wraps to 0 and is moved on to 1.
  s.gen++;
  if (s.gen == 0) s.gen = 1;
  uint32_t index = obj->key_.index;
  gens_[index] = 0;
  s.obj.reset();
  freeSlots_.push_back(index);
}

// ---------------------------------------------------------------- lookups

void World::ForEachActive(const std::function<void(GameObject*)>& fn) const {
  // An inactive object hides its whole subtree. The child and root lists are walked in place, so
  // fn must not add, move or free objects.
  std::function<void(GameObject*)> walk = [&](GameObject* o) {
    if (!o->active_) return;
    fn(o);
    for (auto* ch : o->children_) walk(ch);
  };
  for (auto* r : roots_) walk(r);
}

void World::ForEachObject(const std::function<void(GameObject*)>& fn) const {
  std::function<void(GameObject*)> walk = [&](GameObject* o) {
    fn(o);
    for (auto* ch : o->children_) walk(ch);
  };
  for (auto* r : roots_) walk(r);
}

GameObject* World::Find(std::string_view name) const {
  GameObject* found = nullptr;
  ForEachActive([&](GameObject* o) {
    // The walk has no early exit; testing `found` keeps the first match in scene order.
    if (!found && o->name == name) found = o;
  });
  return found;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  ForEachActive([&](GameObject* o) {
    if (!found && o->tag == tag) found = o;
  });
  return found;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  ForEachActive([&](GameObject* o) {
    if (o->tag == tag) out.push_back(o);
  });
  return out;
}

uint64_t World::StateHash() const {
  uint64_t h = 1469598103934665603ull;
  // Each value is folded into the running hash, so the order of objects and fields affects the
  // result.
  auto mix = [&](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  // Rounds to a ten-thousandth so that tiny float noise does not change the hash: 1.23456 becomes
  // 12346, and -0.5 becomes -5000.
  auto mixf = [&](float f) { mix(static_cast<uint64_t>(static_cast<int64_t>(std::llround(f * 10000.0)))); };
  ForEachObject([&](GameObject* o) {
    for (char c : o->name) mix(static_cast<unsigned char>(c));
    mix(o->active_ ? 1 : 2);
    Vec3 p = o->position();
    mixf(p.x);
    mixf(p.y);
    mixf(o->localRot_);
    mixf(o->localScale_.x);
    mix(o->components_.size());
  });
  mixf(static_cast<float>(time_.time));
  return h;
}

// Repeated calls with the same state change nothing, so a camera is listed at most once.
void World::OnCameraLive(Camera* c, bool live) {
  auto it = std::find(cameras_.begin(), cameras_.end(), c);
  if (live && it == cameras_.end()) cameras_.push_back(c);
  if (!live && it != cameras_.end()) cameras_.erase(it);
}

Camera* World::mainCamera() const {
  // Nearly always one camera; with more, the first in scene order.
  if (cameras_.size() < 2) return cameras_.empty() ? nullptr : cameras_.front();
  Camera* cam = nullptr;
  ForEachActive([&](GameObject* o) {
    if (!cam)
      if (auto* c = o->GetComponent<Camera>(); c && c->enabled()) cam = c;
  });
  return cam;
}

ScreenFrame World::screen() const {
  Camera* cam = mainCamera();
  Vec2 at = cam && cam->gameObject() ? cam->gameObject()->position().xy() : Vec2{};
  return MakeScreenFrame(display_, cam ? cam->orthographicSize : kReferenceHalfHeight, at);
}

void World::SetDisplay(const Display& d) {
  display_ = d;
  FitCameraToDisplay();
}

void World::FitCameraToDisplay() {
  if (Camera* cam = mainCamera()) cam->aspect = MakeScreenFrame(display_, cam->orthographicSize, {}).aspect;
}

Button* World::ButtonAt(Vec2 view) const {
  ScreenFrame f = screen();
  Vec2 px = f.ViewToPixel(view);
  // Top-most wins: modal panels over everything, screen canvases over world
  // ones, higher order over lower, later widgets over earlier ones.
  Button* best = nullptr;
  // Ranks compare left to right and the first difference decides. A modal button {1, 0, 0, 5}
  // beats a screen button {0, 1, 10, 9}; on one canvas {0, 1, 0, 15} beats {0, 1, 0, 12}.
  int bestRank[4] = {-1, 0, 0, 0};
  int seq = 0;
  std::map<const Canvas*, float> scales;
  ForEachActive([&](GameObject* o) {
    // Counts every active object, with or without a button, so it follows scene order.
    ++seq;
    auto* b = o->GetComponent<Button>();
    if (!b || !b->enabled() || !b->interactable) return;
    Canvas* cv = b->canvas();
    if (!cv || !cv->enabled()) return;
    auto [it, fresh] = scales.try_emplace(cv, 1.f);
    if (fresh) it->second = CanvasScale(*cv, f);
    if (!PlaceWidget(*b, *cv, it->second, f).contains(px)) return;
    int rank[4] = {b->inModal() ? 1 : 0, cv->screenSpace ? 1 : 0, cv->sortingOrder, seq};
    if (!best || std::lexicographical_compare(bestRank, bestRank + 4, rank, rank + 4)) {
      best = b;
      std::copy(rank, rank + 4, bestRank);
    }
  });
  return best;
}

// ---------------------------------------------------------------- timed work

void World::ScheduleCall(Behaviour* b, const MethodInfo* m, float delay, float interval, bool repeating) {
  // Braced initialisers are evaluated left to right: with seq_ at 7, the call gets seq 7 and id 8.
  // A negative delay counts as zero. Calls due at the same time run in the order they were
  // scheduled, because seq is the second part of the map key.
  Call c{time_.time + std::max(0.f, delay), seq_++, b, b->gameObject()->key(), m, interval, repeating, 0, seq_};
  calls_.emplace(std::make_pair(c.due, c.seq), c);
}

void World::CancelCalls(Behaviour* b, std::string_view method) {
  // Routine resumes have a null method and never match, so cancelling calls leaves coroutine waits
  // alone.
  auto matches = [&](const Call& c) { return c.target == b && c.method && (method.empty() || c.method->name == method); };
  for (auto it = calls_.begin(); it != calls_.end();)
    it = matches(it->second) ? calls_.erase(it) : std::next(it);
  // Calls already taken by RunCalls are only flagged, since that loop is still going through the
  // vector.
  for (auto& c : runningCalls_)
    if (matches(c)) c.cancelled = true;
}

bool World::HasCall(const Behaviour* b, std::string_view method) const {
  // Sees queued calls only. A one-shot call is off the queue while its method runs; a repeating
  // one has been queued again by then.
  for (auto& [k, c] : calls_)
    if (c.target == b && c.method && (method.empty() || c.method->name == method)) return true;
  return false;
}

void World::StartRoutine(Behaviour* b, Routine r) {
  Routine::Handle h = r.release();
  if (!h) return;
  if (!b->gameObject()->activeInHierarchy()) {
    h.destroy();  // routines only run on active objects
    return;
  }
  uint64_t id = nextRoutine_++;
  auto rec = std::make_unique<RoutineRecord>();
  rec->id = id;
  rec->handle = h;
  rec->owner = b;
  rec->ownerKey = b->gameObject()->key();
  // Must be set before the first resume, because Wait::await_suspend reads it. That resume happens
  // inside StartRoutine, so the body runs up to its first wait before the caller continues.
  h.promise().record = rec.get();
  routines_.emplace(id, std::move(rec));
  ResumeRoutine(id);
}

// Takes an id because a stopped routine's queued wake-up stays in calls_; its id then finds no
// record and nothing happens.
void World::ResumeRoutine(uint64_t id) {
  auto it = routines_.find(id);
  if (it == routines_.end()) return;
  RoutineRecord* rec = it->second.get();
  if (rec->dead || !IsAlive(rec->ownerKey)) {
    if (rec->handle) rec->handle.destroy();
    routines_.erase(it);
    return;
  }
  rec->running = true;
  rec->handle.resume();
  rec->running = false;
  // Copied out first, because destroying the handle frees the promise that holds it.
  std::exception_ptr failure = rec->handle.promise().failure;
  if (rec->dead || rec->handle.done()) {
    rec->handle.destroy();
    routines_.erase(id);
  }
  // A routine that threw is over; its error goes on like any hook's.
  if (failure) std::rethrow_exception(failure);
}

void World::StopRoutines(Behaviour* b) {
  for (auto it = routines_.begin(); it != routines_.end();) {
    RoutineRecord* rec = it->second.get();
    if (rec->owner != b || rec->dead) {
      ++it;
      continue;
    }
    // A routine can stop its own behaviour's routines. Its frame is then executing, so it is only
    // marked, and ResumeRoutine destroys it once control returns.
    rec->dead = true;
    if (rec->running) {
      ++it;  // freed when it next suspends
      continue;
    }
    rec->handle.destroy();
    it = routines_.erase(it);
  }
}

void World::ScheduleResume(RoutineRecord* r, float delay) {
  // A null method with a routine id tells RunCalls to resume a coroutine instead of calling a
  // method.
  Call c{time_.time + std::max(0.f, delay), seq_++, r->owner, r->ownerKey, nullptr, 0, false, r->id, seq_};
  calls_.emplace(std::make_pair(c.due, c.seq), c);
}

// ---------------------------------------------------------------- scenes

std::string World::sceneName(int buildIndex) const { return assets_.sceneName(buildIndex); }

// Only records the request, so the last one before the next Step wins.
void World::LoadScene(int buildIndex) { pendingScene_ = buildIndex; }
void World::LoadScene(std::string_view name) { pendingScene_ = assets_.sceneIndex(name); }

SceneLoad* World::LoadSceneAsync(int buildIndex) {
  auto op = std::make_unique<SceneLoad>();
  op->index = buildIndex;
  op->progress = 0.9f;  // everything is ready; activation waits for release
  // The world keeps ownership, and the unique_ptr keeps the returned address valid as the list
  // grows.
  asyncLoads_.push_back(std::move(op));
  return asyncLoads_.back().get();
}

void World::LoadSceneNow(int buildIndex) { DoLoadScene(buildIndex); }

int World::SceneLoadDue() const {
  // Gives the answer ProcessSceneLoads will act on, without changing anything: a released
  // background load overrides a plain request, and the last released one wins. The two must stay
  // in agreement.
  int due = pendingScene_;
  for (auto& op : asyncLoads_)
    if (op->allowSceneActivation && !op->isDone) due = op->index;
  return due;
}

void World::ProcessSceneLoads() {
  for (auto it = asyncLoads_.begin(); it != asyncLoads_.end();) {
    if ((*it)->allowSceneActivation && !(*it)->isDone) {
      pendingScene_ = (*it)->index;
      (*it)->isDone = true;
      (*it)->progress = 1;
    }
    ++it;
  }
  if (pendingScene_ < 0) return;
  int index = pendingScene_;
  // Cleared before loading, so a request made by a hook during the load survives for the next
  // frame, and a refused scene is not tried again.
  pendingScene_ = -1;
  try {
    DoLoadScene(index);
  } catch (const LoadError& e) {
    Log("Scene %d not loaded: %s", index, e.what());
    sceneError_ = e.what();
  }
}

std::string World::TakeSceneError() { return std::exchange(sceneError_, {}); }

void World::DoLoadScene(int index) {
  // Built (and checked) before the current scene goes, so bad data leaves
  // the player where they were.
  LayerRules layers = ReadLayerRules(assets_.root());
  std::vector<GameObject*> objects = assets_.BuildScene(*this, index);
  physics_->UseLayerRules(layers);
  // The new objects are not in roots_ yet, so this removes only the old scene.
  for (auto* r : std::vector<GameObject*>(roots_))
    if (!r->persistent_) DestroyNow(r);
  // The queue holds raw pointers, some of them just freed, and FlushDestroys would read keys
  // through them.
  destroyQueue_.clear();
  activeScene_ = index;
  stepsPerFrame_ = 1;
  for (auto* o : objects) roots_.push_back(o);
  // Separate passes make every new object listed and live before the first Awake, so a hook can
  // find any of them. The camera fit sits between because it needs the cameras registered by
  // SetLive.
  for (auto* o : objects) CollectBehaviours(o);
  for (auto* o : objects)
    if (o->activeInHierarchy()) SetLive(o, true);
  FitCameraToDisplay();
  for (auto* o : objects) AwakeTree(o);
}

// ---------------------------------------------------------------- frame

void World::Step(float realDt) {
  time_.unscaledDeltaTime = realDt;
  // The cap applies after scaling: 0.5 s of real time gives about 0.333 at scale 1 but 0.25 at
  // scale 0.5.
  time_.deltaTime = std::min(realDt * time_.timeScale, kMaxFrameTime);
  time_.time += time_.deltaTime;
  time_.frameCount++;

  ProcessSceneLoads();
  // Comes ahead of physics and updates, which skip behaviours that have not started; a scene
  // loaded just above thus starts in the same frame.
  RunStarts();
  RunPhysics();
  RunInput();
  RunUpdates();
  RunCalls();
  RunAnimators();
  FlushDestroys();
}

void World::RunStarts() {
  // Start hooks may queue further behaviours; those run in this same call, batch after batch.
  while (!startQueue_.empty()) {
    std::vector<Queued> batch;
    batch.swap(startQueue_);
    for (auto& q : batch) {
      // The behaviour pointer may be dangling, so the key is checked before q.b is touched.
      if (!IsAlive(q.key)) continue;
      // Cleared even if Start is skipped below, so that enabling the behaviour later can queue it
      // again.
      q.b->startQueued_ = false;
      if (q.b->started_ || !q.b->isActiveAndEnabled()) continue;
      q.b->started_ = true;
      q.b->Start();
    }
  }
}

void World::RunPhysics() {
  physicsAccumulator_ += time_.deltaTime;
  float frameDt = time_.deltaTime;
  // A backlog of 0.015 plus a frame of 0.05 gives three steps and leaves 0.005. The small
  // tolerance accepts a sum that rounding left just under a full step.
  while (physicsAccumulator_ >= TimeState::fixedDeltaTime - 1e-7) {
    physicsAccumulator_ -= TimeState::fixedDeltaTime;
    // FixedUpdate hooks read the fixed step as deltaTime; the frame's value is put back after the
    // loop.
    time_.deltaTime = TimeState::fixedDeltaTime;
    // Behaviours added by a hook lie beyond n and wait for the next pass.
    size_t n = behaviours_.size();
    for (size_t i = 0; i < n; ++i) {
      Behaviour* b = behaviours_[i];
      if (b && b->started_ && b->isActiveAndEnabled()) b->FixedUpdate();
    }
    physics_->Step(TimeState::fixedDeltaTime);
  }
  time_.deltaTime = frameDt;
}

void World::RunInput() {
  Input::Set(pointer_);
  // App events last a single frame, whereas pointer_ keeps its value until it is set again.
  Input::SetApp(std::exchange(app_, {}));
  if (!pointer_.pressed) return;
  pressTaken_ = static_cast<bool>(pointerHolder_);
  if (Button* b = ButtonAt(pointer_.view)) {
    pressTaken_ = true;
    b->Click();
    // A button takes the press alone; objects beneath it get no OnMouseDown.
    return;
  }
  Collider2D* hit = physics_->OverlapPoint(Input::worldPosition());
  if (!hit) return;
  GameObject* o = hit->gameObject();
  // Copied up front because a hook may free the object, after which it could not be asked.
  ObjectKey key = o->key();
  for (auto* b : o->GetComponents<Behaviour>()) {
    if (!IsAlive(key)) break;
    if (!b->isActiveAndEnabled()) continue;
    pressTaken_ = pressTaken_ || b->type().takesTaps;
    b->OnMouseDown();
  }
}

void World::RunUpdates() {
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->started_ && b->isActiveAndEnabled()) b->Update();
  }
}

void World::RunCalls() {
  uint64_t watermark = seq_;
  // An exception from a hook can leave the previous batch behind, so it is emptied here as well as
  // at the end.
  runningCalls_.clear();
  // All due calls are taken out before any runs, so a zero-delay call made by one of them waits
  // for the next frame.
  for (auto it = calls_.begin(); it != calls_.end() && it->first.first <= time_.time;) {
    if (it->second.seq < watermark) {
      runningCalls_.push_back(it->second);
      it = calls_.erase(it);
    } else {
      ++it;
    }
  }
  for (size_t i = 0; i < runningCalls_.size(); ++i) {
    Call c = runningCalls_[i];
    // Only the object's life is checked: a timed call still reaches a disabled behaviour or an
    // inactive object.
    if (c.cancelled || !IsAlive(c.key)) continue;
    if (c.routine) {
      ResumeRoutine(c.routine);
      continue;
    }
    if (c.repeating) {
      Call next = c;
      // Counts from the due time, not from now, so lateness does not add up: due at 1.00 with
      // interval 0.5 and run at 1.03, it is next due at 1.50. An interval of zero runs once per
      // frame. Queueing before the call lets the method cancel its own repeat.
      next.due = c.due + std::max(c.interval, 0.f);
      next.seq = seq_++;
      calls_.emplace(std::make_pair(next.due, next.seq), next);
    }
    c.method->call(c.target);
  }
  runningCalls_.clear();
}

void World::RunAnimators() {
  size_t n = animators_.size();
  for (size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i];
    if (a && a->isActiveAndEnabled()) a->Advance(time_.deltaTime);
  }
}

void World::FlushDestroys() {
  while (!delayedDestroys_.empty() && delayedDestroys_.begin()->first <= time_.time) {
    ObjectKey k = delayedDestroys_.begin()->second;
    delayedDestroys_.erase(delayedDestroys_.begin());
    // Goes through the ordinary queue, so the object is freed by the loop below in this same
    // frame.
    if (IsAlive(k)) Destroy(slots_[k.index].obj.get());
  }
  while (!destroyQueue_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(destroyQueue_);
    // Keys are read before anything is freed: if a parent and its child are both queued,
    // destroying the parent frees the child, and its pointer can no longer be read.
    std::vector<ObjectKey> keys;
    for (auto* o : batch) keys.push_back(o->key());
    for (size_t i = 0; i < batch.size(); ++i)
      if (IsAlive(keys[i])) DestroyNow(batch[i]);
  }
  // Compacted here, after the frame's passes over the list are finished. The indexes must then be
  // renewed: [A, null, B] becomes [A, B], and B moves from 2 to 1.
  behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
  for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->listIndex_ = static_cast<int>(i);
  animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
}

}  // namespace eng
