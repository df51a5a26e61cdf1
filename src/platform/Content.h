// Scenes and templates are data: JSON object trees (comments allowed) under content/scenes
// and content/templates. Each object node:
//
//   { "name": "Game", "tag": "Untagged", "layer": 0, "active": true,
//     "position": [0,0,0], "rotation": [0,0,0], "scale": [1,1,1],
//     "template": "optional/template/name",      // copy a template here, then apply this node
//     "survivesLoad": false,
//     "components": [ { "type": "Game", "MaxHealth": 100 } ],
//     "children": [ ... ] }
//
// A component entry whose type the copied template already has sets fields on it instead of
// adding another. "enabled": false makes a component start switched off. Object references in fields are paths from the tree's root ("." is the root).
#pragma once
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace sk {

class Engine;
class GameObject;
class Transform;

struct ContentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Content {
 public:
  static constexpr size_t kMaxFileBytes = size_t(16) << 20;  // far above any scene or template

  explicit Content(std::string root);
  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const;

  // Parsed files are cached; throws ContentError naming the file on a read or parse error.
  const nlohmann::json& sceneJson(const std::string& name);
  const nlohmann::json& templateJson(const std::string& name);
  bool hasTemplate(const std::string& name) const;
  bool hasScene(const std::string& name) const;
  std::vector<std::string> listTemplates() const;
  std::vector<std::string> listScenes() const;

  // Builds a scene's objects into the engine (not awake yet: the caller wakes them).
  std::vector<GameObject*> buildScene(Engine& e, const std::string& name);
  // Builds a template's tree under `parent`; `prototype` builds a dormant copy.
  GameObject* buildTemplate(Engine& e, const std::string& name, Transform* parent, bool prototype);

 private:
  const nlohmann::json& load(const std::string& file);
  std::string root_;
  std::map<std::string, nlohmann::json> cache_;
};

}  // namespace sk
