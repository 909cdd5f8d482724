/*
 * Loads the game's JSON assets (templates, scenes, animations) and finds sprite and sound files
 * under one root folder. LoadJsonFile parses a file once and keeps it in Assets::Impl;
 * BuildContext then walks the parsed tree, makes detached objects in a World, lets the type
 * registry fill component fields, resolves object references and runs the checks. Templates that
 * embed templates go back through Assets::BuildTemplate with a fresh BuildContext, so the nesting
 * depth and the chain of open templates live in the shared Impl. Failures travel as LoadError
 * naming file and field, and a failed build discards its objects before the error leaves.
 */
#include "platform/assets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/code_paths.h"
#include "platform/audio_crowd.h"
#include "platform/layer_rules.h"
#include "platform/world.h"

namespace eng {

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {
// A name the system refuses (too long, say) is no file, not an exception.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}
bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}
}  // namespace

// ---------------------------------------------------------------- DataNode

namespace {
// DataNode keeps an untyped pointer, and this casts it back. A node owns nothing: it has to be
// made from the address of a json value that outlives it, such as one in the cached documents.
const json& J(const void* p) { return *static_cast<const json*>(p); }
}  // namespace

// The library's parser stores non-negative whole numbers as unsigned and negative ones as signed,
// and both count as Int here. A number written with a fraction or exponent, such as 1.0, is Float,
// so it does not pass where an integer is demanded.
DataNode::Kind DataNode::kind() const {
  const json& j = J(impl_);
  switch (j.type()) {
    case json::value_t::boolean: return Kind::Bool;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return Kind::Int;
    case json::value_t::number_float: return Kind::Float;
    case json::value_t::string: return Kind::String;
    case json::value_t::array: return Kind::Array;
    case json::value_t::object: return Kind::Object;
    default: return Kind::Null;
  }
}
bool DataNode::asBool() const { return J(impl_).get<bool>(); }
long long DataNode::asInt() const { return J(impl_).get<long long>(); }
double DataNode::asNumber() const { return J(impl_).get<double>(); }
// A value that is not a string makes the library throw a type error. Guarded turns that into a
// LoadError, but callers check kind() first to give a clearer message.
std::string DataNode::asString() const { return J(impl_).get<std::string>(); }
size_t DataNode::size() const { return J(impl_).size(); }
// The index is not checked here, so callers stay below size().
DataNode DataNode::at(size_t i) const { return DataNode(&J(impl_)[i]); }
bool DataNode::has(std::string_view key) const { return J(impl_).is_object() && J(impl_).contains(key); }
// A missing key throws the library's out_of_range, so callers ask has() first or take the key from
// keys().
DataNode DataNode::get(std::string_view key) const { return DataNode(&J(impl_).at(std::string(key))); }
// The json type keeps its objects in a sorted map, so keys come out in alphabetical order, not in
// file order. Anything but an object gives an empty list.
std::vector<std::string> DataNode::keys() const {
  std::vector<std::string> out;
  if (J(impl_).is_object())
    for (auto& [k, v] : J(impl_).items()) out.push_back(k);
  return out;
}

const char* KindName(DataNode::Kind k) {
  switch (k) {
    case DataNode::Kind::Null: return "null";
    case DataNode::Kind::Bool: return "a boolean";
    case DataNode::Kind::Int: return "an integer";
    case DataNode::Kind::Float: return "a number";
    case DataNode::Kind::String: return "a string";
    case DataNode::Kind::Array: return "a list";
    case DataNode::Kind::Object: return "an object";
  }
  return "?";
}

// Checks the whole list before the first write, so a bad entry leaves `out` untouched. Entries
// past the list's length are not written either: with limits 3 and 4 and a list of three, out[3]
// keeps what the caller put there. `out` needs room for maxN floats.
void ReadFloats(const DataNode& v, LoadContext& ctx, float* out, size_t minN, size_t maxN) {
  bool ok = v.kind() == DataNode::Kind::Array && v.size() >= minN && v.size() <= maxN;
  if (ok)
    for (size_t i = 0; i < v.size(); ++i) ok = ok && v.at(i).isNumber() && std::fabs(v.at(i).asNumber()) <= kMaxDataNumber;
  if (!ok) ctx.Fail("expected a list of " + std::to_string(minN) + (minN == maxN ? "" : " or " + std::to_string(maxN)) +
                    " numbers");
  for (size_t i = 0; i < v.size(); ++i) out[i] = static_cast<float>(v.at(i).asNumber());
}

// The range is tested on the double, before the conversion to long long. An unsigned
// 18446744073709551615 would turn into -1 as a long long and seem to fit, while as a double it is
// far above INT_MAX and is refused. Each int is exact as a double, so 2147483647 passes and
// 2147483648 fails.
void ReadInt(const DataNode& v, LoadContext& ctx, int& out) {
  ExpectKind(v, ctx, v.kind() == DataNode::Kind::Int, "an integer");
  double d = v.asNumber();
  if (d < INT_MIN || d > INT_MAX) ctx.Fail("integer out of range");
  out = static_cast<int>(v.asInt());
}

void ReadFloat(const DataNode& v, LoadContext& ctx, float& out) {
  ExpectKind(v, ctx, v.isNumber(), "a number");
  double d = v.asNumber();
  // Written as a negated <= so that a NaN, for which each comparison is false, is refused too.
  if (!(std::fabs(d) <= kMaxDataNumber)) ctx.Fail("number out of range");
  out = static_cast<float>(d);
}

// Takes either a hex string or a list of three or four numbers. In both forms the alpha may be
// left out and is then 1.
void Codec<Color>::read(const DataNode& v, Color& out, LoadContext& ctx) {
  if (v.kind() == DataNode::Kind::String) {
    std::string s = v.asString();
    // The shape is checked in full first because std::stoi would accept a half-valid pair such as
    // "1g" and throw its own exception type on "zz", which the load errors do not cover.
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
              std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!ok) ctx.Fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
    // Pair i starts at character 1 + 2 * i, after the '#'. In "#ff8000" pair 1 is characters 3 and
    // 4, "80", which is 128 and gives 128 / 255, about 0.502.
    auto byte = [&](int i) { return std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16) / 255.f; };
    out = {byte(0), byte(1), byte(2), s.size() == 9 ? byte(3) : 1.f};
    return;
  }
  // Starts at 1 throughout so that a three-number list leaves the alpha opaque.
  float f[4] = {1, 1, 1, 1};
  ReadFloats(v, ctx, f, 3, 4);
  out = {f[0], f[1], f[2], f[3]};
}

// Fills a plain record from an object, driven by the keys in the data: a field the data leaves out
// keeps the value it already had, and a key the type does not know is an error, which catches
// misspelt names. The FieldScope puts the key into messages from nested readers.
void ReadRecordFields(const TypeInfo& info, void* self, const DataNode& v, LoadContext& ctx) {
  ExpectKind(v, ctx, v.kind() == DataNode::Kind::Object, "an object");
  for (auto& key : v.keys()) {
    const FieldInfo* f = info.findField(key);
    if (!f) ctx.Fail("unknown field '" + key + "' of " + info.name);
    FieldScope s(ctx, key);
    f->read(self, v.get(key), ctx);
  }
}

TypeRegistry& TypeRegistry::get() {
  // Made on the first call, so code running during static initialisation in another source file
  // still finds a constructed registry.
  static TypeRegistry r;
  return r;
}

// ---------------------------------------------------------------- loading

namespace {

std::string LineColumn(const std::string& text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

}  // namespace

// Deeper trees are refused: nothing we draw needs more, and the loader and
// the scene walk them recursively.
constexpr int kMaxDepth = 64;
// Longest chain of templates referring to templates that is followed.
constexpr size_t kMaxTemplateChain = 256;

// The state shared by Assets and the BuildContexts it creates. Documents and animations sit behind
// unique_ptr, so references handed out stay good when the maps grow.
struct Assets::Impl {
  std::map<std::string, std::unique_ptr<json>> files;  // by file path
  std::set<std::string> checked;                       // templates fully checked
  // Templates whose check is under way. A check that comes back to one of these returns at once,
  // which is what ends a circle of templates referring to each other.
  std::set<std::string> checking;
  std::vector<std::string> building;                    // templates being built, outermost first
  int depth = 0;                                        // object nesting across embedded templates
  std::map<std::string, std::vector<std::string>> familyMembers;  // numbered code paths on disk
  // Templates that code built before they had been checked, as noted by NoteBuiltByCode.
  std::set<std::string> builtUnchecked;
  std::map<std::string, std::unique_ptr<AnimController>> anims;
  std::vector<std::string> scenes;
  bool scenesLoaded = false;
  // Holds hits only; a name that was not found is looked for on disk again.
  std::map<std::string, std::string> spriteFiles;  // sprite name -> file found
  World* world = nullptr;
};

namespace {

// One file being built into objects.
class BuildContext : public LoadContext {
 public:
  // `templatePath` is "" for a scene.
  BuildContext(Assets& a, Assets::Impl& impl, World& w, std::string file, std::string templatePath = "")
      : assets_(a), impl_(impl), world_(w), file_(std::move(file)), templatePath_(std::move(templatePath)) {}

  // Joins the open field names into a path and throws. A dot goes before a part unless it starts
  // with '[', so "components", "[0]", "(Mover)", "speed" become "components[0].(Mover).speed".
  [[noreturn]] void Fail(const std::string& what) override {
    std::string where;
    for (auto& f : fields_) {
      if (!where.empty() && f[0] != '[') where += '.';
      where += f;
    }
    throw LoadError(file_ + ": " + (where.empty() ? "" : where + ": ") + what);
  }
  void PushField(const std::string& name) override { fields_.push_back(name); }
  void PopField() override { fields_.pop_back(); }
  // The target may not be built yet, so the setter is kept for Resolve. The field path is copied
  // along because by then the scopes that made it are closed, and an error would otherwise not say
  // which field held the reference.
  void DeferObjectRef(const std::string& path, std::function<void(GameObject*)> set) override {
    refs_.push_back({path, std::move(set), fields_});
  }
  void CheckTemplate(const std::string& path) override {
    if (!Assets::IsSafePath(path)) Fail("template path '" + path + "' is not a path inside assets/templates");
    if (!assets_.TemplateExists(path)) Fail("missing template '" + path + "'");
    // `checking` grows by one for each check nested in another, so its size is the length of the
    // current chain. Stopping here keeps a long chain of references from exhausting the call
    // stack.
    if (impl_.checking.size() > kMaxTemplateChain)
      Fail("templates refer to templates more than " + std::to_string(kMaxTemplateChain) + " deep");
    try {
      // Checks a template that is referred to, not embedded: Assets builds a throwaway copy, and
      // any failure is wrapped with the field of this file that named it.
      assets_.CheckTemplate(world_, path);
    } catch (const LoadError& e) {
      Fail(std::string("template '") + path + "' does not load: " + e.what());
    }
  }
  bool TemplateExists(const std::string& path) override { return assets_.TemplateExists(path); }
  void CheckSprite(const std::string& name) override {
    if (!assets_.SpriteExists(name)) Fail("missing sprite '" + name + "'");
  }
  void CheckClip(const std::string& name) override {
    if (!assets_.ClipExists(name)) Fail("missing sound clip '" + name + "'");
  }
  // Asking for the animation parses and caches it, so a broken file is reported against the field
  // that uses it.
  void CheckAnimation(const std::string& name) override {
    try {
      assets_.Animation(name);
    } catch (const LoadError& e) {
      Fail(std::string("animation '") + name + "' does not load: " + e.what());
    }
  }
  bool HasMethod(const GameObject* obj, const std::string& method) override {
    for (auto& c : obj->components())
      if (c->type().findMethod(method)) return true;
    return false;
  }

  // Builds one object tree from data; `parent` may be null.
  GameObject* Build(const json& node, GameObject* parent) {
    if (!node.is_object()) Fail("expected an object");
    // Counts in the shared Impl, so objects of an embedded template add to the depth of the one
    // around it. The destructor takes the count back on exceptions as well; without that, one
    // failed load would shrink the depth left for later ones.
    struct Deeper {
      int& d;
      explicit Deeper(int& depth) : d(depth) { ++d; }
      ~Deeper() { --d; }
    } deeper(impl_.depth);
    if (impl_.depth > kMaxDepth) Fail("objects are nested more than " + std::to_string(kMaxDepth) + " deep");
    // A node with "template" is a copy of another file with changes on top, and has its own set of
    // permitted keys: no "components" or "children", but "overrides".
    if (node.contains("template")) return BuildEmbedded(node, parent);
    static const std::set<std::string> keys = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                               "components", "children", "comment"};
    for (auto& [k, v] : node.items())
      if (!keys.count(k)) Fail("unknown object key '" + k + "'");
    GameObject* o = world_.NewDetachedObject("Object");
    // Recorded at once, before anything can fail, so that DiscardAll finds the object whatever
    // goes wrong next.
    built_.push_back(o->key());
    if (parent) o->SetParent(parent, false);
    // Runs before the children are built because the scope around them uses the object's name in
    // its messages.
    ReadObjectKeys(node, o);
    if (const json* v = Member(node, "components")) {
      FieldScope s(*this, "components");
      const json& comps = *v;
      if (!comps.is_array()) Fail("expected a list");
      for (size_t i = 0; i < comps.size(); ++i) BuildComponent(comps[i], o, i);
    }
    if (const json* v = Member(node, "children")) {
      FieldScope s(*this, o->name + ".children");
      const json& ch = *v;
      if (!ch.is_array()) Fail("expected a list");
      for (size_t i = 0; i < ch.size(); ++i) {
        FieldScope s2(*this, "[" + std::to_string(i) + "]");
        Build(ch[i], o);
      }
    }
    return o;
  }

  // The node's value under `key`, or null: one look-up where contains()
  // and [] take two (copies made mid-battle build many nodes).
  static const json* Member(const json& node, const char* key) {
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
  }

  // Sets just the keys that are present. That lets Build use it on a new object and BuildEmbedded
  // use it on a finished copy, where absent keys leave the embedded template's own values alone.
  void ReadObjectKeys(const json& node, GameObject* o) {
    if (const json* v = Member(node, "name")) {
      FieldScope s(*this, "name");
      Codec<std::string>::read(DataNode(v), o->name, *this);
    }
    if (const json* v = Member(node, "tag")) {
      FieldScope s(*this, "tag");
      Codec<std::string>::read(DataNode(v), o->tag, *this);
    }
    if (const json* v = Member(node, "layer")) {
      FieldScope s(*this, "layer");
      Codec<int>::read(DataNode(v), o->layer, *this);
    }
    if (const json* v = Member(node, "active")) {
      FieldScope s(*this, "active");
      bool a = true;
      Codec<bool>::read(DataNode(v), a, *this);
      o->SetActive(a);
    }
    if (const json* v = Member(node, "position")) {
      FieldScope s(*this, "position");
      Vec3 p;
      Codec<Vec3>::read(DataNode(v), p, *this);
      o->setLocalPosition(p);
    }
    if (const json* v = Member(node, "rotation")) {
      FieldScope s(*this, "rotation");
      float r = 0;
      Codec<float>::read(DataNode(v), r, *this);
      o->setLocalRotation(r);
    }
    // A single number scales x and y and leaves z at 1: 2 gives (2, 2, 1). A list is read as a
    // Vec3, and if it has two entries z is set to 1 afterwards, whatever the reader left there, so
    // a flat scale does not flatten z.
    if (const json* v = Member(node, "scale")) {
      FieldScope s(*this, "scale");
      Vec3 sc{1, 1, 1};
      const json& j = *v;
      if (j.is_number()) {
        Codec<float>::read(DataNode(&j), sc.x, *this);
        sc.y = sc.x;
      } else
        Codec<Vec3>::read(DataNode(&j), sc, *this);
      if (j.is_array() && j.size() == 2) sc.z = 1;
      o->setLocalScale(sc);
    }
  }

  // The fields are read while the component is still held by the unique_ptr, and it joins the
  // object after that. A bad field therefore frees the component here and never leaves a half-read
  // one on the object.
  void BuildComponent(const json& cj, GameObject* o, size_t index) {
    FieldScope s(*this, "[" + std::to_string(index) + "]");
    const json* type = cj.is_object() ? Member(cj, "type") : nullptr;
    if (!type || !type->is_string()) Fail("a component needs a \"type\"");
    std::string typeName = type->get<std::string>();
    const TypeInfo* info = TypeRegistry::get().find(typeName);
    // A type can be registered without a `make`; such a type cannot stand in a component list and
    // is reported like an unknown name.
    if (!info || !info->make) Fail("unknown component '" + typeName + "'");
    FieldScope s2(*this, "(" + typeName + ")");
    std::unique_ptr<Component> c = info->make();
    ReadFields(*info, c.get(), cj, "type");
    o->AddComponentRaw(std::move(c));
  }

  // Shared by new components and by overrides. `self` comes from the type's own conversion because
  // field readers work on an untyped pointer to the concrete object. `skip` names a key that is
  // not a field, such as the "type" of a component entry.
  void ReadFields(const TypeInfo& info, Component* c, const json& cj, std::string_view skip) {
    void* self = info.self(c);
    for (auto& [k, v] : cj.items()) {
      if (k == skip) continue;
      const FieldInfo* f = info.findField(k);
      if (!f) Fail("unknown field '" + k + "' of " + info.name);
      FieldScope fs(*this, k);
      f->read(self, DataNode(&v), *this);
    }
  }

  // Places a copy of another template into this tree: build it through Assets, hang it under the
  // parent, apply the object keys, then the overrides. The order matters, since the later steps
  // replace values the template brought with it.
  GameObject* BuildEmbedded(const json& node, GameObject* parent) {
    static const std::set<std::string> keys = {"template", "name", "tag", "layer", "active", "position",
                                               "rotation", "scale", "overrides", "comment"};
    for (auto& [k, v] : node.items())
      if (!keys.count(k)) Fail("unknown key '" + k + "' of an embedded template");
    std::string path;
    {
      FieldScope s(*this, "template");
      Codec<std::string>::read(DataNode(&node["template"]), path, *this);
      if (!Assets::IsSafePath(path)) Fail("template path '" + path + "' is not a path inside assets/templates");
      if (!assets_.TemplateExists(path)) Fail("missing template '" + path + "'");
      auto& chain = impl_.building;
      // `building` lists the templates open right now, outermost first. Meeting `path` in it means
      // that building would never end, so this has to come before BuildTemplate. With a open, b
      // inside it and a wanted again, the message shows "a > b > a".
      if (std::find(chain.begin(), chain.end(), path) != chain.end()) {
        std::string loop;
        for (auto it = std::find(chain.begin(), chain.end(), path); it != chain.end(); ++it) loop += *it + " > ";
        Fail("template '" + path + "' embeds itself (" + loop + path + ")");
      }
    }
    GameObject* o;
    try {
      // The nested build uses its own BuildContext: references inside the embedded file are
      // resolved below its own root, and its own failure frees its own objects. The finished root
      // is then recorded here, since from now on this context has to free it on failure.
      o = assets_.BuildTemplate(world_, path);
    } catch (const LoadError& e) {
      FieldScope s(*this, "template");
      Fail(std::string("template '") + path + "' does not load: " + e.what());
    }
    built_.push_back(o->key());
    if (parent) o->SetParent(parent, false);
    ReadObjectKeys(node, o);
    if (node.contains("overrides")) {
      FieldScope s(*this, "overrides");
      const json& ov = node["overrides"];
      if (!ov.is_object()) Fail("expected an object of component type to fields");
      // Overrides reach components on the embedded root alone, not on its children, and with
      // several of one type the first is taken. References in them are deferred in this context,
      // so their paths start from the outer tree, not from the embedded root.
      for (auto& [typeName, fields] : ov.items()) {
        FieldScope s2(*this, typeName);
        Component* target = nullptr;
        for (auto& c : o->components())
          if (c->type().name == typeName) {
            target = c.get();
            break;
          }
        if (!target) Fail("the embedded template has no " + typeName + " on its root");
        if (!fields.is_object()) Fail("expected an object of fields");
        ReadFields(target->type(), target, fields, "");
        // The component already went through a full build with the template's own values, so it is
        // told once the replaced fields are in.
        target->ReloadData();
      }
    }
    return o;
  }

  // Resolves deferred references against `roots` (templates: one root,
  // paths start below it; scenes: the first name is a root's).
  void Resolve(const std::vector<GameObject*>& roots, bool sceneMode) {
    for (auto& r : refs_) {
      auto saved = fields_;
      // Puts back the field path saved with the reference, so a dangling one is reported at the
      // field that holds it.
      fields_ = r.fields;
      GameObject* target = nullptr;
      if (!sceneMode) {
        target = roots[0]->FindChild(r.path);
      } else {
        // For "Army/Flag" the root must be named "Army" and "Flag" is looked for below it; a path
        // without a slash means the root itself. Roots may share a name, so the search goes on to
        // the next one when the rest of the path is not found.
        std::string_view p = r.path;
        size_t slash = p.find('/');
        std::string_view first = p.substr(0, slash);
        for (auto* root : roots)
          if (root->name == first) {
            target = slash == std::string_view::npos ? root : root->FindChild(p.substr(slash + 1));
            if (target) break;
          }
      }
      if (!target) Fail("dangling reference '" + r.path + "': no such object");
      r.set(target);
      fields_ = saved;
    }
    refs_.clear();
  }

  // Each component's own checks, then every template its code builds.
  void ValidateAll(GameObject* o) {
    for (auto& c : o->components()) {
      FieldScope s(*this, o->name + "(" + c->type().name + ")");
      c->Validate(*this);
      for (const CodePath* p : CodePaths::All())
        if (p->BuiltBy(c->type().name, templatePath_))
          for (auto& member : assets_.CodePathMembers(*p)) CheckCodePath(member, c->type().name);
    }
    for (auto* ch : o->children()) ValidateAll(ch);
  }

  void CheckCodePath(const std::string& path, const std::string& builder) {
    try {
      assets_.CheckTemplate(world_, path);
    } catch (const LoadError& e) {
      Fail("template '" + path + "', which " + builder + " builds, does not load: " + e.what());
    }
  }

  // Frees what was built so far. Discarding a root frees its children, so
  // each object is looked up by key, never through a freed parent.
  void DiscardAll() {
    // Objects of one tree share a root, so the first key frees them all and the remaining keys
    // fail IsAlive and are skipped. An embedded copy not yet hung under its parent is its own root
    // and is freed by its own key.
    for (auto key : built_) {
      if (!world_.IsAlive(key)) continue;
      GameObject* o = world_.ObjectAt(key);
      GameObject* root = o;
      while (root->parent()) root = root->parent();
      world_.DiscardDetached(root);
    }
    built_.clear();
  }

 private:
  struct PendingRef {
    std::string path;
    std::function<void(GameObject*)> set;
    std::vector<std::string> fields;
  };
  Assets& assets_;
  Assets::Impl& impl_;
  World& world_;
  std::string file_, templatePath_;
  std::vector<std::string> fields_;
  std::vector<PendingRef> refs_;
  std::vector<ObjectKey> built_;
};

}  // namespace

Assets::Assets(std::string root) : root_(std::move(root)), impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
Assets::~Assets() = default;

// Checks names from data before they become part of a file path. "units/archer 1" passes;
// "/units", "units/", "a//b" and "../a" do not. A backslash is refused as well, so names use '/'
// on each platform.
bool Assets::IsSafePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.back() == '/') return false;
  for (char c : path)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/' || c == ' ')) return false;
  // no empty, "." or ".." segments (dots are refused above, so only empties remain)
  return path.find("//") == std::string_view::npos;
}

static std::string TemplateFile(const std::string& root, std::string_view path) {
  return root + "/templates/" + std::string(path) + ".json";
}

bool Assets::TemplateExists(std::string_view path) const {
  if (!IsSafePath(path)) return false;
  // A file already read is there; copies made mid-battle ask no disk.
  std::string file = TemplateFile(root_, path);
  // The key has to be spelled just as LoadJsonFile stores it, which is why both go through
  // TemplateFile.
  return impl_->files.count(file) || IsFile(file);
}

namespace {

// Builds the document like the library's own parser, but keeps where it
// failed and the last key read, so every error names the file, the place
// and the field (a number too large for a double included).
class TrackingSax : public nlohmann::detail::json_sax_dom_parser<json> {
 public:
  // The false switches off the base parser's exceptions, so errors arrive in parse_error below.
  // The base methods are not virtual; ours are called because sax_parse is a template on the
  // handler's type.
  explicit TrackingSax(json& root) : json_sax_dom_parser(root, false) {}
  bool key(string_t& k) {
    lastKey = k;
    return json_sax_dom_parser::key(k);
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& /*token*/, const Exception& ex) {
    failedAt = position;
    what = ex.what();
    return false;
  }
  std::string lastKey, what;
  std::size_t failedAt = 0;
};

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax
// error ..." -> "syntax error ..."
std::string LibraryReason(std::string what) {
  if (size_t b = what.find("] "); what.rfind("[json.exception", 0) == 0 && b != std::string::npos) what = what.substr(b + 2);
  if (size_t c = what.find(": "); what.rfind("parse error", 0) == 0 && c != std::string::npos) what = what.substr(c + 2);
  return what;
}

// `file` is the path on disk and the cache key, `shown` the name used in errors. After the first
// read the disk is not asked again, so later edits are not seen. A document enters the cache only
// after it parsed, so a failed file is tried again on the next call.
const json& LoadJsonFile(Assets::Impl& impl, const std::string& file, const std::string& shown) {
  auto it = impl.files.find(file);
  if (it != impl.files.end()) return *it->second;
  std::ifstream in(file, std::ios::binary);
  if (!in) throw LoadError(shown + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  auto j = std::make_unique<json>();
  TrackingSax sax(*j);
  if (!json::sax_parse(text, &sax) || !sax.what.empty()) {
    std::string field = sax.lastKey.empty() ? "" : " (after \"" + sax.lastKey + "\")";
    // The library's position counts the bytes read, starting at 1, while LineColumn wants an
    // offset from 0: position 5 means offset 4. The last key read is added because the place alone
    // is hard to find in a long file.
    throw LoadError(shown + ": malformed JSON at " + LineColumn(text, sax.failedAt > 0 ? sax.failedAt - 1 : 0) + field +
                    ": " + LibraryReason(sax.what));
  }
  const json& ref = *j;
  impl.files[file] = std::move(j);
  return ref;
}

// Any error of the JSON library that slips past the checks still becomes a
// load error of the file.
template <class F>
auto Guarded(const std::string& shown, F&& f) {
  try {
    return f();
  } catch (const json::exception& e) {
    throw LoadError(shown + ": " + LibraryReason(e.what()));
  }
}

}  // namespace

// Finds the name the built root would have without building it. The file's own "name" comes first,
// as it would replace the embedded one; otherwise the embedded template is asked, and "Object" is
// the name Build gives when no name is set. A missing template gives "".
std::string Assets::TemplateName(std::string_view path) {
  if (!TemplateExists(path)) return "";
  const json& j = LoadJsonFile(*impl_, TemplateFile(root_, path), "assets/templates/" + std::string(path) + ".json");
  if (j.is_object() && j.contains("name") && j["name"].is_string()) return j["name"].get<std::string>();
  if (j.is_object() && j.contains("template") && j["template"].is_string()) return TemplateName(j["template"].get<std::string>());
  return "Object";
}

// Returns a detached root that the caller has to place or discard, or null if there is no such
// template. A template that exists but is faulty throws LoadError. Building does not mark a
// template as checked; CheckTemplate does that.
GameObject* Assets::BuildTemplate(World& world, std::string_view path) {
  if (!TemplateExists(path)) return nullptr;
  std::string shown = "assets/templates/" + std::string(path) + ".json";
  return Guarded(shown, [&] {
    const json& j = LoadJsonFile(*impl_, TemplateFile(root_, path), shown);
    BuildContext ctx(*this, *impl_, world, shown, std::string(path));
    // A template checked once builds the same checked tree every time: the
    // arrows of a battle are not checked again shot by shot.
    bool checked = impl_->checked.count(std::string(path)) > 0;
    // Pushed after the file has loaded, so a read error leaves nothing to take off. From here each
    // way out must pop it, or a later embed of this path would be reported as a loop.
    impl_->building.emplace_back(path);
    GameObject* root = nullptr;
    try {
      root = ctx.Build(j, nullptr);
      // References are resolved for each copy, checked or not, because each copy has to point at
      // its own objects. ValidateAll comes last since it looks at the finished tree.
      ctx.Resolve({root}, false);
      if (!checked) ctx.ValidateAll(root);
    } catch (...) {
      impl_->building.pop_back();
      ctx.DiscardAll();
      throw;
    }
    impl_->building.pop_back();
    return root;
  });
}

// Keeps a record of existing templates that code builds without an earlier check. Call it before
// the path is checked; afterwards it adds nothing.
void Assets::NoteBuiltByCode(std::string_view path) {
  std::string p(path);
  if (!impl_->checked.count(p) && TemplateExists(p)) impl_->builtUnchecked.insert(p);
}

const std::set<std::string>& Assets::BuiltUnchecked() const { return impl_->builtUnchecked; }

// Lists the templates a code path can mean. A plain path gives itself or nothing; a numbered one
// is found by scanning its folder. The result is kept per pattern, so files added later are not
// noticed.
const std::vector<std::string>& Assets::CodePathMembers(const CodePath& p) {
  auto it = impl_->familyMembers.find(p.pattern());
  if (it != impl_->familyMembers.end()) return it->second;
  std::vector<std::string> members;
  if (!p.numbered()) {
    if (TemplateExists(p.path())) members.push_back(p.path());
  } else {
    std::string_view prefix = p.prefix();
    size_t slash = prefix.rfind('/');
    // Keeps the slash, so that folder and file stem join into a template path: prefix
    // "shots/arrow" gives folder "shots/", and arrow2.json is tested as "shots/arrow2". Without a
    // slash the templates folder itself is scanned.
    std::string folder = slash == std::string_view::npos ? "" : std::string(prefix.substr(0, slash + 1));
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list in place of an
    // exception.
    for (auto& e : fs::directory_iterator(root_ + "/templates/" + folder, ec)) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      std::string path = folder + e.path().stem().string();
      if (p.Matches(path)) members.push_back(path);
    }
    // The system lists a folder in no fixed order; sorting makes the checks, and so the first
    // error, the same on each run.
    std::sort(members.begin(), members.end());
  }
  return impl_->familyMembers[p.pattern()] = std::move(members);
}

// Checks a template by building a copy and throwing it away. The path enters `checking` before the
// build so that references leading back here stop at once, and `checked` only after success, so a
// broken template fails again for the next one that refers to it.
void Assets::CheckTemplate(World& world, const std::string& path) {
  if (impl_->checked.count(path) || impl_->checking.count(path)) return;
  impl_->checking.insert(path);
  try {
    GameObject* o = BuildTemplate(world, path);
    if (o) world.DiscardDetached(o);
  } catch (...) {
    impl_->checking.erase(path);
    throw;
  }
  impl_->checking.erase(path);
  impl_->checked.insert(path);
}

namespace {
// Reads the scene list on first use. A scene's position in the list is its build index.
void LoadSceneList(Assets::Impl& impl, const std::string& root) {
  if (impl.scenesLoaded) return;
  const json& j = LoadJsonFile(impl, root + "/scenes/build.json", "assets/scenes/build.json");
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    throw LoadError("assets/scenes/build.json: scenes: expected a list of scene names");
  for (auto& s : j["scenes"]) {
    if (!s.is_string()) throw LoadError("assets/scenes/build.json: scenes: expected a list of scene names");
    impl.scenes.push_back(s.get<std::string>());
  }
  impl.scenesLoaded = true;
}
}  // namespace

int Assets::sceneCount() {
  LoadSceneList(*impl_, root_);
  return static_cast<int>(impl_->scenes.size());
}

std::string Assets::sceneName(int buildIndex) {
  LoadSceneList(*impl_, root_);
  // An index outside the list gives "", which BuildScene turns into a LoadError.
  if (buildIndex < 0 || buildIndex >= int(impl_->scenes.size())) return "";
  return impl_->scenes[buildIndex];
}

// The first match counts if a name is listed twice; -1 means the scene is not in the list.
int Assets::sceneIndex(std::string_view name) {
  LoadSceneList(*impl_, root_);
  for (size_t i = 0; i < impl_->scenes.size(); ++i)
    if (impl_->scenes[i] == name) return static_cast<int>(i);
  return -1;
}

// Builds each root of a scene and returns them detached; the caller takes them over. Unlike a
// template, a scene is validated on each build.
std::vector<GameObject*> Assets::BuildScene(World& world, int buildIndex) {
  std::string name = sceneName(buildIndex);
  if (name.empty()) throw LoadError("assets/scenes/build.json: no scene with build index " + std::to_string(buildIndex));
  std::string shown = "assets/scenes/" + name + ".json";
  return Guarded(shown, [&] {
  const json& j = LoadJsonFile(*impl_, root_ + "/scenes/" + name + ".json", shown);
  BuildContext ctx(*this, *impl_, world, shown);
  std::vector<GameObject*> roots;
  try {
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
      ctx.Fail("expected { \"objects\": [ ... ] }");
    FieldScope s(ctx, "objects");
    for (size_t i = 0; i < j["objects"].size(); ++i) {
      FieldScope s2(ctx, "[" + std::to_string(i) + "]");
      roots.push_back(ctx.Build(j["objects"][i], nullptr));
    }
    // Waits until all roots exist, so an object in the first root can refer to one in the last. If
    // any step fails, DiscardAll frees the roots already built too.
    ctx.Resolve(roots, true);
    for (auto* r : roots) ctx.ValidateAll(r);
  } catch (...) {
    ctx.DiscardAll();
    throw;
  }
  return roots;
  });
}

// ---------------------------------------------------------------- sprites, clips

bool Assets::SpriteExists(const std::string& name) const { return !SpriteFile(name).empty(); }

std::string Assets::SpriteFile(const std::string& name) const {
  if (!IsSafePath(name)) return "";
  // Found once, known from then on: every copy of a template checks its sprites.
  if (auto it = impl_->spriteFiles.find(name); it != impl_->spriteFiles.end()) return it->second;
  // With both files present the .svg is taken.
  for (const char* ext : {".svg", ".png"}) {
    std::string f = root_ + "/sprites/" + name + ext;
    if (IsFile(f)) return impl_->spriteFiles[name] = f;
  }
  return "";
}

bool Assets::ClipExists(const std::string& name) const { return !ClipFile(name).empty(); }

std::string Assets::ClipFile(const std::string& name) const {
  if (!IsSafePath(name)) return "";
  // A .wav is preferred to an .ogg. Clips are not remembered, so each call asks the disk.
  for (const char* ext : {".wav", ".ogg"}) {
    std::string f = root_ + "/sounds/" + name + ext;
    if (IsFile(f)) return f;
  }
  return "";
}

// ---------------------------------------------------------------- animations

namespace {

// Turns an animation document into an AnimController. Each helper is handed the place it reads as
// text, such as "clips.walk.tracks[0]", so errors can name it without a field stack.
class AnimParser {
 public:
  AnimParser(Assets& a, std::string file) : assets_(a), file_(std::move(file)) {}
  [[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw LoadError(file_ + ": " + where + ": " + what);
  }
  float Num(const json& j, const std::string& where) {
    if (!j.is_number()) Fail(where, "expected a number");
    double v = j.get<double>();
    if (!(std::fabs(v) <= kMaxDataNumber)) Fail(where, "number out of range");
    return static_cast<float>(v);
  }
  template <class T, class F>
  void Keys(const json& tr, const char* key, std::vector<std::pair<float, T>>& out, const std::string& where, F read) {
    if (!tr.contains(key)) return;
    const json& list = tr[key];
    std::string w = where + "." + key;
    if (!list.is_array()) Fail(w, "expected a list of keys");
    for (size_t i = 0; i < list.size(); ++i) {
      const json& k = list[i];
      std::string wi = w + "[" + std::to_string(i) + "]";
      // Two entries are demanded here so that the readers may use k[1] without testing for it.
      if (!k.is_array() || k.size() < 2) Fail(wi, "expected [time, value...]");
      out.push_back({Num(k[0], wi), read(k, wi)});
    }
  }

  std::unique_ptr<AnimController> Parse(const json& j, const std::string& name) {
    auto c = std::make_unique<AnimController>();
    c->file = file_;
    if (!j.is_object()) Fail("(root)", "expected an object");
    for (auto& [k, v] : j.items())
      if (k != "clips" && k != "states" && k != "start" && k != "comment") Fail(k, "unknown key");
    if (!j.contains("clips") || !j["clips"].is_object()) Fail("clips", "expected an object of clips");
    // Clips come before states because each state's clip name is looked up among them.
    for (auto& [cname, cj] : j["clips"].items()) c->clips[cname] = ParseClip(cj, "clips." + cname);
    if (!j.contains("states") || !j["states"].is_array()) Fail("states", "expected a list of states");
    for (size_t i = 0; i < j["states"].size(); ++i) {
      const json& sj = j["states"][i];
      std::string w = "states[" + std::to_string(i) + "]";
      if (!sj.is_object()) Fail(w, "expected an object");
      AnimState s;
      for (auto& [k, v] : sj.items()) {
        if (k == "name" && v.is_string()) s.name = v;
        else if (k == "clip" && v.is_string()) s.clip = v;
        else if (k == "change" && v.is_number_integer() && std::fabs(v.get<double>()) <= INT_MAX) s.change = v;
        else if (k == "trigger" && v.is_string()) s.trigger = v;
        else if (k == "then" && v.is_string()) s.then = v;
        else Fail(w + "." + k, "unknown key or wrong type");
      }
      if (s.name.empty()) Fail(w + ".name", "a state needs a name");
      if (!c->clips.count(s.clip)) Fail(w + ".clip", "no clip '" + s.clip + "'");
      c->states.push_back(s);
    }
    // A second pass, since "then" may name a state that stands later in the list.
    for (size_t i = 0; i < c->states.size(); ++i)
      if (!c->states[i].then.empty() && !c->findState(c->states[i].then))
        Fail("states[" + std::to_string(i) + "].then", "no state '" + c->states[i].then + "'");
    if (c->states.empty()) Fail("states", "needs at least one state");
    // The first state is the start unless "start" names another; the list was just checked not to
    // be empty. The final look-up covers both cases.
    c->start = c->states[0].name;
    if (j.contains("start")) {
      if (!j["start"].is_string()) Fail("start", "expected a state name");
      c->start = j["start"].get<std::string>();
    }
    if (!c->findState(c->start)) Fail("start", "no state '" + c->start + "'");
    (void)name;
    return c;
  }

  AnimClip ParseClip(const json& cj, const std::string& where) {
    AnimClip clip;
    if (!cj.is_object()) Fail(where, "expected an object");
    for (auto& [k, v] : cj.items())
      if (k != "length" && k != "loop" && k != "tracks" && k != "events") Fail(where + "." + k, "unknown key");
    if (cj.contains("length")) clip.length = Num(cj["length"], where + ".length");
    // Also covers a clip that gives no length and keeps the default of AnimClip.
    if (clip.length <= 0) Fail(where + ".length", "must be above 0");
    if (cj.contains("loop")) {
      if (!cj["loop"].is_boolean()) Fail(where + ".loop", "expected true or false");
      clip.loop = cj["loop"];
    }
    if (cj.contains("tracks")) {
      if (!cj["tracks"].is_array()) Fail(where + ".tracks", "expected a list");
      for (size_t i = 0; i < cj["tracks"].size(); ++i) {
        const json& tj = cj["tracks"][i];
        std::string w = where + ".tracks[" + std::to_string(i) + "]";
        if (!tj.is_object()) Fail(w, "expected an object");
        for (auto& [k, v] : tj.items())
          if (k != "target" && k != "sprites" && k != "offset" && k != "rotation" && k != "scale" && k != "alpha")
            Fail(w + "." + k, "unknown key");
        AnimTrack t;
        if (tj.contains("target")) {
          if (!tj["target"].is_string()) Fail(w + ".target", "expected a string");
          t.target = tj["target"];
        }
        Keys(tj, "sprites", t.sprites, w, [&](const json& k, const std::string& wi) {
          if (!k[1].is_string()) Fail(wi, "expected [time, sprite name]");
          std::string s = k[1];
          // Sprites are looked up while parsing, so a missing picture shows up at load and not
          // when its key is played.
          if (!assets_.SpriteExists(s)) Fail(wi, "missing sprite '" + s + "'");
          return s;
        });
        Keys(tj, "offset", t.offset, w, [&](const json& k, const std::string& wi) {
          if (k.size() != 3) Fail(wi, "expected [time, x, y]");
          return Vec2{Num(k[1], wi), Num(k[2], wi)};
        });
        Keys(tj, "scale", t.scale, w, [&](const json& k, const std::string& wi) {
          if (k.size() != 3) Fail(wi, "expected [time, x, y]");
          return Vec2{Num(k[1], wi), Num(k[2], wi)};
        });
        Keys(tj, "rotation", t.rotation, w, [&](const json& k, const std::string& wi) { return Num(k[1], wi); });
        Keys(tj, "alpha", t.alpha, w, [&](const json& k, const std::string& wi) { return Num(k[1], wi); });
        clip.tracks.push_back(std::move(t));
      }
    }
    if (cj.contains("events")) {
      std::vector<std::pair<float, std::string>> ev;
      Keys(cj, "events", ev, where, [&](const json& k, const std::string& wi) {
        if (!k[1].is_string()) Fail(wi, "expected [time, method name]");
        return k[1].get<std::string>();
      });
      // Events may be written in any order and are sorted by time. The stable sort keeps file
      // order among equals: times 0.5, 0.2, 0.5 become 0.2 and then the two 0.5 entries as
      // written.
      std::stable_sort(ev.begin(), ev.end(), [](auto& a, auto& b) { return a.first < b.first; });
      clip.events = ev;
    }
    return clip;
  }

 private:
  Assets& assets_;
  std::string file_;
};

}  // namespace

// Parses an animation on first use and returns the same object afterwards. It is stored only once
// Parse has succeeded, so a faulty file throws on each request. The reference stays valid because
// the map holds a pointer, not the object.
const AnimController& Assets::Animation(const std::string& name) {
  auto it = impl_->anims.find(name);
  if (it != impl_->anims.end()) return *it->second;
  std::string shown = "assets/animations/" + name + ".json";
  if (!IsSafePath(name) || !IsFile(root_ + "/animations/" + name + ".json"))
    throw LoadError(shown + ": missing animation '" + name + "'");
  auto c = Guarded(shown, [&] {
    const json& j = LoadJsonFile(*impl_, root_ + "/animations/" + name + ".json", shown);
    AnimParser p(*this, shown);
    return p.Parse(j, name);
  });
  const AnimController& ref = *c;
  impl_->anims[name] = std::move(c);
  return ref;
}

// Loads everything once to find faulty data: rule files, templates, animations and then the listed
// scenes. The first LoadError ends the run, so one call reports one problem.
void Assets::ValidateAll(World& world) {
  ReadLayerRules(root_);
  ReadCrowdRules(root_);
  std::vector<std::string> templates, anims;
  if (IsFolder(root_ + "/templates"))
    for (auto& e : fs::recursive_directory_iterator(root_ + "/templates"))
      if (e.is_regular_file() && e.path().extension() == ".json") {
        // Turns a file into a template path, for example "units/archer.json" into "units/archer".
        // generic_string writes '/' on each platform, which IsSafePath demands.
        std::string rel = fs::relative(e.path(), root_ + "/templates").replace_extension("").generic_string();
        templates.push_back(rel);
      }
  std::sort(templates.begin(), templates.end());
  for (auto& t : templates) CheckTemplate(world, t);
  if (IsFolder(root_ + "/animations"))
    for (auto& e : fs::directory_iterator(root_ + "/animations"))
      if (e.is_regular_file() && e.path().extension() == ".json") Animation(e.path().stem().string());
  // Without a scene list there are no scenes to check; asking for the count would throw.
  if (!IsFile(root_ + "/scenes/build.json")) return;
  for (int i = 0; i < sceneCount(); ++i) {
    // The scenes are built for their checks alone, so their roots are freed at once.
    for (auto* o : BuildScene(world, i)) world.DiscardDetached(o);
  }
}

}  // namespace eng
