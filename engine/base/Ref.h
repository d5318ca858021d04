#pragma once
// Ref<T>: a non-owning reference to a scene object or component that answers null once its target
// is gone, instead of dangling. Targets own a life token; a Ref keeps a weak view of it. Scene
// reference fields of components are Refs, so they can be assigned a plain pointer to anything
// with a life token (a GameObject or a Component) and read empty once that target is destroyed.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

using LifeToken = std::shared_ptr<const bool>;

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target, const LifeToken& life) : target_(target), life_(life) {}
  template <class U>
    requires std::is_convertible_v<U*, T*> && requires(const U* u) { u->life(); }
  Ref(U* target) : target_(target), life_(target ? LifeToken(target->life()) : LifeToken()) {}
  T* get() const { return life_.expired() ? nullptr : target_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool IsAlive() const { return !life_.expired(); }
  void Reset() { target_ = nullptr; life_.reset(); }

 private:
  T* target_ = nullptr;
  std::weak_ptr<const bool> life_;
};

}  // namespace engine
