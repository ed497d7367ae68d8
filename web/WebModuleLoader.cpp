/*
 * Finds the web module's file, loads it with dlopen and calls its entry function to make the
 * server. Candidate folders are tried in order: the TALMO_MODULE_DIR environment variable, the
 * executable's own folder, then a subfolder under it. The first file that loads and exports the
 * entry is used, and each failure becomes an exception whose text Start shows.
 */
#include "web/WebModuleLoader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

using TMakeWebServer = TWebServer* (*)(TWebHost*, int);

std::filesystem::path ProgramFolder() {
  std::error_code error;
  // On Linux /proc/self/exe links to the running program. When it cannot be read, no folder is
  // taken from it.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

std::vector<std::filesystem::path> Candidates() {
  std::vector<std::filesystem::path> places;
  if (const char* dir = std::getenv("TALMO_MODULE_DIR"); dir && *dir) places.emplace_back(dir);
  const std::filesystem::path folder = ProgramFolder();
  if (!folder.empty()) {
    places.push_back(folder);
    // lexically_normal folds any ".." in the subfolder without touching the disk.
    places.push_back((folder / TALMO_MODULE_SUBDIR).lexically_normal());
  }
  return places;
}

// Loaded once and never unloaded: Qt keeps types of the module registered
// until the program ends.
TMakeWebServer LoadEntry() {
  static TMakeWebServer entry = nullptr;
  // Only a found entry is kept, so after a failure the next call searches again.
  if (entry) return entry;
  std::string reasons;
  for (const std::filesystem::path& place : Candidates()) {
    const std::filesystem::path file = place / kWebModuleName;
    // A missing file is skipped without recording a reason.
    if (!std::filesystem::exists(file)) continue;
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      // Only the latest failure's reason is kept for the message.
      reasons = dlerror();
      continue;
    }
    entry = reinterpret_cast<TMakeWebServer>(dlsym(module, kWebModuleEntry));
    if (entry) return entry;
    reasons = file.string() + " has no " + kWebModuleEntry;
  }
  throw std::runtime_error(std::string("the web server is not installed (") + kWebModuleName +
                           (reasons.empty() ? " not found" : ": " + reasons) + ")");
}

}  // namespace

std::unique_ptr<TWebServer> MakeWebServer(TWebHost& host) {
  TWebServer* server = LoadEntry()(&host, kWebInterfaceVersion);
  // A null server means the module refused this interface version.
  if (!server) throw std::runtime_error(std::string(kWebModuleName) + " was built for another version of TALMO");
  return std::unique_ptr<TWebServer>(server);
}
