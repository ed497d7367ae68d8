#include "platform/PathIgnoringCase.h"

#include "platform/TextCase.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>

namespace {

bool Exists(const std::string& path) {
  struct stat Info {};
  return ::lstat(path.c_str(), &Info) == 0;
}

// The entry of Folder whose name equals Part without regard to case; the
// smallest such name when several do, so the choice does not depend on the
// order the file system lists them in.
std::optional<std::string> EntryIgnoringCase(const std::string& folder, const std::string& part) {
  DIR* Listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (Listing == nullptr) return std::nullopt;
  std::optional<std::string> Best;
  while (const dirent* Entry = ::readdir(Listing)) {
    const std::string Name = Entry->d_name;
    if (SameTextIgnoringCase(Name, part) && (!Best || Name < *Best)) Best = Name;
  }
  ::closedir(Listing);
  return Best;
}

}  // namespace

std::string ResolvePathIgnoringCase(const std::string& base, const std::string& name) {
  std::string Result = base;
  std::size_t Pos = 0;
  while (Pos <= name.size()) {
    const std::size_t Slash = name.find('/', Pos);
    const std::size_t End = (Slash == std::string::npos) ? name.size() : Slash;
    const std::string Part = name.substr(Pos, End - Pos);
    const std::string Folder = Result;
    if (!Part.empty() && Part != "." && Part != ".." && !Exists(Folder + Part)) {
      const auto Match = EntryIgnoringCase(Folder, Part);
      if (!Match) return Result + name.substr(Pos);  // nothing further can exist
      Result += *Match;
    } else {
      Result += Part;
    }
    if (Slash == std::string::npos) break;
    Result += '/';
    Pos = Slash + 1;
  }
  return Result;
}
