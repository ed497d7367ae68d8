#pragma once
// One running program per settings file. Two programs on one file would fight
// over the serial port and overwrite each other's settings, while two radios,
// each with its own settings file, may well run side by side.
//
// The claim is an flock on a small file in a folder only this user can use:
// the user's runtime folder ($XDG_RUNTIME_DIR), else ~/.cache/talmo (made
// 0700). Either is checked to be a real folder of this user's that nobody
// else may enter, since whoever could write there could fake a claim; a name
// in the shared temporary folder is never used, as another user could take it
// first. The lock file is named by a hash of the settings file's full path
// (links resolved, so two names of one file are one claim). The kernel drops
// the lock with the process however it ends, so a killed program leaves
// nothing stale behind. Beside it the holder listens on a local socket,
// through which a later start asks it to bring its window forward: unlike a
// signal, a request that arrives before the holder listens (or after it died)
// is simply refused, never fatal, and no process id has to be trusted.
//
// The guard never stops the program: where no such folder can be had, the
// program runs without it, and Notice() says so in one line.
//
// Qt Core and Network only: the raise request reaches whatever callback the
// holder gives, a window's or none at all.

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

class TSingleInstance {
 public:
  // The exit status of a start that found its settings file in use.
  static constexpr int kAlreadyRunningStatus = 3;

  // settingsFile: the file the program reads and writes (it need not exist yet).
  // runtimeFolder: where the lock and the socket live, checked as the user's
  // own folders are; empty for $XDG_RUNTIME_DIR, else ~/.cache/talmo.
  // Opens the lock file; never throws for a folder it cannot use.
  explicit TSingleInstance(const std::string& settingsFile, const std::string& runtimeFolder = "");
  // Releases the claim (if held) and stops listening.
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // Claims the settings file; false when another program holds it. Without a
  // guard (see Guarded) there is nothing to claim: true.
  bool Acquire();
  bool Held() const { return held_; }
  // Whether a folder for the lock was found.
  bool Guarded() const { return lockFd_ >= 0; }
  // Empty, or one line for the user: which folder could not be used and why,
  // and where the lock is kept instead or that the program runs without it.
  const std::string& Notice() const { return notice_; }

  // The holder: from now on onRaise runs, on this thread's event loop, each time
  // a later start asks. Answers false, with the reason in Notice(), when it
  // cannot listen (the claim holds on; only the raise is lost). Without a
  // guard nothing listens: true. Throws std::logic_error for a start that
  // does not hold the claim.
  bool Listen(std::function<void()> onRaise);

  // A start that found the file claimed: asks the holder to bring its window
  // forward. Blocks for at most about a second; false when nobody took the request.
  bool AskToRaise() const;

  // The settings file as claimed: absolute, links and "." / ".." resolved.
  const std::string& File() const { return file_; }
  // Empty without a guard.
  const std::string& LockPath() const { return lockPath_; }
  const std::string& SocketPath() const { return socketPath_; }

 private:
  // Uses folder when it is fit and the lock file can be made there; else
  // answers why not.
  std::string TryFolder(const std::string& folder);

  std::string file_;
  std::string lockPath_;
  std::string socketPath_;
  std::string notice_;
  int lockFd_ = -1;
  bool held_ = false;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> onRaise_;
};
