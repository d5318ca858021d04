#pragma once
// A fault in content (a bundle, a template, a timeline): the message says what and where.
#include <stdexcept>

namespace engine {

struct ContentError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace engine
