#pragma once
// A scratch folder for serial port tests (fake /dev and /sys trees, symlinks to
// pseudo-terminals), removed with everything in it.

#include <filesystem>
#include <string>

#include "support/ScratchFolder.h"

class TPortTestFolder {
 public:
  TPortTestFolder();

  const std::filesystem::path& Path() const { return path_; }
  // Creates the parent folders as needed.
  void Symlink(const std::string& relative, const std::filesystem::path& target) const;
  void WriteFile(const std::string& relative, const std::string& text) const;

 private:
  TScratchFolder scratch_;
  std::filesystem::path path_;  // scratch_'s path without the trailing '/'
};
