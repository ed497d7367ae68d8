/*
 * Finds the CAT module at run time and reaches its two C entry points through dlsym. Candidates()
 * yields the folders to search in order, and LoadModule() keeps the first copy there that exports
 * the output entry. MakeCatOutput wraps the raw output that entry returns in a unique_ptr, while
 * ListCatRigs turns a missing module into an empty list.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "ptt/CatModule.h"

namespace {

using TMakeCatOutput = TKeyingOutput* (*)(int, const char*, int);

std::filesystem::path ProgramFolder() {
  std::error_code error;
  // On error the folder is empty, and Candidates() then skips both folder-based places.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : program.parent_path();
}

// TALMO_MODULE_DIR (tests, a relocated copy), the program's own folder (the
// build folder), then the installed layout beside the program.
std::vector<std::filesystem::path> Candidates() {
  std::vector<std::filesystem::path> places;
  // An empty variable is ignored, as is an unset one.
  if (const char* dir = std::getenv("TALMO_MODULE_DIR"); dir && *dir) places.emplace_back(dir);
  const std::filesystem::path folder = ProgramFolder();
  if (!folder.empty()) {
    places.push_back(folder);
    places.push_back((folder / TALMO_MODULE_SUBDIR).lexically_normal());
  }
  return places;
}

// Loaded once and never unloaded: a rig's worker thread runs its code.
void* LoadModule() {
  static std::mutex mutex;
  static void* module = nullptr;
  std::lock_guard lock(mutex);
  // Once a load has succeeded, the cached handle is returned without searching again. A failed
  // search stores nothing, so the next call searches afresh.
  if (module) return module;
  std::string reasons;
  for (const std::filesystem::path& place : Candidates()) {
    const std::filesystem::path file = place / kCatModuleName;
    // A missing file is skipped without a reason, so reasons only ever tells about files that
    // exist.
    if (!std::filesystem::exists(file)) continue;
    void* loaded = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!loaded) {
      // Each new failure overwrites the last one, so the message carries only the last reason met.
      reasons = dlerror();
      continue;
    }
    if (dlsym(loaded, kCatModuleEntry)) return module = loaded;
    reasons = file.string() + " has no " + kCatModuleEntry;
  }
  throw EKeyingOutput(std::string("CAT keying is not installed (") + kCatModuleName +
                      (reasons.empty() ? " not found" : ": " + reasons) + ")");
}

// LoadModule() throws before dlsym runs when no module loads.
TMakeCatOutput LoadEntry() { return reinterpret_cast<TMakeCatOutput>(dlsym(LoadModule(), kCatModuleEntry)); }

void AddRig(void* context, int model, const char* maker, const char* name) {
  static_cast<std::vector<TCatRig>*>(context)->push_back({model, maker, name});
}

}  // namespace

std::unique_ptr<TKeyingOutput> MakeCatOutput(int model, const std::string& port, int rate) {
  // The module's entry returns a new output that the caller owns, and unique_ptr takes that
  // ownership here.
  return std::unique_ptr<TKeyingOutput>(LoadEntry()(model, port.c_str(), rate));
}

std::vector<TCatRig> ListCatRigs() {
  std::vector<TCatRig> rigs;
  try {
    // A module without the list entry also gives an empty list.
    if (auto list = reinterpret_cast<decltype(&TalmoListCatRigs)>(dlsym(LoadModule(), kCatModuleListEntry)))
      list(&AddRig, &rigs);
  } catch (const EKeyingOutput&) {
    // No CAT keying here: no list, the model is given by number.
  }
  return rigs;
}
