/*
 * Tests TSingleInstance, a claim on one settings file. Acquire succeeds for a single holder per
 * resolved file path, and the holder's Listen takes raise requests that refused instances send
 * with AskToRaise. The lock's folder is picked from XDG_RUNTIME_DIR or ~/.cache/talmo according to
 * who may reach them. The fixture makes a scratch runtime folder and a files folder holding
 * radio/TALMO.INI plus a link to it. Claims held by another process, or needing another user and
 * environment, run in child processes that report back through a ready pipe or their exit status.
 */
#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "support/ChildProcess.h"
#include "support/EventLoopWait.h"
#include "support/ScratchFolder.h"

namespace {

class SingleInstance : public testing::Test {
 protected:
  SingleInstance() {
    std::filesystem::create_directories(files_ / "radio");
    PutFileText(settings_, "[SETTINGS]\r\n");
    std::filesystem::create_symlink(settings_, files_ / "link.ini");
  }
  // Passes the scratch folder as the runtime place, so these claims stay out of the user's own
  // folders; the one-argument constructor used later takes its folders from the environment
  // instead.
  TSingleInstance Instance(const std::string& file) { return TSingleInstance(file, runtime_.Path()); }
  // A holder of the claim in another process (listening if asked), killed at the latest with the returned object.
  std::unique_ptr<TChild> HolderInChild(bool listen) {
    // The child reports through ready whether it took the claim and then sleeps in pause(). Await
    // blocks here until that report, so the child returned already holds the claim, or a failure
    // has been recorded.
    TReadyPipe ready;
    auto child = std::make_unique<TChild>([&] {
      TSingleInstance mine = Instance(settings_);
      const bool held = mine.Acquire();
      if (held && listen) mine.Listen([] {});
      ready.Tell(held);
      pause();  // held until killed
    });
    if (!ready.Await()) ADD_FAILURE() << "the child did not take the claim";
    return child;
  }

  TScratchFolder runtime_;
  TScratchFolder files_;
  // Initialised after files_, since members are initialised in declaration order, so files_
  // already names its scratch folder here.
  const std::string settings_ = files_ / "radio/TALMO.INI";
};

struct NamePair {
  const char* Name;
  std::string First;  // relative to the files folder unless absolute
  std::string Second;
  bool SameFile;
};

void PrintTo(const NamePair& pair, std::ostream* out) { *out << pair.First << " / " << pair.Second; }

class SingleInstanceNames : public SingleInstance, public testing::WithParamInterface<NamePair> {};

TEST_P(SingleInstanceNames, TheSecondClaimOfOneFileFailsAndOtherFilesRunSideBySide) {
  const NamePair& pair = GetParam();
  // Empty and absolute names are kept as they are; any other name is joined onto the files folder.
  auto path = [&](const std::string& name) { return name.empty() || name[0] == '/' ? name : files_ / name; };
  TSingleInstance first(path(pair.First), runtime_.Path());
  TSingleInstance second(path(pair.Second), runtime_.Path());
  ASSERT_TRUE(first.Acquire());
  EXPECT_EQ(second.Acquire(), !pair.SameFile);
  EXPECT_EQ(first.File() == second.File(), pair.SameFile) << first.File() << " / " << second.File();
}

// AFileNotYetWritten shows that two spellings of a file that does not exist still collide.
// LetterCaseCounts expects TALMO.INI and talmo.ini to be separate files with separate claims.
const NamePair kNames[] = {
    {"TheSameName", "radio/TALMO.INI", "radio/TALMO.INI", true},
    {"ThroughDotDot", "radio/TALMO.INI", "radio/../radio/./TALMO.INI", true},
    {"ThroughALink", "radio/TALMO.INI", "link.ini", true},
    {"AFileNotYetWritten", "radio/NEW.INI", "radio/../radio/NEW.INI", true},
    {"TwoRadios", "radio/TALMO.INI", "radio/SECOND.INI", false},
    {"LetterCaseCounts", "radio/TALMO.INI", "radio/talmo.ini", false},
};

INSTANTIATE_TEST_SUITE_P(Names, SingleInstanceNames, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NamePair>& info) { return std::string(info.param.Name); });

TEST_F(SingleInstance, ARelativeNameIsClaimedAsTheFullPath) {
  const std::string here = std::filesystem::current_path().string();
  // files_.Path() is joined to radio with a plain +, so it ends with a separator. The old folder
  // is restored before the check, so a failed check leaves the process where it was.
  std::filesystem::current_path(files_.Path() + "radio");
  TSingleInstance relative("TALMO.INI", runtime_.Path());
  std::filesystem::current_path(here);
  EXPECT_EQ(relative.File(), std::filesystem::canonical(settings_).string());
}

TEST_F(SingleInstance, TheClaimEndsWithTheObject) {
  {
    TSingleInstance first = Instance(settings_);
    ASSERT_TRUE(first.Acquire());
  }
  TSingleInstance next = Instance(settings_);
  EXPECT_TRUE(next.Acquire());
}

TEST_F(SingleInstance, AnotherProcessHoldsTheClaimUntilItIsKilled) {
  const std::unique_ptr<TChild> holder = HolderInChild(false);
  TSingleInstance second = Instance(settings_);
  EXPECT_FALSE(second.Acquire());
  holder->Kill(SIGKILL);  // no clean-up of its own: the kernel drops the lock
  EXPECT_FALSE(holder->Wait().Exited);
  EXPECT_TRUE(second.Acquire());
}

TEST_F(SingleInstance, ARaiseRequestReachesTheHolder) {
  TSingleInstance holder = Instance(settings_);
  ASSERT_TRUE(holder.Acquire());
  int raised = 0;
  holder.Listen([&] { ++raised; });

  // A second instance in the same process is refused like any other, and it can still ask.
  TSingleInstance sameProcess = Instance(settings_);
  ASSERT_FALSE(sameProcess.Acquire());
  EXPECT_TRUE(sameProcess.AskToRaise());
  ASSERT_TRUE(ProcessEventsUntil([&] { return raised == 1; }));

  const TChildEnd asker = RunInChild([&] {
    TSingleInstance later = Instance(settings_);
    // The child's exit status is 0 only if it was refused and its request went through.
    _exit(!later.Acquire() && later.AskToRaise() ? 0 : 1);
  });
  EXPECT_TRUE(asker.Exited && asker.Status == 0) << asker.Describe();
  ASSERT_TRUE(ProcessEventsUntil([&] { return raised == 2; }));
  ProcessEventsUntil([] { return false; }, 50);  // room for a wrong extra call
  EXPECT_EQ(raised, 2);
}

TEST_F(SingleInstance, NobodyListeningRefusesTheRequest) {
  const std::unique_ptr<TChild> holder = HolderInChild(false);  // holds, does not listen (yet)
  TSingleInstance later = Instance(settings_);
  ASSERT_FALSE(later.Acquire());
  EXPECT_FALSE(later.AskToRaise());
}

TEST_F(SingleInstance, AKilledHoldersSocketDoesNotStopTheNextOneListening) {
  const std::unique_ptr<TChild> holder = HolderInChild(true);
  holder->Kill(SIGKILL);
  holder->Wait();

  TSingleInstance next = Instance(settings_);
  // The socket file is still there, so Listen must cope with a leftover path at its place.
  ASSERT_TRUE(FileExists(next.SocketPath()));  // left behind by the killed holder
  ASSERT_TRUE(next.Acquire());
  int raised = 0;
  next.Listen([&] { ++raised; });
  TSingleInstance later = Instance(settings_);
  EXPECT_TRUE(later.AskToRaise());
  EXPECT_TRUE(ProcessEventsUntil([&] { return raised == 1; }));
}

TEST_F(SingleInstance, OnlyTheHolderListens) {
  TSingleInstance holder = Instance(settings_);
  ASSERT_TRUE(holder.Acquire());
  TSingleInstance later = Instance(settings_);
  ASSERT_FALSE(later.Acquire());
  EXPECT_THROW(later.Listen([] {}), std::logic_error);
}

// Sets an environment variable (or removes it, for nullptr) for one scope.
class TScopedEnv {
 public:
  // The old value is copied into old_ before setenv can overwrite it. name_ keeps only the
  // pointer, so the name must outlive the object.
  TScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~TScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST_F(SingleInstance, TheClaimLivesInTheUsersRuntimeFolder) {
  TScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime_.Path().c_str());
  TSingleInstance instance(settings_);
  // rfind at position 0 is a starts-with test: the lock path must begin with the runtime folder.
  EXPECT_EQ(instance.LockPath().rfind(runtime_.Path(), 0), 0u) << instance.LockPath();
  ASSERT_TRUE(instance.Acquire());
  EXPECT_TRUE(FileExists(instance.LockPath()));
}

// What is where the lock would be kept.
enum class TPlace { kNothing, kPrivateFolder, kFile, kOpenFolder, kLink, kUnwritableFolder };

// Modes: kPrivateFolder is 0700, kOpenFolder is 0777 and kUnwritableFolder is 0500, so the owner
// may read and enter it but not create in it. kFile makes an empty file, and kLink makes a
// directory link to elsewhere.
void Put(const std::string& path, TPlace place, const std::string& elsewhere) {
  namespace fs = std::filesystem;
  switch (place) {
    case TPlace::kNothing: return;
    case TPlace::kPrivateFolder:
      fs::create_directories(path);
      fs::permissions(path, fs::perms::owner_all);
      return;
    case TPlace::kFile: PutFileText(path, ""); return;
    case TPlace::kOpenFolder:
      fs::create_directories(path);
      fs::permissions(path, fs::perms::all);
      return;
    case TPlace::kLink: fs::create_directory_symlink(elsewhere, path); return;  // to a private folder
    case TPlace::kUnwritableFolder:
      fs::create_directories(path);
      fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
      return;
  }
}

struct TPlaceCase {
  const char* Name;
  TPlace Runtime;      // $XDG_RUNTIME_DIR; kNothing: unset
  TPlace Cache;        // ~/.cache/talmo
  const char* KeptIn;  // "runtime", "cache" or "" (no guard)
  const char* Notice;  // "runtime" and "cache" stand for the two folders
};

void PrintTo(const TPlaceCase& c, std::ostream* out) { *out << c.Name; }

class SingleInstancePlaces : public SingleInstance, public testing::WithParamInterface<TPlaceCase> {};

// Root may write anywhere: an unwritable folder is one for nobody, who then owns the folders.
constexpr uid_t kNobody = 65534;

TEST_P(SingleInstancePlaces, TheLockIsKeptOnlyWhereNoOtherUserCanReachAndTheProgramNeverStops) {
  const TPlaceCase& c = GetParam();
  TScratchFolder home;
  TScratchFolder elsewhere;
  // Both places lie under scratch folders. .cache is always made, so only the talmo folder below
  // it varies with the case.
  const std::string runtimeFolder = runtime_ / "run";
  const std::string cacheFolder = home / ".cache/talmo";
  std::filesystem::create_directories(home / ".cache");
  Put(runtimeFolder, c.Runtime, elsewhere.Path());
  Put(cacheFolder, c.Cache, elsewhere.Path());
  // Root ignores mode bits, so an unwritable folder would not stop root. Such cases hand the
  // folders to nobody, using lchown so a link itself changes and not its target, and the child
  // runs as nobody. The files folder gets 0755 so nobody can still reach the settings file.
  const bool asNobody =
      ::geteuid() == 0 && (c.Runtime == TPlace::kUnwritableFolder || c.Cache == TPlace::kUnwritableFolder);
  if (asNobody) {
    for (const std::string& folder : {runtime_.Path(), runtimeFolder, home.Path(), home / ".cache", cacheFolder})
      if (FileExists(folder)) {
        ASSERT_EQ(::lchown(folder.c_str(), kNobody, kNobody), 0) << folder;
      }
    ASSERT_EQ(::chmod(files_.Path().c_str(), 0755), 0);
  }
  // Replaces the words runtime and cache with the folder paths. The search resumes after the
  // inserted path, so a path holding the same word is not replaced again. For example, "kept in
  // cache" becomes "kept in " followed by cacheFolder.
  auto named = [&](std::string text) {
    for (const auto& [word, folder] :
         {std::pair<std::string, std::string>{"runtime", runtimeFolder}, {"cache", cacheFolder}})
      for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + folder.size()))
        text.replace(at, word.size(), folder);
    return text;
  };
  const std::string keptIn = named(c.KeptIn);
  const std::string notice = named(c.Notice);

  // In a child: the environment, the user and the claims are its own.
  const TChildEnd end = RunInChild([&] {
    // setgid must come before setuid, because once setuid has dropped root the child may no longer
    // change its group; exit status 10 marks this failure.
    if (asNobody && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(10);
    if (c.Runtime == TPlace::kNothing)
      ::unsetenv("XDG_RUNTIME_DIR");
    else
      ::setenv("XDG_RUNTIME_DIR", runtimeFolder.c_str(), 1);
    ::setenv("HOME", home.Path().c_str(), 1);
    TSingleInstance first(settings_);
    TSingleInstance second(settings_);
    // Each failed check prints its text to stderr and adds one to failures, which becomes the exit
    // status the parent expects to be 0.
    int failures = 0;
    auto check = [&failures](bool ok, const std::string& what) {
      if (!ok) std::fprintf(stderr, "%s\n", what.c_str()), ++failures;
    };
    check(first.Notice() == notice, "notice: " + first.Notice());
    check(first.Acquire(), "the first start was refused");
    check(first.Listen([] {}), "the holder cannot listen: " + first.Notice());
    // With no guard the lock path is empty and a second start is allowed. With a guard the lock
    // must sit below keptIn, and the added slash stops a folder whose name merely begins the same
    // way from matching.
    if (keptIn.empty()) {
      check(!first.Guarded() && first.LockPath().empty(), "a lock at " + first.LockPath());
      check(second.Acquire(), "without a guard nobody is refused");
    } else {
      check(first.LockPath().rfind(keptIn + "/", 0) == 0, "the lock is at " + first.LockPath());
      check(!second.Acquire(), "the second start was not refused");
    }
    _exit(failures);
  });
  EXPECT_TRUE(end.Exited && end.Status == 0) << end.Describe();
  // A cache folder that did not exist but was used must have been made with mode 0700.
  if (c.Cache == TPlace::kNothing && std::string(c.KeptIn) == "cache") {
    EXPECT_EQ(std::filesystem::status(cacheFolder).permissions(), std::filesystem::perms::owner_all);
  }
}

// The runtime folder wins when usable; otherwise the cache is used, and if that is unusable too
// the program runs unguarded. A folder counts as unusable when it is a file, a link, open to
// others or not writable, and the notice names the reason.
const TPlaceCase kPlaces[] = {
    {"TheRuntimeFolder", TPlace::kPrivateFolder, TPlace::kNothing, "runtime", ""},
    {"NoRuntimeFolderTheCacheIsMade", TPlace::kNothing, TPlace::kNothing, "cache", ""},
    {"NoRuntimeFolderTheCacheIsThere", TPlace::kNothing, TPlace::kPrivateFolder, "cache", ""},
    {"TheCacheIsAFile", TPlace::kNothing, TPlace::kFile, "",
     "running without the one-instance lock (a second start on the same settings file is not refused): "
     "cache (it is not a folder) cannot be used"},
    {"TheCacheIsOpenToAll", TPlace::kNothing, TPlace::kOpenFolder, "",
     "running without the one-instance lock (a second start on the same settings file is not refused): "
     "cache (others may use it, mode 0777) cannot be used"},
    {"TheCacheIsALink", TPlace::kNothing, TPlace::kLink, "",
     "running without the one-instance lock (a second start on the same settings file is not refused): "
     "cache (it is a symbolic link) cannot be used"},
    {"TheRuntimeFolderIsOpenToAll", TPlace::kOpenFolder, TPlace::kNothing, "cache",
     "the one-instance lock is kept in cache, as runtime (others may use it, mode 0777) cannot be used"},
    {"TheRuntimeFolderIsUnwritable", TPlace::kUnwritableFolder, TPlace::kNothing, "cache",
     "the one-instance lock is kept in cache, as runtime (Permission denied) cannot be used"},
    {"NeitherCanBeUsed", TPlace::kFile, TPlace::kUnwritableFolder, "",
     "running without the one-instance lock (a second start on the same settings file is not refused): "
     "neither runtime (it is not a folder) nor cache (Permission denied) can be used"},
};

INSTANTIATE_TEST_SUITE_P(Places, SingleInstancePlaces, testing::ValuesIn(kPlaces),
                         [](const testing::TestParamInfo<TPlaceCase>& info) { return std::string(info.param.Name); });

}  // namespace
