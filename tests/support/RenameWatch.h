#pragma once
// Counts, through inotify, the files renamed into place in a folder, so a test
// can tell how many atomic replaces a save made.

#include <string>

class TRenameWatch {
 public:
  explicit TRenameWatch(const std::string& folder);  // throws std::runtime_error
  ~TRenameWatch();
  TRenameWatch(const TRenameWatch&) = delete;
  TRenameWatch& operator=(const TRenameWatch&) = delete;

  // How often a file was renamed to Name in the folder since the last call.
  int TakeRenamesTo(const std::string& name);

 private:
  int fd_ = -1;
};
