/*
 * Makes a uniquely named folder under the temporary folder with mkdtemp and removes it with all
 * its contents on destruction; the free functions read, write and test whole files and rewrite
 * '\n' line ends.
 */
#include "support/ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

TScratchFolder::TScratchFolder() {
  std::string Pattern = (std::filesystem::temp_directory_path() / "talmo-test-XXXXXX").string();
  // mkdtemp replaces the six X in place, so Pattern then names the folder it created.
  if (::mkdtemp(Pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = Pattern + "/";
}

TScratchFolder::~TScratchFolder() {
  // Errors from the removal are dropped, so the destructor does not throw.
  std::error_code Ignored;
  std::filesystem::remove_all(path_, Ignored);
}

std::string FileText(const std::string& path) {
  std::ifstream In(path, std::ios::binary);
  if (!In) return "<missing>";
  return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

void PutFileText(const std::string& path, const std::string& text) {
  std::ofstream Out(path, std::ios::binary | std::ios::trunc);
  Out << text;
  if (!Out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string WithLineEnds(std::string_view lines, std::string_view end) {
  std::string Result;
  for (char C : lines) {
    if (C == '\n')
      Result += end;
    else
      Result += C;
  }
  return Result;
}
