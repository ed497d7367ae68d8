// The atomic replace behind every settings save: symbolic links are written
// through to their target, and temporary files that killed writers left are
// cleared away on the next save, never anything else.
#include "platform/FileContents.h"
#include "support/ScratchFolder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every entry under Folder, relative to it, links not followed.
std::set<std::string> Tree(const TScratchFolder& folder) {
  std::set<std::string> Names;
  for (const auto& Entry : fs::recursive_directory_iterator(folder.Path()))
    Names.insert(Entry.path().lexically_relative(folder.Path()).string());
  return Names;
}

struct TLinkCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Links;  // link, what it points to ("@" = the folder)
  std::string Target;                                      // the file that must get the text
  bool TargetExists;
};

TEST(ReplaceFileAtomically, WritesThroughSymbolicLinksToTheirTarget) {
  const TLinkCase Cases[] = {
      {"relative link in the same folder", {{"TALMO.INI", "real.ini"}}, "real.ini", true},
      {"absolute link into another folder", {{"TALMO.INI", "@data/real.ini"}}, "data/real.ini", true},
      {"chain of relative links across folders",
       {{"TALMO.INI", "conf/second"}, {"conf/second", "../data/real.ini"}},
       "data/real.ini",
       true},
      {"link through a linked folder", {{"TALMO.INI", "alias/real.ini"}, {"alias", "data"}}, "data/real.ini", true},
      {"link to a file not made yet", {{"TALMO.INI", "data/new.ini"}}, "data/new.ini", false},
  };
  for (const TLinkCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Folder;
    fs::create_directories(Folder / "data");
    fs::create_directories(Folder / "conf");
    if (Case.TargetExists) PutFileText(Folder / Case.Target, "old");
    for (const auto& [Link, To] : Case.Links)
      fs::create_symlink(To.starts_with("@") ? Folder / To.substr(1) : To, Folder / Link);
    PutFileText(Folder / (Case.Target + ".tmp12-3"), "left by a killed writer");
    const std::set<std::string> Before = Tree(Folder);

    ASSERT_TRUE(ReplaceFileAtomically(Folder / "TALMO.INI", "new"));

    EXPECT_EQ(FileText(Folder / Case.Target), "new");
    for (const auto& [Link, To] : Case.Links) EXPECT_TRUE(fs::is_symlink(Folder / Link)) << Link;
    std::set<std::string> Expected = Before;
    Expected.insert(Case.Target);
    Expected.erase(Case.Target + ".tmp12-3");
    EXPECT_EQ(Tree(Folder), Expected);
  }
}

TEST(ReplaceFileAtomically, ALinkThatLeadsNowhereFailsAndStays) {
  const std::vector<std::pair<std::string, std::string>> Cases[] = {
      {{"TALMO.INI", "second"}, {"second", "TALMO.INI"}},  // a loop
      {{"TALMO.INI", "TALMO.INI"}},                        // a link to itself
      {{"TALMO.INI", "missing/real.ini"}},                 // into a folder that is not there
  };
  for (const auto& Links : Cases) {
    SCOPED_TRACE(Links.front().second);
    TScratchFolder Folder;
    for (const auto& [Link, To] : Links) fs::create_symlink(To, Folder / Link);
    const std::set<std::string> Before = Tree(Folder);
    EXPECT_FALSE(ReplaceFileAtomically(Folder / "TALMO.INI", "new"));
    for (const auto& [Link, To] : Links) {
      EXPECT_TRUE(fs::is_symlink(Folder / Link)) << Link;
      EXPECT_EQ(fs::read_symlink(Folder / Link), To) << Link;
    }
    EXPECT_EQ(Tree(Folder), Before);
  }
}

TEST(ReplaceFileAtomically, RemovesOnlyItsOwnLeftoversOfThatFile) {
  TScratchFolder Folder;
  const std::string Path = Folder / "TALMO.INI";
  PutFileText(Path, "old");
  const std::vector<std::string> Leftovers = {"TALMO.INI.tmp123-4", "TALMO.INI.tmp99999-0", "TALMO.INI.tmp1-18"};
  for (const std::string& Name : Leftovers) PutFileText(Folder / Name, "leftover");
  const std::vector<std::string> Others = {"TALMO.INI.tmp",     "TALMO.INI.tmp12-",     "TALMO.INI.tmp-3",
                                           "TALMO.INI.tmpx-1",  "TALMO.INI.tmp1-2.bak", "TALMO.INI.tmp1-2-3",
                                           "TALMO.INI.bak",     "OTHER.INI.tmp1-2",     "talmo.ini.tmp1-2",
                                           "XTALMO.INI.tmp1-2", "TALMO.INI.tmp 1-2"};
  for (const std::string& Name : Others) PutFileText(Folder / Name, "kept");
  // Of the writer's pattern, but no regular file: a folder, and a link to a file.
  fs::create_directory(Folder / "TALMO.INI.tmp5-6");
  PutFileText(Folder / "linked", "kept");
  fs::create_symlink("linked", Folder / "TALMO.INI.tmp7-8");
  // A writer at work holds its temporary file locked.
  PutFileText(Folder / "TALMO.INI.tmp9-9", "being written");
  const int Busy = ::open((Folder / "TALMO.INI.tmp9-9").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Busy, 0);
  ASSERT_EQ(::flock(Busy, LOCK_EX), 0);
  std::set<std::string> Expected = Tree(Folder);
  for (const std::string& Name : Leftovers) Expected.erase(Name);

  ASSERT_TRUE(ReplaceFileAtomically(Path, "new"));
  ::close(Busy);

  EXPECT_EQ(FileText(Path), "new");
  EXPECT_EQ(Tree(Folder), Expected);
  for (const std::string& Name : Others) EXPECT_EQ(FileText(Folder / Name), "kept") << Name;
  EXPECT_EQ(FileText(Folder / "linked"), "kept");
}

}  // namespace
