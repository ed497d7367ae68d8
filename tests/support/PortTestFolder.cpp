/*
 * Wraps a scratch folder and resolves relative names under its path. Both helpers create any
 * missing parent folders first.
 */
#include "support/PortTestFolder.h"

namespace fs = std::filesystem;

// parent_path of "/tmp/x/" is "/tmp/x", which drops the trailing '/'.
TPortTestFolder::TPortTestFolder() : path_(fs::path(scratch_.Path()).parent_path()) {}

void TPortTestFolder::Symlink(const std::string& relative, const fs::path& target) const {
  const fs::path link = path_ / relative;
  fs::create_directories(link.parent_path());
  // create_symlink throws when the link already exists.
  fs::create_symlink(target, link);
}

void TPortTestFolder::WriteFile(const std::string& relative, const std::string& text) const {
  const fs::path file = path_ / relative;
  fs::create_directories(file.parent_path());
  PutFileText(file.string(), text);
}
