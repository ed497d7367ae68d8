#include "settings/ConfigPath.h"

#include "platform/PathIgnoringCase.h"
#include "settings/TextHelpers.h"

#include <unistd.h>

#include <cerrno>

std::string WorkingDirectory() {
  std::string Buffer(256, '\0');
  for (;;) {
    if (::getcwd(Buffer.data(), Buffer.size()) != nullptr) break;
    if (errno != ERANGE) return "./";
    Buffer.resize(Buffer.size() * 2);
  }
  Buffer.resize(Buffer.find('\0'));
  if (Buffer.empty() || Buffer.back() != '/') Buffer += '/';
  return Buffer;
}

std::vector<std::string> CommandLineParameters(int argc, const char* const* argv) {
  std::vector<std::string> Params;
  for (int I = 1; I < argc; ++I) Params.emplace_back(argv[I] != nullptr ? argv[I] : "");
  return Params;
}

std::string ConfigFilePath(const std::vector<std::string>& params, const std::string& workDir) {
  std::string Name;
  if (!params.empty() && UpperCaseText(params[0]) == "-F" && params.size() >= 2) Name = UpperCaseText(params[1]);
  if (Name.empty()) Name = kDefaultConfigName;
  // A full path names its file wherever the program was started: it is looked
  // up from the root the way a relative one is from the working directory.
  return ResolvePathIgnoringCase(Name.front() == '/' ? "" : workDir, Name);
}
