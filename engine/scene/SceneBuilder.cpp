/*
 * Builds scene objects while keeping their names unique, so a clash throws SceneBuildError at
 * build time. Object checks the name, creates the object, records its path and returns an
 * ObjectBuilder for chained layout calls. Marking an object as an element opens a scope of its
 * own: names below it are recorded as that element's parts, other names as scene-wide.
 */
#include "engine/scene/SceneBuilder.h"

namespace engine {

namespace {

std::string Where(const GameObject* parent) {
  return parent ? "under '" + parent->Path() + "'" : "at the top of the scene";
}

}  // namespace

ObjectBuilder& ObjectBuilder::Rect(const RectTransform& rect) {
  object_->rect = rect;
  return *this;
}

ObjectBuilder& ObjectBuilder::Fill() { return Rect(RectTransform::Fill()); }

ObjectBuilder& ObjectBuilder::Anchors(Vec2 min, Vec2 max) {
  object_->rect.anchorMin = min;
  object_->rect.anchorMax = max;
  return *this;
}

ObjectBuilder& ObjectBuilder::Box(Vec2 anchoredPosition, Vec2 size) {
  object_->rect.anchoredPosition = anchoredPosition;
  object_->rect.sizeDelta = size;
  return *this;
}

ObjectBuilder& ObjectBuilder::Pivot(Vec2 pivot) {
  object_->rect.pivot = pivot;
  return *this;
}

ObjectBuilder& ObjectBuilder::Active(bool active) {
  object_->SetActive(active);
  return *this;
}

ObjectBuilder& ObjectBuilder::Element() {
  builder_->MarkElement(*object_);
  return *this;
}

SceneBuilder::SceneBuilder(World& world) : world_(world), scope_(world) {
  // Objects already in the world, inactive ones included, count as scene-wide names.
  for (auto& root : world_.roots())
    root->Visit(true, [this](const GameObject& o) {
      sceneWide_.emplace(o.name(), o.Path());
      return true;
    });
}

std::string SceneBuilder::Indexed(std::string_view field, std::size_t index) {
  return std::string(field) + std::to_string(index);
}

// The nearest marked element, starting with the object itself. The table is keyed by address, so
// the liveness test keeps a destroyed element's entry from matching a new object at the same
// address.
const GameObject* SceneBuilder::ElementAt(const GameObject* object) const {
  for (; object; object = object->parent())
    if (auto it = elements_.find(object); it != elements_.end() && it->second.object.IsAlive()) return object;
  return nullptr;
}

void SceneBuilder::Claim(const std::string& name, const GameObject* parent) const {
  if (name.empty()) throw SceneBuildError("an object " + Where(parent) + " has no name");
  if (name.find('/') != std::string::npos)
    throw SceneBuildError("name '" + name + "' " + Where(parent) + " holds '/', which separates the names of a path");
  auto refuse = [&](const std::string& holder) {
    throw SceneBuildError("duplicate name '" + name + "' " + Where(parent) + " (already at '" + holder + "')");
  };
  if (auto it = sceneWide_.find(name); it != sceneWide_.end()) refuse(it->second);
  const GameObject* element = ElementAt(parent);
  // Two elements may each hold an "Icon", since a part is compared only with its own element's
  // parts and the scene-wide names. Outside any element, "Icon" is then refused, because parts_
  // gathers the parts of all elements.
  const Names& rivals = element ? elements_.at(element).parts : parts_;
  if (auto it = rivals.find(name); it != rivals.end()) refuse(it->second);
}

ObjectBuilder SceneBuilder::Object(std::string name, GameObject* parent) {
  // Checked before creation, so a refused name leaves no object behind.
  Claim(name, parent);
  GameObject* o = world_.CreateObject(name, parent);
  if (const GameObject* element = ElementAt(parent)) {
    elements_.at(element).parts.emplace(name, o->Path());
    parts_.emplace(std::move(name), o->Path());
  } else {
    sceneWide_.emplace(std::move(name), o->Path());
  }
  return ObjectBuilder(*this, o);
}

void SceneBuilder::MarkElement(GameObject& object) {
  // Children built earlier were recorded in the enclosing scope, not as parts of this element.
  if (object.childCount() > 0)
    throw SceneBuildError("'" + object.Path() + "' is marked an element after its parts were built; mark it first");
  elements_[&object] = {object.ref(), {}};
}

}  // namespace engine
