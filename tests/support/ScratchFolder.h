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
  std::string operator/(const std::string& Name) const { return path_ + Name; }

 private:
  std::string path_;
};

// The file's bytes, or "<missing>" when it cannot be read.
std::string FileText(const std::string& Path);
// Creates or overwrites the file with exactly Text.
void PutFileText(const std::string& Path, const std::string& Text);
bool FileExists(const std::string& Path);
// Lines written with '\n' ends, given the line end End instead, so one text
// serves for files of every line-end style.
std::string WithLineEnds(std::string_view Lines, std::string_view End);
