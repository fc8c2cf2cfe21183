// An environment variable set (or, given nothing, removed) for a scope, then put back as it
// was: the helper a test starts inherits the test's environment.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace helper::testing {

class VariableFor {
 public:
  VariableFor(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    set(value);
  }
  ~VariableFor() { set(saved_); }
  VariableFor(const VariableFor&) = delete;
  VariableFor& operator=(const VariableFor&) = delete;

 private:
  void set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  const char* name_;
  std::optional<std::string> saved_;
};

}  // namespace helper::testing
