/*
 * Overrides funnel through one helper that appends the tag, a dot and the call's name, so
 * recorders sharing a vector leave one interleaved history, such as "a.Awake" then "b.Awake".
 */
#pragma once
// A component that writes its lifecycle calls into a shared journal, for order checks.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace testing_support {

class Recorder : public engine::Component {
 public:
  // The journal is borrowed and written unchecked: it must be non-null and outlive the component,
  // OnDestroy included.
  Recorder(std::vector<std::string>* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}
  int updates = 0;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    ++updates;
    Note("Update");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) { journal_->push_back(tag_ + "." + what); }
  std::vector<std::string>* journal_;
  std::string tag_;
};

}  // namespace testing_support
