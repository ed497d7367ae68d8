#pragma once
// The rig connection behind a CAT output: a worker thread that alone calls
// Hamlib, from rig_init to rig_cleanup, and the few values it shares with the
// output. A Hamlib call may block for many seconds (a rig switched off, a
// frozen rigctld); nothing the output's caller does waits for one.
//
// The worker holds its own reference to this object and runs detached: when a
// frozen rig keeps it inside Hamlib past the owner's patience, the owner may
// go, and the worker finishes its call, drops PTT, closes and ends on its own.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/KeyingOutput.h"

// Held around every use of Hamlib's library-wide parts, from any thread.
std::mutex& HamlibLock();

struct s_rig;

class TCatLink : public std::enable_shared_from_this<TCatLink> {
 public:
  using TState = TKeyingOutput::TState;
  // A Hamlib call that takes longer than this makes the rig "not responding".
  static constexpr std::chrono::milliseconds kPatience{2000};
  static constexpr const char* kNotResponding = "CAT not responding";
  static constexpr const char* kPttNotTaken = "CAT: the rig reads PTT off after PTT on";

  TCatLink(int model, std::string port, int rate);
  ~TCatLink();
  TCatLink(const TCatLink&) = delete;
  TCatLink& operator=(const TCatLink&) = delete;

  // Starts the worker, or keeps a worker that is still closing from a Stop().
  void Start();
  // The newest wish wins; never blocks, takes no lock.
  void Want(bool keyed) noexcept;
  // Ends a pause between connection attempts at once.
  void Nudge() noexcept;
  // PTT off, close, end the worker; returns at once.
  void Stop() noexcept;

  enum class TOutcome { kConnected, kFailed, kPending };
  // Waits at most `limit` for the worker to connect or fail, counting only
  // attempts after the last Start().
  TOutcome WaitForConnection(std::chrono::milliseconds limit);
  // Waits at most `limit` for the worker to end; true when it has.
  bool WaitUntilStopped(std::chrono::milliseconds limit);

  // Safe from any thread; State() takes no lock.
  TState State() const noexcept;
  std::string Failure() const;
  // "Yaesu FT-991 (Hamlib 1035)", or "Hamlib model 1035" before the worker
  // has looked it up.
  std::string RigName() const;

 private:
  void Run();
  bool Connect();
  bool Apply(bool keyed);
  bool Check(bool keyed);
  bool ReadPtt(std::optional<bool>& on);
  void Disconnect();
  // Runs one Hamlib call and keeps its start time where State() sees it.
  template <typename TFunction>
  int Call(TFunction function, bool& tooLong);
  void Fail(std::string reason);
  void CountAttempt(bool connected);
  void WaitForWake(std::chrono::milliseconds limit);
  void Wake() noexcept;
  bool CallTooLong() const noexcept;

  const int model_;
  const std::string port_;
  const int rate_;
  const int wakeFd_;  // eventfd: the owner's way to wake the worker without a lock

  // Owner -> worker.
  std::atomic<bool> wanted_{false};
  std::atomic<bool> stop_{false};
  // Worker -> owner.
  std::atomic<TState> published_{TState::kUnavailable};
  std::atomic<int64_t> callStart_{0};  // steady clock, ns; 0 while no call runs

  mutable std::mutex lock_;  // never held across a Hamlib call
  std::condition_variable changed_;
  std::string failure_;
  std::string rigName_;
  bool running_ = false;
  uint64_t attempts_ = 0, fAttemptsAtStart_ = 0;
  bool lastAttemptConnected_ = false;

  // Worker only.
  s_rig* rig_ = nullptr;
  std::optional<bool> confirmed_;  // what the rig last accepted
  bool readsPtt_ = true;           // false once the rig has said it cannot tell its PTT
  std::chrono::steady_clock::time_point nextCheck_;
};
