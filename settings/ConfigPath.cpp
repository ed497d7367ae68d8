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

std::vector<std::string> CommandLineParameters(int Argc, const char* const* Argv) {
  std::vector<std::string> Params;
  for (int I = 1; I < Argc; ++I) Params.emplace_back(Argv[I] != nullptr ? Argv[I] : "");
  return Params;
}

std::string ConfigFilePath(const std::vector<std::string>& Params, const std::string& WorkDir) {
  std::string Name;
  if (!Params.empty() && UpperCaseText(Params[0]) == "-F" && Params.size() >= 2) Name = UpperCaseText(Params[1]);
  if (Name.empty()) Name = kDefaultConfigName;
  // A full path names its file wherever the program was started: it is looked
  // up from the root the way a relative one is from the working directory.
  return ResolvePathIgnoringCase(Name.front() == '/' ? "" : WorkDir, Name);
}
