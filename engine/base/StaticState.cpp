#include "engine/base/StaticState.h"

#include <utility>

namespace engine {

namespace {

struct Entry {
  std::string owner;
  StaticState::Reset reset;
};

// A function-local table, so registrations from other files' static initialisers find it built.
std::vector<Entry>& Table() {
  static std::vector<Entry> table;
  return table;
}

}  // namespace

bool StaticState::Register(const char* owner, Reset reset) {
  for (auto& e : Table())
    if (e.owner == owner) {
      e.reset = reset;
      return true;
    }
  Table().push_back({owner, reset});
  return true;
}

void StaticState::ResetAll() {
  // Index, not iterators: a reset may (harmlessly) register another owner.
  for (std::size_t i = 0; i < Table().size(); ++i) Table()[i].reset();
}

std::vector<std::string> StaticState::Owners() {
  std::vector<std::string> out;
  for (auto& e : Table()) out.push_back(e.owner);
  return out;
}

}  // namespace engine
