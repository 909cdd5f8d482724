// Game data under assets/: templates, scenes, animations, sprites, sounds.
// Template and scene files are JSON object trees:
//
//   { "name": "Arrow", "tag": "", "layer": 0, "active": true,
//     "position": [x, y, z], "rotation": deg, "scale": [x, y, z],
//     "components": [ { "type": "SpriteRenderer", "sprite": "arrow", ... } ],
//     "children": [ ... ] }
//
// A child may instead embed another template:
//   { "template": "Node", "name": "Node3", "position": [..],
//     "overrides": { "Turret": { "cost": 70 } } }
// Scene files hold { "objects": [ ...roots ] }; assets/scenes/build.json
// lists the scene names by build index.
//
// Object references are paths of child names from the tree's root ("." is
// the root; in a scene, the first name is a root object's).
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawing.h"
#include "platform/reflect.h"

namespace eng {

class World;
class GameObject;
class CodePath;

class Assets {
 public:
  explicit Assets(std::string root);
  ~Assets();
  const std::string& root() const { return root_; }

  // A template path may hold letters, digits, '_', '-', ' ' and '/', and
  // never leaves assets/.
  static bool IsSafePath(std::string_view path);
  bool TemplateExists(std::string_view path) const;
  // The object name of a template's root ("" if it does not exist).
  std::string TemplateName(std::string_view path);
  // Builds a detached copy (no hooks run, not in the scene). Null if the
  // template does not exist; throws LoadError for bad data.
  GameObject* BuildTemplate(World& world, std::string_view path);
  // Builds a scene's roots detached.
  std::vector<GameObject*> BuildScene(World& world, int buildIndex);
  int sceneCount();
  std::string sceneName(int buildIndex);
  int sceneIndex(std::string_view name);

  const AnimController& Animation(const std::string& name);
  bool SpriteExists(const std::string& name) const;
  std::string SpriteFile(const std::string& name) const;
  bool ClipExists(const std::string& name) const;
  std::string ClipFile(const std::string& name) const;

  // Loads and checks every template, scene and animation; throws the first
  // LoadError.
  void ValidateAll(World& world);
  // Checks one template and everything it refers to, once.
  void CheckTemplate(World& world, const std::string& path);
  // Templates copied into a scene that no check reached before (a path the
  // code builds but nobody registered): bad data in them would only show
  // when they are built. The soak and mutation runs report them.
  void NoteBuiltByCode(std::string_view path);
  const std::set<std::string>& BuiltUnchecked() const;
  // The templates on disk a code path stands for (a numbered one: every
  // member present).
  const std::vector<std::string>& CodePathMembers(const CodePath& p);

  struct Impl;  // private to assets.cpp

 private:
  std::string root_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
