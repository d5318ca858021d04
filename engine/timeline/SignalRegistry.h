#pragma once
// The receivers that timeline signals may call. Content names a receiver ("Type.Method"); only
// what the code registered here can be called, so data never reaches arbitrary code.
#include <functional>
#include <map>
#include <string>

#include "engine/scene/GameObject.h"

namespace engine {

class SignalRegistry {
 public:
  using Receiver = std::function<bool(GameObject&)>;  // false: the target has no such component

  template <class T>
  static void Register(const std::string& name, void (T::*method)()) {
    Table()[name] = [method](GameObject& o) {
      T* t = o.GetComponent<T>();
      if (!t) return false;
      (t->*method)();
      return true;
    };
  }
  static bool Has(const std::string& name) { return Table().count(name) != 0; }
  static bool Call(const std::string& name, GameObject& target) {
    auto it = Table().find(name);
    return it != Table().end() && it->second(target);
  }

 private:
  static std::map<std::string, Receiver>& Table() {
    static std::map<std::string, Receiver> table;
    return table;
  }
};

}  // namespace engine
