#include "platform/SingleInstance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>

#include "support/ChildProcess.h"
#include "support/EventLoopWait.h"
#include "support/ScratchFolder.h"

namespace {

class SingleInstance : public testing::Test {
 protected:
  SingleInstance() {
    std::filesystem::create_directories(files / "radio");
    PutFileText(settings, "[SETTINGS]\r\n");
    std::filesystem::create_symlink(settings, files / "link.ini");
  }
  TSingleInstance Instance(const std::string& file) { return TSingleInstance(file, runtime.Path()); }
  // A holder of the claim in another process (listening if asked), killed at the latest with the returned object.
  std::unique_ptr<TChild> HolderInChild(bool listen) {
    TReadyPipe ready;
    auto child = std::make_unique<TChild>([&] {
      TSingleInstance mine = Instance(settings);
      const bool held = mine.Acquire();
      if (held && listen) mine.Listen([] {});
      ready.Tell(held);
      pause();  // held until killed
    });
    if (!ready.Await()) ADD_FAILURE() << "the child did not take the claim";
    return child;
  }

  TScratchFolder runtime;
  TScratchFolder files;
  const std::string settings = files / "radio/TALMO.INI";
};

struct NamePair {
  const char* name;
  std::string first;  // relative to the files folder unless absolute
  std::string second;
  bool sameFile;
};

void PrintTo(const NamePair& pair, std::ostream* out) { *out << pair.first << " / " << pair.second; }

class SingleInstanceNames : public SingleInstance, public testing::WithParamInterface<NamePair> {};

TEST_P(SingleInstanceNames, TheSecondClaimOfOneFileFailsAndOtherFilesRunSideBySide) {
  const NamePair& pair = GetParam();
  auto path = [&](const std::string& name) { return name.empty() || name[0] == '/' ? name : files / name; };
  TSingleInstance first(path(pair.first), runtime.Path());
  TSingleInstance second(path(pair.second), runtime.Path());
  ASSERT_TRUE(first.Acquire());
  EXPECT_EQ(second.Acquire(), !pair.sameFile);
  EXPECT_EQ(first.File() == second.File(), pair.sameFile) << first.File() << " / " << second.File();
}

const NamePair kNames[] = {
    {"TheSameName", "radio/TALMO.INI", "radio/TALMO.INI", true},
    {"ThroughDotDot", "radio/TALMO.INI", "radio/../radio/./TALMO.INI", true},
    {"ThroughALink", "radio/TALMO.INI", "link.ini", true},
    {"AFileNotYetWritten", "radio/NEW.INI", "radio/../radio/NEW.INI", true},
    {"TwoRadios", "radio/TALMO.INI", "radio/SECOND.INI", false},
    {"LetterCaseCounts", "radio/TALMO.INI", "radio/talmo.ini", false},
};

INSTANTIATE_TEST_SUITE_P(Names, SingleInstanceNames, testing::ValuesIn(kNames),
                         [](const testing::TestParamInfo<NamePair>& info) { return std::string(info.param.name); });

TEST_F(SingleInstance, ARelativeNameIsClaimedAsTheFullPath) {
  const std::string here = std::filesystem::current_path().string();
  std::filesystem::current_path(files.Path() + "radio");
  TSingleInstance relative("TALMO.INI", runtime.Path());
  std::filesystem::current_path(here);
  EXPECT_EQ(relative.File(), std::filesystem::canonical(settings).string());
}

TEST_F(SingleInstance, TheClaimEndsWithTheObject) {
  {
    TSingleInstance first = Instance(settings);
    ASSERT_TRUE(first.Acquire());
  }
  TSingleInstance next = Instance(settings);
  EXPECT_TRUE(next.Acquire());
}

TEST_F(SingleInstance, AnotherProcessHoldsTheClaimUntilItIsKilled) {
  const std::unique_ptr<TChild> holder = HolderInChild(false);
  TSingleInstance second = Instance(settings);
  EXPECT_FALSE(second.Acquire());
  holder->Kill(SIGKILL);  // no clean-up of its own: the kernel drops the lock
  EXPECT_FALSE(holder->Wait().exited);
  EXPECT_TRUE(second.Acquire());
}

TEST_F(SingleInstance, ARaiseRequestReachesTheHolder) {
  TSingleInstance holder = Instance(settings);
  ASSERT_TRUE(holder.Acquire());
  int raised = 0;
  holder.Listen([&] { ++raised; });

  TSingleInstance sameProcess = Instance(settings);
  ASSERT_FALSE(sameProcess.Acquire());
  EXPECT_TRUE(sameProcess.AskToRaise());
  ASSERT_TRUE(ProcessEventsUntil([&] { return raised == 1; }));

  const TChildEnd asker = RunInChild([&] {
    TSingleInstance later = Instance(settings);
    _exit(!later.Acquire() && later.AskToRaise() ? 0 : 1);
  });
  EXPECT_TRUE(asker.exited && asker.status == 0) << asker.Describe();
  ASSERT_TRUE(ProcessEventsUntil([&] { return raised == 2; }));
  ProcessEventsUntil([] { return false; }, 50);  // room for a wrong extra call
  EXPECT_EQ(raised, 2);
}

TEST_F(SingleInstance, NobodyListeningRefusesTheRequest) {
  const std::unique_ptr<TChild> holder = HolderInChild(false);  // holds, does not listen (yet)
  TSingleInstance later = Instance(settings);
  ASSERT_FALSE(later.Acquire());
  EXPECT_FALSE(later.AskToRaise());
}

TEST_F(SingleInstance, AKilledHoldersSocketDoesNotStopTheNextOneListening) {
  const std::unique_ptr<TChild> holder = HolderInChild(true);
  holder->Kill(SIGKILL);
  holder->Wait();

  TSingleInstance next = Instance(settings);
  ASSERT_TRUE(FileExists(next.SocketPath()));  // left behind by the killed holder
  ASSERT_TRUE(next.Acquire());
  int raised = 0;
  next.Listen([&] { ++raised; });
  TSingleInstance later = Instance(settings);
  EXPECT_TRUE(later.AskToRaise());
  EXPECT_TRUE(ProcessEventsUntil([&] { return raised == 1; }));
}

TEST_F(SingleInstance, OnlyTheHolderListens) {
  TSingleInstance holder = Instance(settings);
  ASSERT_TRUE(holder.Acquire());
  TSingleInstance later = Instance(settings);
  ASSERT_FALSE(later.Acquire());
  EXPECT_THROW(later.Listen([] {}), std::logic_error);
}

// Sets an environment variable (or removes it, for nullptr) for one scope.
class TScopedEnv {
 public:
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
  TScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.Path().c_str());
  TSingleInstance instance(settings);
  EXPECT_EQ(instance.LockPath().rfind(runtime.Path(), 0), 0u) << instance.LockPath();
  ASSERT_TRUE(instance.Acquire());
  EXPECT_TRUE(FileExists(instance.LockPath()));
}

TEST_F(SingleInstance, WithoutARuntimeFolderAPrivateOneInTheTemporaryFolderServes) {
  TScopedEnv runtimeDir("XDG_RUNTIME_DIR", nullptr);
  TScopedEnv temporary("TMPDIR", runtime.Path().c_str());
  const std::string folder = runtime / ("talmo-" + std::to_string(getuid()));
  {
    TSingleInstance instance(settings);
    EXPECT_EQ(instance.LockPath().rfind(folder + "/", 0), 0u) << instance.LockPath();
    EXPECT_TRUE(instance.Acquire());
  }
  EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);

  // One that others may write to could hold a faked claim: refused.
  std::filesystem::permissions(folder, std::filesystem::perms::all);
  EXPECT_THROW(TSingleInstance{settings}, std::system_error);
}

}  // namespace
