/*
 * Checks where a settings file given on the command line, or the default one, lies under a given
 * working folder, and why it cannot be read. Each situation is built in a scratch folder, and
 * CheckSettingsSource's path, readability and problem text are compared with what is expected. The
 * table test covers missing, present, wrongly typed and unreachable files. Two more tests cover a
 * full path given with -F, and a file whose read permission is removed, checked as nobody in a
 * child process.
 */
#include "settings/SettingsSource.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"

namespace {

enum class TPut { kNothing, kFile, kFolder, kFifo };

// One situation: the arguments given, what to create where beforehand, and the path and reason the
// check must report.
struct TSourceCase {
  const char* Name;
  std::vector<std::string> Params;
  std::string Put;  // relative to the working directory
  TPut What;
  std::string Path;    // the file used, relative to the working directory
  std::string Reason;  // empty: readable
};

// Builds one entry of the given kind. If mkfifo refuses, ASSERT_EQ fails the whole case.
void Make(const std::string& path, TPut what) {
  switch (what) {
    case TPut::kNothing: break;
    case TPut::kFile: PutFileText(path, "[SETTINGS]\r\nGAIN=20\r\n"); break;
    case TPut::kFolder: std::filesystem::create_directories(path); break;
    case TPut::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
  }
}

TEST(SettingsSource, NamesTheFileAndWhyItCannotBeRead) {
  // The expected paths show how names resolve. An entry that exists keeps its case on disk, so
  // radio/hf.ini finds Radio/Hf.ini. A part that does not exist is upper-cased, so the same
  // argument in an empty folder gives RADIO/HF.INI, and plain/hf.ini over a plain file gives
  // plain/HF.INI.
  const TSourceCase Cases[] = {
      {"no file yet", {}, "", TPut::kNothing, "TALMO.INI", ""},
      {"a file", {}, "TALMO.INI", TPut::kFile, "TALMO.INI", ""},
      {"-f, in a folder, in another case", {"-f", "radio/hf.ini"}, "Radio/Hf.ini", TPut::kFile, "Radio/Hf.ini", ""},
      {"a folder in its place", {}, "TALMO.INI", TPut::kFolder, "TALMO.INI", "it is a folder"},
      {"a named pipe without a writer", {}, "TALMO.INI", TPut::kFifo, "TALMO.INI", "it is a named pipe (FIFO)"},
      {"a folder that does not exist",
       {"-f", "radio/hf.ini"},
       "",
       TPut::kNothing,
       "RADIO/HF.INI",
       "its folder does not exist"},
      {"a file where a folder should be",
       {"-f", "plain/hf.ini"},
       "plain",
       TPut::kFile,
       "plain/HF.INI",
       "Not a directory"},
  };
  for (const TSourceCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Folder;
    // An empty Put creates nothing. Parent folders are made first so that a nested name such as
    // Radio/Hf.ini can be placed.
    if (!Case.Put.empty()) {
      std::filesystem::create_directories(std::filesystem::path(Folder / Case.Put).parent_path());
      Make(Folder / Case.Put, Case.What);
    }
    const TSettingsSource Source = CheckSettingsSource(Case.Params, Folder.Path());
    EXPECT_EQ(Source.Path, Folder / Case.Path);
    EXPECT_EQ(Source.Readable(), Case.Reason.empty());
    // Readable cases must carry an empty Problem. Unreadable ones carry the fixed prefix, the
    // resolved path and the reason.
    EXPECT_EQ(Source.Problem,
              Case.Reason.empty() ? "" : "Cannot read the settings file " + Source.Path + ": " + Case.Reason);
  }
}

TEST(SettingsSource, AFullPathIsUsedAsItStands) {
  TScratchFolder Folder;
  TScratchFolder Elsewhere;
  PutFileText(Folder / "hf.ini", "");
  // The working folder is a different scratch folder, so a pass shows the full path was not joined
  // to it.
  const TSettingsSource Source = CheckSettingsSource({"-F", Folder / "hf.ini"}, Elsewhere.Path());
  EXPECT_EQ(Source.Path, Folder / "hf.ini");
  EXPECT_TRUE(Source.Readable()) << Source.Problem;
}

// Root reads every file, so the check runs in a child that is nobody then.
TEST(SettingsSource, AFileTheUserMayNotReadIsSaid) {
  TScratchFolder Folder;
  // The folder is opened to others so that nobody can reach the file, leaving only the file's mode
  // 0 to deny the read.
  ASSERT_EQ(::chmod(Folder.Path().c_str(), 0755), 0);
  PutFileText(Folder / "TALMO.INI", "[SETTINGS]\r\n");
  ASSERT_EQ(::chmod((Folder / "TALMO.INI").c_str(), 0), 0);
  const std::string Expected = "Cannot read the settings file " + Folder / "TALMO.INI" + ": Permission denied";
  const TChildEnd End = RunInChild([&] {
    constexpr uid_t kNobody = 65534;
    // Exit status 2 means the switch to nobody failed, 1 means a different problem text (printed
    // to stderr), and 0 means a match. A run that is not root checks as the current user.
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(2);
    const std::string Problem = CheckSettingsSource({}, Folder.Path()).Problem;
    if (Problem != Expected) std::fprintf(stderr, "the child saw: %s\n", Problem.c_str());
    _exit(Problem == Expected ? 0 : 1);
  });
  EXPECT_TRUE(End.Exited && End.Status == 0) << End.Describe();
}

}  // namespace
