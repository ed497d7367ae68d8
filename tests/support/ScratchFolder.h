#pragma once
// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes; plus small whole-file helpers for tests.

#include <string>
#include <string_view>

class TScratchFolder {
 public:
  TScratchFolder();
  ~TScratchFolder();
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;

  // The folder's path, ending in '/'.
  const std::string& Path() const { return path_; }
  // Path() + Name.
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

// The file's bytes, or "<missing>" when it cannot be read.
std::string FileText(const std::string& path);
// Creates or overwrites the file with exactly Text.
void PutFileText(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);
// Lines written with '\n' ends, given the line end End instead, so one text
// serves for files of every line-end style.
std::string WithLineEnds(std::string_view lines, std::string_view end);
