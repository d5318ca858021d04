/*
 * Checks and builds object trees from templates, using one static table that maps a component type
 * name to its build and validate functions. A type has to be registered before either step looks
 * it up. ValidateTemplate walks the tree and throws at the first fault, while Instantiate passes
 * over types it does not find. Instantiate works in three passes: the objects, then their
 * components, then the callbacks those components deferred.
 */
#include "engine/assets/Template.h"

#include <algorithm>

#include "engine/base/FieldReader.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

GameObject* InstanceContext::Resolve(const std::string& path) const { return path.empty() ? root : root->Find(path); }

// A static inside the function is made on first use, so a Register call from another source file's
// static initialiser finds the table ready whatever the initialisation order.
std::map<std::string, ComponentRegistry::Entry>& ComponentRegistry::Table() {
  static std::map<std::string, Entry> table;
  return table;
}

// Registering a type again replaces both of its functions. With an empty `validate`, the fields
// are only checked for being an object.
void ComponentRegistry::Register(const std::string& type, Build build, Validate validate) {
  Table()[type] = {std::move(build), std::move(validate)};
}

bool ComponentRegistry::Has(const std::string& type) { return Table().count(type) != 0; }

namespace {

// Parents come before their children, and the root's own name is never part of a path: a root
// holding Hero, which holds Hat, gives "Hero" and "Hero/Hat".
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
  // Paths are gathered before any component is checked, so a field may name an object that comes
  // later in the tree.
  CollectPaths(root, "", paths);
  const std::string origin = "template '" + Excerpt(root.name) + "'";
  // `at` is where the object stands in the template's JSON form ("children[1].children[0]"), so a
  // fault names the field a writer of that form would look at.
  std::function<void(const ObjectTemplate&, const std::string&)> visit = [&](const ObjectTemplate& t, const std::string& at) {
    for (std::size_t i = 0; i < t.components.size(); ++i) {
      const ComponentSpec& c = t.components[i];
      std::string where = (at.empty() ? "" : at + ".") + "components[" + std::to_string(i) + "]";
      auto it = Table().find(c.type);
      if (it == Table().end()) throw FieldError(origin, where + ".type", "unknown component type '" + Excerpt(c.type) + "'");
      where += ".fields";
      if (!c.fields.is_object()) throw FieldError(origin, where, "must be an object");
      try {
        if (it->second.validate) it->second.validate(c.fields, paths);
      } catch (const FieldError& e) {
        // FieldError is itself a std::exception, so it must be caught first to keep its field:
        // "sprite" from the validator becomes "children[0].components[1].fields.sprite".
        throw FieldError(origin, e.field.empty() ? where : where + "." + e.field, e.fault);
      } catch (const std::exception& e) {
        throw FieldError(origin, where, e.what());
      }
    }
    for (std::size_t i = 0; i < t.children.size(); ++i)
      visit(t.children[i], (at.empty() ? "" : at + ".") + "children[" + std::to_string(i) + "]");
  };
  visit(root, "");
}

GameObject* ComponentRegistry::Instantiate(World& world, const ObjectTemplate& t, GameObject* parent,
                                           std::function<SpriteRef(const std::string&)> findSprite,
                                           std::function<MeshRef(const std::string&)> findMesh) {
  // Opened before the first object is made and held until return, so the scope spans all three
  // passes.
  World::BuildScope scope(world);
  GameObject* root = BuildTree(world, t, parent);
  InstanceContext ctx{root, std::move(findSprite), std::move(findMesh), {}};
  // Components after the whole tree exists, so references inside the instance resolve.
  std::function<void(const ObjectTemplate&, GameObject&)> add = [&](const ObjectTemplate& node, GameObject& o) {
    for (auto& c : node.components) {
      auto it = Table().find(c.type);
      if (it != Table().end()) it->second.build(o, c.fields, ctx);
    }
    // Pairs by position: child i of the object has to be the one BuildTree made from children[i].
    for (size_t i = 0; i < node.children.size(); ++i) add(node.children[i], *o.child(i));
  };
  add(t, *root);
  for (auto& then : ctx.deferred) then();
  return root;
}

// An empty string is a real answer, the root, and differs from nullopt, which means the key is
// absent. With `paths` null the path is returned unchecked.
std::optional<std::string> ReadObjectPath(FieldReader& fields, const std::string& key, const std::vector<std::string>* paths) {
  if (!fields.Has(key)) return std::nullopt;
  std::string path = fields.Text(key);
  if (paths && std::find(paths->begin(), paths->end(), path) == paths->end())
    fields.Fail(key, "names '" + Excerpt(path) + "', which is not an object path of the template");
  return path;
}

}  // namespace engine
