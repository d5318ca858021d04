/*
 * Keeps the table of component types and uses it to check templates and to build them.
 * ValidateTemplate first lists the object paths of the whole tree, then walks it and hands each
 * component's fields to the validator of its type. Instantiate works in three passes: all objects,
 * then all components, then the calls that builders put off through AfterComponents. Types must be
 * registered before either runs, since validation refuses an unknown type and building skips it.
 */
#include "engine/assets/Template.h"

#include <algorithm>

#include "engine/base/FieldReader.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {

GameObject* InstanceContext::Resolve(const std::string& path) const { return path.empty() ? root : root->Find(path); }

// A local static is made on first use, so a Register call from another file's static initialiser
// finds the table ready.
std::map<std::string, ComponentRegistry::Entry>& ComponentRegistry::Table() {
  static std::map<std::string, Entry> table;
  return table;
}

// Registering a type again replaces its earlier entry.
void ComponentRegistry::Register(const std::string& type, Build build, Validate validate) {
  Table()[type] = {std::move(build), std::move(validate)};
}

bool ComponentRegistry::Has(const std::string& type) { return Table().count(type) != 0; }

namespace {

// Counts the object itself too, so a root with two childless children gives 3.
std::size_t CountObjects(const ObjectTemplate& t) {
  std::size_t n = 1;
  for (auto& c : t.children) n += CountObjects(c);
  return n;
}

// `out` has room for every path, so the prefix (an element of it) stays where it is.
void CollectPaths(const ObjectTemplate& t, const std::string& prefix, std::vector<std::string>& out) {
  for (auto& c : t.children) {
    std::string path;
    path.reserve(prefix.size() + 1 + c.name.size());
    if (!prefix.empty()) path.append(prefix).push_back('/');
    path += c.name;
    out.push_back(std::move(path));
    CollectPaths(c, out.back(), out);
  }
}

// Creates children in template order; Instantiate relies on that to match children[i] with
// child(i).
GameObject* BuildTree(World& world, const ObjectTemplate& t, GameObject* parent) {
  GameObject* o = world.CreateObject(t.name, parent, t.active);
  o->transform = t.transform;
  if (t.rect) o->rect = *t.rect;
  for (auto& c : t.children) BuildTree(world, c, o);
  return o;
}

}  // namespace

void ComponentRegistry::ValidateTemplate(const ObjectTemplate& root) {
  std::vector<std::string> paths;
  // The count is exact: one entry for the root's "" and one per descendant. Were it too small,
  // growing the vector would leave CollectPaths with a dangling prefix.
  paths.reserve(CountObjects(root));
  paths.emplace_back();
  CollectPaths(root, paths.front(), paths);
  const std::string origin = "template '" + Excerpt(root.name) + "'";
  // The child indexes from the root down to the object being visited: where it stands in the
  // template's JSON form ("children[1].children[0]"), spelt out only for a message.
  std::vector<std::size_t> trail;
  // With trail 1, 0 and component 2 this gives "children[1].children[0].components[2]"; for the
  // root, just "components[2]".
  auto place = [&](std::size_t component) {
    std::string at;
    for (std::size_t k : trail) at += "children[" + std::to_string(k) + "].";
    return at + "components[" + std::to_string(component) + "]";
  };
  std::function<void(const ObjectTemplate&)> visit = [&](const ObjectTemplate& t) {
    for (std::size_t i = 0; i < t.components.size(); ++i) {
      const ComponentSpec& c = t.components[i];
      auto it = Table().find(c.type);
      if (it == Table().end()) throw FieldError(origin, place(i) + ".type", "unknown component type '" + Excerpt(c.type) + "'");
      const JsonView fields = c.fields.view();
      if (!fields.is_object()) throw FieldError(origin, place(i) + ".fields", "must be an object");
      try {
        // A type registered without a validator accepts any object as its fields.
        if (it->second.validate) it->second.validate(fields, paths);
      } catch (const FieldError& e) {
        const std::string where = place(i) + ".fields";
        // The validator knows only the path inside the fields, so "sprite" is extended here to
        // something like "components[1].fields.sprite". An empty path blames the fields as a
        // whole.
        throw FieldError(origin, e.field.empty() ? where : where + "." + e.field, e.fault);
      } catch (const std::exception& e) {
        throw FieldError(origin, place(i) + ".fields", e.what());
      }
    }
    for (std::size_t i = 0; i < t.children.size(); ++i) {
      trail.push_back(i);
      visit(t.children[i]);
      trail.pop_back();
    }
  };
  visit(root);
}

GameObject* ComponentRegistry::Instantiate(World& world, const ObjectTemplate& t, GameObject* parent,
                                           std::function<SpriteRef(const std::string&)> findSprite,
                                           std::function<MeshRef(const std::string&)> findMesh) {
  // Stays open until the function returns, past the deferred calls, which have to run before any
  // component wakes.
  World::BuildScope scope(world);
  GameObject* root = BuildTree(world, t, parent);
  InstanceContext ctx{root, std::move(findSprite), std::move(findMesh), {}};
  // Components after the whole tree exists, so references inside the instance resolve.
  std::function<void(const ObjectTemplate&, GameObject&)> add = [&](const ObjectTemplate& node, GameObject& o) {
    for (auto& c : node.components) {
      auto it = Table().find(c.type);
      if (it != Table().end()) it->second.build(o, c.fields.view(), ctx);
    }
    // Indexes the children of objects built here, so children that `parent` already had do not
    // shift the match.
    for (size_t i = 0; i < node.children.size(); ++i) add(node.children[i], *o.child(i));
  };
  add(t, *root);
  // Runs in the order the builders asked for it, when components anywhere in the instance can be
  // found.
  for (auto& then : ctx.deferred) then();
  return root;
}

// A null `paths` skips the check against the template. With a list, "" passes because
// ValidateTemplate puts the root's path first.
std::optional<std::string> ReadObjectPath(FieldReader& fields, const std::string& key, const std::vector<std::string>* paths) {
  if (!fields.Has(key)) return std::nullopt;
  std::string path = fields.Text(key);
  if (paths && std::find(paths->begin(), paths->end(), path) == paths->end())
    fields.Fail(key, "names '" + Excerpt(path) + "', which is not an object path of the template");
  return path;
}

}  // namespace engine
