#include "harness/temp_dir.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace helper::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "helper-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
  std::string path = file(name);
  std::ofstream out(path, std::ios::binary);
  out << content;
  return path;
}

}  // namespace helper::testing
