#pragma once
// One running program per settings file. Two programs on one file would fight
// over the serial port and overwrite each other's settings, while two radios,
// each with its own settings file, may well run side by side.
//
// The claim is an flock on a small file in the user's runtime folder, named by
// a hash of the settings file's full path (links resolved, so two names of one
// file are one claim). The kernel drops the lock with the process however it
// ends, so a killed program leaves nothing stale behind. Beside it the holder
// listens on a local socket, through which a later start asks it to bring its
// window forward: unlike a signal, a request that arrives before the holder
// listens (or after it died) is simply refused, never fatal, and no process id
// has to be trusted.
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
  // runtimeFolder: where the lock and the socket live; empty for the user's
  // runtime folder ($XDG_RUNTIME_DIR, or a private folder in the temporary folder).
  explicit TSingleInstance(const std::string& settingsFile, const std::string& runtimeFolder = "");
  // Releases the claim (if held) and stops listening.
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // Claims the settings file; false when another program holds it. Throws
  // std::system_error when the lock file cannot be opened at all.
  bool Acquire();
  bool Held() const { return lockFd_ >= 0; }

  // The holder: from now on onRaise runs, on this thread's event loop, each time
  // a later start asks. Throws std::runtime_error when it cannot listen.
  void Listen(std::function<void()> onRaise);

  // A start that found the file claimed: asks the holder to bring its window
  // forward. Blocks for at most about a second; false when nobody took the request.
  bool AskToRaise() const;

  // The settings file as claimed: absolute, links and "." / ".." resolved.
  const std::string& File() const { return file_; }
  const std::string& LockPath() const { return lockPath_; }
  const std::string& SocketPath() const { return socketPath_; }

 private:
  std::string file_;
  std::string lockPath_;
  std::string socketPath_;
  int lockFd_ = -1;
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> onRaise_;
};
