// Reflection tables. Every component declares its data fields and its
// callable methods once:
//
//   static void Reflect(eng::Reflector<Manager>& r) {
//     r.field("initCoin", &Manager::initCoin);
//     r.method("settimeslacezero", &Manager::settimeslacezero);
//   }
//
// The loader reads template data through these tables, so an unknown field,
// a wrong type or a dangling reference is a load error naming file and field.
// Methods registered here are what timed calls, animation events and
// buttons may name.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace eng {

// ---- references to assets, stored by name and checked at load
struct TemplateRef {  // "Archer/Arrow" -> assets/templates/Archer/Arrow.json
  std::string path;
  bool empty() const { return path.empty(); }
  bool operator==(const TemplateRef&) const = default;
};
struct SpriteRef {  // assets/sprites/<name>.svg
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const SpriteRef&) const = default;
};
struct ClipRef {  // assets/sounds/<name>.wav
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const ClipRef&) const = default;
};
struct AnimRef {  // assets/animations/<name>.json
  std::string name;
  bool empty() const { return name.empty(); }
};

// Read-only view of one value in a data file. Implemented by the loader.
class DataNode {
 public:
  enum class Kind { Null, Bool, Int, Float, String, Array, Object };
  explicit DataNode(const void* impl) : impl_(impl) {}
  Kind kind() const;
  bool isNumber() const { return kind() == Kind::Int || kind() == Kind::Float; }
  bool asBool() const;
  long long asInt() const;
  double asNumber() const;
  std::string asString() const;
  size_t size() const;
  DataNode at(size_t i) const;
  bool has(std::string_view key) const;
  DataNode get(std::string_view key) const;
  std::vector<std::string> keys() const;
  const void* impl() const { return impl_; }

 private:
  const void* impl_;
};

class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Services the codecs need while a file loads. Implemented by the loader.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  // Throws LoadError naming the file and the current field path.
  [[noreturn]] virtual void Fail(const std::string& what) = 0;
  virtual void PushField(const std::string& name) = 0;
  virtual void PopField() = 0;
  // Resolved once the whole tree exists; `set` may call Fail.
  virtual void DeferObjectRef(const std::string& path, std::function<void(GameObject*)> set) = 0;
  virtual void CheckTemplate(const std::string& path) = 0;
  virtual bool TemplateExists(const std::string& path) = 0;
  virtual void CheckSprite(const std::string& name) = 0;
  virtual void CheckClip(const std::string& name) = 0;
  virtual void CheckAnimation(const std::string& name) = 0;
  // Does any component on obj register `method`?
  virtual bool HasMethod(const GameObject* obj, const std::string& method) = 0;
};

struct FieldScope {
  LoadContext& ctx;
  FieldScope(LoadContext& c, const std::string& name) : ctx(c) { ctx.PushField(name); }
  ~FieldScope() { ctx.PopField(); }
};

// ---- codecs: how a C++ field type reads from data
template <class T, class = void>
struct Codec;  // no codec: the field type is not supported in data

const char* KindName(DataNode::Kind k);

inline void ExpectKind(const DataNode& v, LoadContext& ctx, bool ok, const char* want) {
  if (!ok) ctx.Fail(std::string("expected ") + want + ", found " + KindName(v.kind()));
}

// Larger numbers are refused: they overflow a float, or squared in a
// distance test.
constexpr double kMaxDataNumber = 1e15;
void ReadInt(const DataNode& v, LoadContext& ctx, int& out);
void ReadFloat(const DataNode& v, LoadContext& ctx, float& out);

template <>
struct Codec<int> {
  static void read(const DataNode& v, int& out, LoadContext& ctx) { ReadInt(v, ctx, out); }
};
template <>
struct Codec<float> {
  static void read(const DataNode& v, float& out, LoadContext& ctx) { ReadFloat(v, ctx, out); }
};
template <>
struct Codec<bool> {
  static void read(const DataNode& v, bool& out, LoadContext& ctx) {
    ExpectKind(v, ctx, v.kind() == DataNode::Kind::Bool, "true or false");
    out = v.asBool();
  }
};
template <>
struct Codec<std::string> {
  static void read(const DataNode& v, std::string& out, LoadContext& ctx) {
    ExpectKind(v, ctx, v.kind() == DataNode::Kind::String, "a string");
    out = v.asString();
  }
};
void ReadFloats(const DataNode& v, LoadContext& ctx, float* out, size_t minN, size_t maxN);
template <>
struct Codec<Vec2> {
  static void read(const DataNode& v, Vec2& out, LoadContext& ctx) {
    float f[2] = {0, 0};
    ReadFloats(v, ctx, f, 2, 2);
    out = {f[0], f[1]};
  }
};
template <>
struct Codec<Vec3> {
  static void read(const DataNode& v, Vec3& out, LoadContext& ctx) {
    float f[3] = {0, 0, 0};
    ReadFloats(v, ctx, f, 2, 3);
    out = {f[0], f[1], f[2]};
  }
};
template <>
struct Codec<Color> {
  // [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa"
  static void read(const DataNode& v, Color& out, LoadContext& ctx);
};
template <>
struct Codec<TemplateRef> {
  static void read(const DataNode& v, TemplateRef& out, LoadContext& ctx) {
    if (v.kind() == DataNode::Kind::Null) { out = {}; return; }
    Codec<std::string>::read(v, out.path, ctx);
    ctx.CheckTemplate(out.path);
  }
};
template <>
struct Codec<SpriteRef> {
  static void read(const DataNode& v, SpriteRef& out, LoadContext& ctx) {
    if (v.kind() == DataNode::Kind::Null) { out = {}; return; }
    Codec<std::string>::read(v, out.name, ctx);
    ctx.CheckSprite(out.name);
  }
};
template <>
struct Codec<ClipRef> {
  static void read(const DataNode& v, ClipRef& out, LoadContext& ctx) {
    if (v.kind() == DataNode::Kind::Null) { out = {}; return; }
    Codec<std::string>::read(v, out.name, ctx);
    ctx.CheckClip(out.name);
  }
};
template <>
struct Codec<AnimRef> {
  static void read(const DataNode& v, AnimRef& out, LoadContext& ctx) {
    if (v.kind() == DataNode::Kind::Null) { out = {}; return; }
    Codec<std::string>::read(v, out.name, ctx);
    ctx.CheckAnimation(out.name);
  }
};
// An object in the same tree by path ("HealBar/slider", "." for the root),
// or null.
template <>
struct Codec<Ref<GameObject>> {
  static void read(const DataNode& v, Ref<GameObject>& out, LoadContext& ctx) {
    if (v.kind() == DataNode::Kind::Null) { out = {}; return; }
    std::string path;
    Codec<std::string>::read(v, path, ctx);
    ctx.DeferObjectRef(path, [&out](GameObject* o) { out = o; });
  }
};
// A component by the path of its object; the object must carry one.
template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static void read(const DataNode& v, Ref<T>& out, LoadContext& ctx) {
    if (v.kind() == DataNode::Kind::Null) { out = {}; return; }
    std::string path;
    Codec<std::string>::read(v, path, ctx);
    ctx.DeferObjectRef(path, [&out, &ctx, path](GameObject* o) {
      T* c = o->GetComponent<T>();
      if (!c) ctx.Fail("object '" + path + "' has no " + T::TypeName);
      out = c;
    });
  }
};
template <class T>
struct Codec<std::vector<T>> {
  static void read(const DataNode& v, std::vector<T>& out, LoadContext& ctx) {
    ExpectKind(v, ctx, v.kind() == DataNode::Kind::Array, "a list");
    out.clear();
    out.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      FieldScope s(ctx, "[" + std::to_string(i) + "]");
      Codec<T>::read(v.at(i), out[i], ctx);
    }
  }
};

// ---- tables
struct FieldInfo {
  std::string name;
  std::function<void(void* self, const DataNode&, LoadContext&)> read;
};

struct MethodInfo {
  std::string name;
  std::function<void(Component*)> call;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> make;
  std::function<void*(Component*)> self;  // Component* -> the class's own pointer
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  bool takesTaps = false;  // the class handles presses on its object's collider
  const FieldInfo* findField(std::string_view n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const MethodInfo* findMethod(std::string_view n) const {
    for (auto& m : methods)
      if (m.name == n) return &m;
    return nullptr;
  }
};

template <class C>
class Reflector {
 public:
  explicit Reflector(TypeInfo& t) : t_(t) {}
  // B may be a base class of C, so derived tables can list inherited fields.
  template <class F, class B>
    requires std::is_base_of_v<B, C>
  Reflector& field(const char* name, F B::*member) {
    t_.fields.push_back({name, [member](void* self, const DataNode& v, LoadContext& ctx) {
                           Codec<F>::read(v, static_cast<C*>(self)->*member, ctx);
                         }});
    return *this;
  }
  template <class B>
    requires std::is_base_of_v<B, C>
  Reflector& method(const char* name, void (B::*fn)()) {
    t_.methods.push_back({name, [fn](Component* c) { (static_cast<C*>(c)->*fn)(); }});
    return *this;
  }

 private:
  TypeInfo& t_;
};

class Behaviour;
template <class M>
struct DeclaringClass;
template <class X>
struct DeclaringClass<void (X::*)()> {
  using type = X;
};

// Base classes' tables are included by calling their Reflect first.
template <class C>
const TypeInfo& TypeOf() {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = C::TypeName;
    if constexpr (std::is_abstract_v<C>) {
      t.make = nullptr;
    } else {
      t.make = [] { return std::unique_ptr<Component>(new C()); };
    }
    t.self = [](Component* c) -> void* { return static_cast<C*>(c); };
    if constexpr (requires { &C::OnMouseDown; })
      t.takesTaps = !std::is_same_v<typename DeclaringClass<decltype(&C::OnMouseDown)>::type, Behaviour>;
    Reflector<C> r(t);
    C::Reflect(r);
    return t;
  }();
  return info;
}

// Plain records inside components (a wave, an enemy group): a struct with
// a static Reflect(Reflector<T>&) reads from a data object.
void ReadRecordFields(const TypeInfo& info, void* self, const DataNode& v, LoadContext& ctx);

template <class T>
concept Record = requires(Reflector<T>& r) { T::Reflect(r); } && !std::is_base_of_v<Component, T>;

template <class T>
const TypeInfo& RecordInfo() {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = T::TypeName;
    Reflector<T> r(t);
    T::Reflect(r);
    return t;
  }();
  return info;
}

template <Record T>
struct Codec<T> {
  static void read(const DataNode& v, T& out, LoadContext& ctx) {
    ReadRecordFields(RecordInfo<T>(), &out, v, ctx);
  }
};

// Components available to data, by type name.
class TypeRegistry {
 public:
  static TypeRegistry& get();
  template <class C>
  void add() {
    types_[C::TypeName] = &TypeOf<C>();
  }
  const TypeInfo* find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
  }

 private:
  std::map<std::string, const TypeInfo*, std::less<>> types_;
};

}  // namespace eng

// Inside a component class: its type name and type table hook.
#define ENG_COMPONENT(T)                                                  \
 public:                                                                  \
  static constexpr const char* TypeName = #T;                             \
  const ::eng::TypeInfo& type() const override { return ::eng::TypeOf<T>(); }

#define ENG_RECORD(T) \
 public:              \
  static constexpr const char* TypeName = #T;
