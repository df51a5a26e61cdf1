/*
 * Reads scene and template JSON, caches it, and builds object trees from it in the engine. Each
 * file is built with its own Build record: buildNode makes the objects top down and
 * applyComponents sets their fields, and resolveAll then runs the reference fixups, once the whole
 * tree exists. A node that names a template starts a nested build with its own record. An
 * exception during a build discards that build's objects and reaches the caller as a ContentError.
 * Nothing is woken here.
 */
#include "platform/Content.h"

#include <filesystem>
#include <functional>
#include <set>

#include "platform/Engine.h"
#include "platform/Fields.h"
#include "platform/Files.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace sk {

Content::Content(std::string root) : root_(std::move(root)) {}

std::string Content::path(const std::string& relative) const { return files::join(root_, relative); }

// The returned reference stays good while nested templates add files to the cache, because map
// nodes do not move. A file that fails is not cached, so the next call reads it again.
const json& Content::load(const std::string& file) {
  auto it = cache_.find(file);
  if (it != cache_.end()) return it->second;
  files::ReadResult text = files::readFile(path(file), kMaxFileBytes);
  if (!text.ok()) throw ContentError(file + ": cannot be read (" + text.why + ")");
  json j;
  try {
    j = json::parse(text.text, nullptr, true, /*ignore_comments=*/true);
  } catch (const json::exception& e) {  // bad syntax, and numbers out of range
    throw ContentError(file + ": not valid JSON: " + e.what());
  }
  if (!j.is_object()) throw ContentError(file + ": expects an object at the top");
  return cache_.emplace(file, std::move(j)).first->second;
}

const json& Content::sceneJson(const std::string& name) { return load("scenes/" + name + ".json"); }
const json& Content::templateJson(const std::string& name) { return load("templates/" + name + ".json"); }
bool Content::hasTemplate(const std::string& name) const { return files::exists(path("templates/" + name + ".json")); }
bool Content::hasScene(const std::string& name) const { return files::exists(path("scenes/" + name + ".json")); }

// Names are relative to `dir`, without the extension and with forward slashes: ui/Menu.json gives
// "ui/Menu". Sorted, since directory iteration has no fixed order; a missing directory gives an
// empty list.
static std::vector<std::string> listJson(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  for (auto& e : fs::recursive_directory_iterator(dir, ec)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    std::string rel = fs::relative(e.path(), dir).replace_extension("").generic_string();
    out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}
std::vector<std::string> Content::listTemplates() const { return listJson(path("templates")); }
std::vector<std::string> Content::listScenes() const { return listJson(path("scenes")); }

namespace {

// The state of building one file. A nested template has its own, so its paths resolve only within
// its own tree.
struct Build {
  Engine& engine;
  Content& content;
  std::string file;
  bool prototype;
  LoadContext ctx;
  std::vector<GameObject*> roots;  // what paths resolve from
  int depth = 0;
  // The parent handed in for the file's top nodes, null in a scene; buildNode compares against it
  // to tell top nodes from children.
  Transform* topParent = nullptr;
  std::vector<Handle<GameObject>> created;  // top-level objects, discarded if the build fails
};

// Runs `f` and, when it throws, discards what this build made before passing the error on. A
// ContentError goes on unchanged, as it already names its file; other exceptions are wrapped with
// the file name. With nested templates each level clears its own objects as the error passes
// through.
template <class F>
auto guarded(Build& b, F&& f) {
  auto discardBuilt = [&] {
    for (auto& h : b.created)
      if (GameObject* o = h.get()) b.engine.discard(o);
  };
  try {
    return f();
  } catch (const ContentError&) {
    discardBuilt();
    throw;
  } catch (const std::exception& e) {
    // Whatever a value of the wrong type trips on is a load error of this file, never an abort.
    discardBuilt();
    throw ContentError(b.file + ": " + e.what());
  }
}

[[noreturn]] void fail(const Build& b, const std::string& where, const std::string& what) {
  throw ContentError(b.file + ": object '" + where + "': " + what);
}

GameObject* buildTemplateTree(Engine& e, Content& c, const std::string& name, Transform* parent, bool prototype,
                              int depth);

void applyComponents(Build& b, GameObject& o, const json& list, const std::string& where) {
  if (!list.is_array()) fail(b, where, "\"components\" expects a list");
  for (const json& cj : list) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
      fail(b, where, "each component needs a \"type\"");
    std::string type = cj["type"].get<std::string>();
    const ComponentType* t = ComponentRegistry::instance().find(type);
    if (!t) fail(b, where, "unknown component '" + type + "'");
    // A template copy already carrying this type gets its fields set instead.
    Component* comp = nullptr;
    for (auto& existing : o.components())
      if (&existing->type() == t) {
        comp = existing.get();
        break;
      }
    // The object's awakeDone_ is still unset during a build, so attaching a component does not
    // wake it; awake comes later and finds the fields set.
    if (!comp) comp = o.addComponent(type);
    for (auto& [key, value] : cj.items()) {
      if (key == "type") continue;
      const FieldDesc* f = t->findField(key);
      // A field the type itself declares as "enabled" takes precedence over this general switch.
      if (!f && key == "enabled") {
        // Every component may start switched off; its object's owner switches it on.
        if (!value.is_boolean()) fail(b, where, "component '" + type + "': \"enabled\" expects true or false");
        comp->setEnabled(value.get<bool>());
        continue;
      }
      if (!f) fail(b, where, "component '" + type + "': unknown field '" + key + "'");
      // A reference may name an object that is not built yet, so the context carries fixups that
      // resolveAll runs at the end.
      std::string err = f->set(*comp, value, b.ctx);
      if (!err.empty()) fail(b, where, "component '" + type + "': field '" + key + "' " + err);
    }
  }
}

Vec3 readVec(const Build& b, const json& j, const char* key, const std::string& where) {
  float f[3];
  std::string err = readFloats(j, f, 3);
  if (!err.empty()) fail(b, where, std::string("\"") + key + "\" " + err);
  return {f[0], f[1], f[2]};
}

// Builds one node and, through recursion, its children. The template copy comes first, so the
// node's own tag, placement and components override what the template set.
GameObject* buildNode(Build& b, const json& node, Transform* parent, const std::string& parentWhere) {
  static const std::set<std::string> kKeys = {"name", "tag", "layer", "active", "position", "rotation",
                                              "scale", "template", "components", "children", "survivesLoad"};
  std::string where = parentWhere.empty() ? "?" : parentWhere + "/?";
  if (!node.is_object()) fail(b, where, "expects an object");
  if (node.contains("name") && !node["name"].is_string()) fail(b, where, "\"name\" expects text");
  std::string name = node.contains("name") ? node["name"].get<std::string>() : std::string();
  where = parentWhere.empty() ? name : parentWhere + "/" + name;
  // A misspelt key stops the load instead of being silently ignored.
  for (auto& [key, v] : node.items())
    if (!kKeys.count(key)) fail(b, where, "unknown key '" + key + "'");

  GameObject* o = nullptr;
  if (node.contains("template")) {
    if (!node["template"].is_string()) fail(b, where, "\"template\" expects a template name");
    // The template's own references are already resolved when this returns, so renaming the copy
    // below does not disturb them.
    o = buildTemplateTree(b.engine, b.content, node["template"].get<std::string>(), parent, b.prototype, b.depth + 1);
    if (!name.empty()) o->name = name;
  } else {
    auto owned = std::make_unique<GameObject>(b.engine, name, b.prototype);
    o = owned.get();
    b.engine.registerObject(std::move(owned), parent);
  }
  // Recorded before the checks below can fail. Children are left out because discard takes a whole
  // tree.
  if (parent == b.topParent) b.created.push_back(Handle<GameObject>(o));
  if (node.contains("tag")) {
    if (!node["tag"].is_string()) fail(b, where, "\"tag\" expects text");
    o->tag = node["tag"].get<std::string>();
  }
  if (node.contains("layer")) {
    if (!node["layer"].is_number_integer()) fail(b, where, "\"layer\" expects a whole number");
    o->layer = node["layer"].get<int>();
  }
  if (node.contains("position")) o->transform().setLocalPosition(readVec(b, node["position"], "position", where));
  if (node.contains("rotation")) o->transform().setLocalEulerAngles(readVec(b, node["rotation"], "rotation", where));
  if (node.contains("scale")) o->transform().setLocalScale(readVec(b, node["scale"], "scale", where));
  if (node.contains("survivesLoad")) {
    if (!node["survivesLoad"].is_boolean()) fail(b, where, "\"survivesLoad\" expects true or false");
    // The mark lands on the root of the hierarchy, so setting it on a child keeps the whole top
    // object.
    if (node["survivesLoad"].get<bool>()) b.engine.dontDestroyOnLoad(o);
  }
  if (node.contains("components")) applyComponents(b, *o, node["components"], where);
  if (node.contains("children")) {
    if (!node["children"].is_array()) fail(b, where, "\"children\" expects a list");
    // These come in addition to children the template copy brought along.
    for (const json& child : node["children"]) buildNode(b, child, &o->transform(), where);
  }
  if (node.contains("active")) {
    if (!node["active"].is_boolean()) fail(b, where, "\"active\" expects true or false");
    o->setActive(node["active"].get<bool>());
  }
  return o;
}

// Installs the path look-up and runs the fixups. It needs roots to be filled, and the look-up
// holds `b` by reference, so it must not be used after the build ends.
void resolveAll(Build& b) {
  b.ctx.resolve = [&b](const std::string& path, Component& from) -> GameObject* {
    // In a scene this is the first object of the list.
    if (path == ".") return b.roots.empty() ? nullptr : b.roots.front();
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    if (b.roots.size() == 1 && !b.file.starts_with("scenes/")) {
      // In a template, paths start below the root.
      Transform* t = b.roots.front()->transform().find(path);
      return t ? &t->gameObject() : nullptr;
    }
    // The first part of a scene path picks the root and the rest is searched below it:
    // "Game/Spawn" looks for "Spawn" under "Game". Only the first root of that name is tried.
    for (GameObject* r : b.roots)
      if (r->name == first) {
        if (slash == std::string::npos) return r;
        Transform* t = r->transform().find(path.substr(slash + 1));
        return t ? &t->gameObject() : nullptr;
      }
    return nullptr;
  };
  for (auto& f : b.ctx.fixups) f();
  b.ctx.fixups.clear();
}

GameObject* buildTemplateTree(Engine& e, Content& c, const std::string& name, Transform* parent, bool prototype,
                              int depth) {
  // The outermost template has depth 0 and each nested one adds 1, so depth 16 still builds and 17
  // throws. Without the limit a template that contains itself would recurse without end.
  if (depth > 16) throw ContentError("templates/" + name + ".json: templates nest too deeply (a template copies itself?)");
  const json& j = c.templateJson(name);
  Build b{e, c, "templates/" + name + ".json", prototype, {}, {}, depth, parent, {}};
  // The root node is either the file's top object itself or the value of its "object" key.
  const json* rootNode = &j;
  if (j.contains("object")) rootNode = &j["object"];
  return guarded(b, [&] {
    GameObject* root = buildNode(b, *rootNode, parent, "");
    // An unnamed root takes the last part of the template's name: "ui/Menu" gives "Menu".
    if (root->name.empty()) root->name = fs::path(name).filename().string();
    b.roots.push_back(root);
    resolveAll(b);
    return root;
  });
}

}  // namespace

GameObject* Content::buildTemplate(Engine& e, const std::string& name, Transform* parent, bool prototype) {
  // Checked first so that a wrong name reads as "no such template" and not as a failed read.
  if (!hasTemplate(name)) throw ContentError("templates/" + name + ".json: no such template");
  return buildTemplateTree(e, *this, name, parent, prototype, 0);
}

std::vector<GameObject*> Content::buildScene(Engine& e, const std::string& name) {
  if (!hasScene(name)) throw ContentError("scenes/" + name + ".json: no such scene");
  const json& j = sceneJson(name);
  Build b{e, *this, "scenes/" + name + ".json", false, {}, {}, 0, nullptr, {}};
  if (!j.contains("objects") || !j["objects"].is_array())
    throw ContentError(b.file + ": expects a list \"objects\"");
  return guarded(b, [&] {
    // All objects are built before any path is resolved, so a reference may point to an object
    // further down the list.
    for (const json& node : j["objects"]) b.roots.push_back(buildNode(b, node, nullptr, ""));
    resolveAll(b);
    return b.roots;
  });
}

}  // namespace sk
