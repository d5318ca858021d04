#include "engine/assets/Template.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

GameObject* InstanceContext::Resolve(const std::string& path) const { return path.empty() ? root : root->Find(path); }

std::map<std::string, ComponentRegistry::Entry>& ComponentRegistry::Table() {
  static std::map<std::string, Entry> table;
  return table;
}

void ComponentRegistry::Register(const std::string& type, Build build, Validate validate) {
  Table()[type] = {std::move(build), std::move(validate)};
}

bool ComponentRegistry::Has(const std::string& type) { return Table().count(type) != 0; }

namespace {

void CollectPaths(const ObjectTemplate& t, const std::string& prefix, std::vector<std::string>& out) {
  for (auto& c : t.children) {
    std::string p = prefix.empty() ? c.name : prefix + "/" + c.name;
    out.push_back(p);
    CollectPaths(c, p, out);
  }
}

GameObject* BuildTree(World& world, const ObjectTemplate& t, GameObject* parent) {
  GameObject* o = world.CreateObject(t.name, parent, t.active);
  o->transform = t.transform;
  if (t.rect) o->rect = *t.rect;
  for (auto& c : t.children) BuildTree(world, c, o);
  return o;
}

}  // namespace

void ComponentRegistry::ValidateTemplate(const ObjectTemplate& root) {
  std::vector<std::string> paths{""};
  CollectPaths(root, "", paths);
  std::function<void(const ObjectTemplate&, const std::string&)> visit = [&](const ObjectTemplate& t, const std::string& path) {
    for (auto& c : t.components) {
      std::string where = "object '" + (path.empty() ? root.name : root.name + "/" + path) + "', component " + c.type;
      auto it = Table().find(c.type);
      if (it == Table().end()) throw ContentError(where + ": unknown component type");
      if (!c.fields.is_object()) throw ContentError(where + ": fields must be an object");
      try {
        if (it->second.validate) it->second.validate(c.fields, paths);
      } catch (const std::exception& e) {
        throw ContentError(where + ": " + e.what());
      }
    }
    for (auto& child : t.children) visit(child, path.empty() ? child.name : path + "/" + child.name);
  };
  visit(root, "");
}

GameObject* ComponentRegistry::Instantiate(World& world, const ObjectTemplate& t, GameObject* parent,
                                           std::function<SpriteRef(const std::string&)> findSprite) {
  World::BuildScope scope(world);
  GameObject* root = BuildTree(world, t, parent);
  InstanceContext ctx{root, std::move(findSprite)};
  // Components after the whole tree exists, so references inside the instance resolve.
  std::function<void(const ObjectTemplate&, GameObject&)> add = [&](const ObjectTemplate& node, GameObject& o) {
    for (auto& c : node.components) {
      auto it = Table().find(c.type);
      if (it != Table().end()) it->second.build(o, c.fields, ctx);
    }
    for (size_t i = 0; i < node.children.size(); ++i) add(node.children[i], *o.child(i));
  };
  add(t, *root);
  return root;
}

}  // namespace engine
