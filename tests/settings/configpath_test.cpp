/*
 * Tests how the settings file path is chosen from the command line and the working directory.
 * ConfigFilePath looks only at the first two parameters for "-f" or "-F" and a non-empty name;
 * otherwise it uses TALMO.INI. It resolves the name folder by folder against what exists, taking
 * an exact match first, then a match in any case, and upper-casing every part from the first one
 * not found. CommandLineParameters drops the program name from argv, and WorkingDirectory returns
 * the current directory ending in a single slash.
 */
#include "settings/ConfigPath.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct TPathCase {
  const char* Name;
  std::vector<std::string> Params;
  // Created as empty files, with any folders in their paths, before the call.
  std::vector<std::string> Existing;  // files already in the working directory
  std::string Expected;               // relative to the working directory
};

TEST(ConfigFilePath, FollowsTheOptionAndFindsTheUsersFileInAnyCase) {
  // The option letter may be either case, but "/F" is not an option. Anything other than an option
  // in the first place means the default name.
  const TPathCase Cases[] = {
      {"no parameters", {}, {}, "TALMO.INI"},
      {"-f names the file, upper-cased", {"-f", "my.ini"}, {}, "MY.INI"},
      {"-F alone", {"-F"}, {}, "TALMO.INI"},
      {"-F with an empty name", {"-F", ""}, {}, "TALMO.INI"},
      {"/F is no option", {"/F", "x.ini"}, {}, "TALMO.INI"},
      {"only the first parameter is looked at", {"x", "-f", "a.ini"}, {}, "TALMO.INI"},
      {"the user's my.ini is found", {"-f", "my.ini"}, {"my.ini"}, "my.ini"},
      {"found whatever case was typed", {"-F", "MY.INI"}, {"My.Ini"}, "My.Ini"},
      {"an exact match wins", {"-f", "my.ini"}, {"my.ini", "MY.INI"}, "MY.INI"},
      {"the default name in another case", {}, {"talmo.ini"}, "talmo.ini"},
      {"folder by folder", {"-f", "radio/hf.ini"}, {"Radio/hf.ini"}, "Radio/hf.ini"},
      {"a missing folder keeps the rest upper-cased", {"-f", "radio/hf.ini"}, {"other.ini"}, "RADIO/HF.INI"},
  };
  for (const TPathCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Folder;
    // create_directories makes sub-folders such as "Radio" for paths that contain them.
    for (const std::string& File : Case.Existing) {
      std::filesystem::create_directories(std::filesystem::path(Folder / File).parent_path());
      PutFileText(Folder / File, "");
    }
    // The expected value is plain concatenation, so the working directory passed in ends with its
    // slash.
    EXPECT_EQ(ConfigFilePath(Case.Params, Folder.Path()), Folder.Path() + Case.Expected);
  }
}

TEST(ConfigFilePath, AFullPathIsFoundFromTheRootWhereverTheProgramStarted) {
  TScratchFolder Folder;
  std::filesystem::create_directories(Folder / "Radio");
  PutFileText(Folder / "Radio/hf.ini", "");
  // An absolute name ignores the "/w/" working directory and is resolved from the root. An
  // existing "Radio" keeps its case while the missing file name is upper-cased.
  EXPECT_EQ(ConfigFilePath({"-f", Folder / "radio/HF.INI"}, "/w/"), Folder / "Radio/hf.ini");
  EXPECT_EQ(ConfigFilePath({"-f", Folder / "radio/new.ini"}, "/w/"), Folder / "Radio/NEW.INI");
}

TEST(ConfigFilePath, TakesTheParametersAfterTheProgramName) {
  // argv[0] is dropped and the spaces inside a parameter are kept.
  const char* Argv[] = {"/usr/bin/talmo", "-f", "my file.ini"};
  EXPECT_EQ(CommandLineParameters(3, Argv), (std::vector<std::string>{"-f", "my file.ini"}));
  // With argc 1 there are no parameters, and the default name applies.
  EXPECT_TRUE(CommandLineParameters(1, Argv).empty());
  EXPECT_EQ(ConfigFilePath(CommandLineParameters(3, Argv), "/w/"), "/w/MY FILE.INI");
}

TEST(WorkingDirectory, IsTheCurrentDirectoryWithOneSlash) {
  TScratchFolder Folder;
  const auto Previous = std::filesystem::current_path();
  std::filesystem::current_path(Folder.Path());
  // Both reads happen before the directory is restored, so a failed check cannot leave the process
  // in another folder.
  const std::string Here = WorkingDirectory();
  std::filesystem::current_path("/");
  const std::string Root = WorkingDirectory();
  std::filesystem::current_path(Previous);

  // getcwd reports the physical path, so the scratch folder is compared in canonical form. The
  // root comes back as "/" rather than "//".
  EXPECT_EQ(Here, std::filesystem::canonical(Folder.Path()).string() + "/");
  EXPECT_EQ(Root, "/");
}

}  // namespace
