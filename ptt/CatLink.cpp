#include "ptt/CatLink.h"

#include <hamlib/rig.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <system_error>
#include <thread>

// Hamlib's library-wide parts (its table of backends, the debug level, the
// error texts in a static buffer) have no guard of their own; every worker
// takes this lock around them.
std::mutex& HamlibLock() {
  static std::mutex lock;
  return lock;
}

namespace {

using std::chrono::milliseconds;

// Hamlib (4.5) sets LC_NUMERIC to "C" around its number parsing, then back
// to the name setlocale() gave before, which that very switch has freed. With
// "C" already in place nothing is freed. The setting is process-wide, so it
// is counted: the first worker into Hamlib sets "C", the last one out puts
// the program's own value back.
class TNumericLocaleC {
 public:
  TNumericLocaleC() {
    TShared& shared = Shared();
    std::lock_guard lock(shared.Lock);
    if (shared.Users++ > 0) return;
    shared.ProgramLocale = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "C");
  }
  ~TNumericLocaleC() {
    TShared& shared = Shared();
    std::lock_guard lock(shared.Lock);
    if (--shared.Users == 0) std::setlocale(LC_NUMERIC, shared.ProgramLocale.c_str());
  }
  TNumericLocaleC(const TNumericLocaleC&) = delete;
  TNumericLocaleC& operator=(const TNumericLocaleC&) = delete;

 private:
  struct TShared {
    std::mutex Lock;
    int Users = 0;
    std::string ProgramLocale;
  };
  static TShared& Shared() {
    static TShared shared;
    return shared;
  }
};

// Between two connection attempts; Nudge() and Want() cut it short.
constexpr milliseconds kReconnectPause{1000};
// Between two looks at a connected rig (see Check()).
constexpr milliseconds kCheckPeriod{1000};

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string HamlibError(int code) {
  std::lock_guard lock(HamlibLock());
  std::string text = rigerror2(code);  // rigerror() appends Hamlib's debug trail
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

// A rig that let a call run past our patience, or past Hamlib's own time-out
// (which may be shorter), is not responding, whatever Hamlib calls it.
bool Silent(int result, bool tooLong) { return tooLong || result == -RIG_ETIMEOUT; }

// A failed read that means the connection is gone or the rig is off, rather
// than a rig that cannot answer this question.
bool Lost(int result, bool tooLong) {
  return Silent(result, tooLong) || result == -RIG_EIO || result == -RIG_EPOWER || result == -RIG_BUSERROR;
}

// The worker takes no signals; the program's other threads get them. A
// handler run on the worker would cut Hamlib's waits short, and a write to a
// socket that rigctld has closed must end in an error the worker reports, not
// in SIGPIPE ending the program.
void BlockSignals() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

}  // namespace

TCatLink::TCatLink(int model, std::string port, int rate)
    : model_(model), port_(std::move(port)), rate_(rate), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wakeFd_ < 0) {
    const int error = errno;
    throw EKeyingOutput(std::string("CAT: cannot create the worker's wake-up: ") + std::strerror(error), error);
  }
}

TCatLink::~TCatLink() { ::close(wakeFd_); }

void TCatLink::Start() {
  std::lock_guard lock(lock_);
  fAttemptsAtStart_ = attempts_;
  stop_ = false;
  if (running_) {  // still closing after a Stop(): it carries on instead
    Wake();
    return;
  }
  try {
    std::thread([self = shared_from_this()] { self->Run(); }).detach();
  } catch (const std::system_error& error) {
    throw EKeyingOutput(std::string("CAT: cannot start the worker: ") + error.what(), error.code().value());
  }
  running_ = true;
}

void TCatLink::Want(bool keyed) noexcept {
  wanted_ = keyed;
  Wake();
}

void TCatLink::Nudge() noexcept { Wake(); }

void TCatLink::Stop() noexcept {
  stop_ = true;
  Wake();
}

TCatLink::TOutcome TCatLink::WaitForConnection(milliseconds limit) {
  if (published_.load() != TState::kUnavailable) return TOutcome::kConnected;
  std::unique_lock lock(lock_);
  if (!changed_.wait_for(lock, limit, [this] { return attempts_ > fAttemptsAtStart_; })) return TOutcome::kPending;
  return lastAttemptConnected_ ? TOutcome::kConnected : TOutcome::kFailed;
}

bool TCatLink::WaitUntilStopped(milliseconds limit) {
  std::unique_lock lock(lock_);
  return changed_.wait_for(lock, limit, [this] { return !running_; });
}

TCatLink::TState TCatLink::State() const noexcept { return CallTooLong() ? TState::kUnavailable : published_.load(); }

std::string TCatLink::Failure() const {
  std::lock_guard lock(lock_);
  if (!failure_.empty()) return failure_;
  return CallTooLong() ? kNotResponding : "";
}

std::string TCatLink::RigName() const {
  std::lock_guard lock(lock_);
  return rigName_.empty() ? "Hamlib model " + std::to_string(model_) : rigName_;
}

void TCatLink::Run() {
  BlockSignals();
  {
    std::lock_guard lock(HamlibLock());
    rig_set_debug(RIG_DEBUG_NONE);  // Hamlib talks on stderr otherwise
  }
  for (;;) {
    if (stop_) {
      if (rig_) {
        Apply(false);
        Disconnect();
      }
      std::lock_guard lock(lock_);
      if (!stop_) continue;  // started again meanwhile
      running_ = false;
      changed_.notify_all();
      return;
    }
    if (!rig_) {
      if (!Connect()) WaitForWake(kReconnectPause);
      continue;
    }
    const bool wanted = wanted_;
    if (confirmed_ != wanted) {
      if (!Apply(wanted)) Disconnect();
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextCheck_) {
      if (!Check(wanted)) Disconnect();
      continue;
    }
    WaitForWake(std::chrono::ceil<milliseconds>(nextCheck_ - now));
  }
}

bool TCatLink::Connect() {
  {
    std::lock_guard lock(HamlibLock());
    const TNumericLocaleC numbersInC;
    rig_ = rig_init(model_);
  }
  if (!rig_) {
    Fail("CAT: Hamlib knows no rig model " + std::to_string(model_));
    CountAttempt(false);
    return false;
  }
  // Hamlib answers a read of PTT from what was last set for a while; the
  // checks must hear the rig itself.
  rig_set_cache_timeout_ms(rig_, HAMLIB_CACHE_PTT, 0);
  readsPtt_ = true;
  {
    std::lock_guard lock(lock_);
    rigName_ =
        std::string(rig_->caps->mfg_name) + " " + rig_->caps->model_name + " (Hamlib " + std::to_string(model_) + ")";
  }
  // The port and speed go in the way rigctl's -r and -s give them. A rig on
  // the network (rigctld) has no speed, and Hamlib refuses to be given one.
  int result = rig_set_conf(rig_, rig_token_lookup(rig_, "rig_pathname"), port_.c_str());
  if (result == RIG_OK && rate_ > 0 && rig_->state.rigport.type.rig == RIG_PORT_SERIAL)
    result = rig_set_conf(rig_, rig_token_lookup(rig_, "serial_speed"), std::to_string(rate_).c_str());
  bool tooLong = false;
  if (result == RIG_OK) result = Call([this] { return rig_open(rig_); }, tooLong);
  if (result != RIG_OK) {
    Fail(Silent(result, tooLong) ? kNotResponding : "CAT: " + port_ + ": " + HamlibError(result));
    std::lock_guard lock(HamlibLock());
    const TNumericLocaleC numbersInC;
    rig_cleanup(rig_);
    rig_ = nullptr;
    CountAttempt(false);
    return false;
  }
  // Idle before anything else: whatever the rig did before, it transmits for
  // us only when asked.
  const bool idle = Apply(false);
  if (!idle) Disconnect();
  CountAttempt(idle);
  return idle;
}

bool TCatLink::Apply(bool keyed) {
  nextCheck_ = std::chrono::steady_clock::now() + kCheckPeriod;
  bool tooLong = false;
  const int result =
      Call([this, keyed] { return rig_set_ptt(rig_, RIG_VFO_CURR, keyed ? RIG_PTT_ON : RIG_PTT_OFF); }, tooLong);
  if (result != RIG_OK) {
    Fail(Silent(result, tooLong) ? kNotResponding : "CAT: " + HamlibError(result));
    return false;
  }
  confirmed_ = keyed;
  // Keyed is said only of a rig that reads PTT on, where it can be read. The
  // rig's own PTT (a hand microphone) may key it while it is idle for us, so
  // an idle rig is not read back.
  if (keyed) {
    std::optional<bool> on;
    if (!ReadPtt(on)) return false;
    if (on == false) {
      Fail(kPttNotTaken);
      return true;  // the connection works: the next check asks again
    }
  }
  {
    std::lock_guard lock(lock_);
    failure_.clear();
  }
  published_ = keyed ? TState::kKeyed : TState::kIdle;
  return true;
}

// Once a second: a keyed rig is told PTT on again, as a rig that lost it (a
// restarted rigctld, a rig switched off and on) would otherwise stay silent
// while the program believes it keyed; an idle one is only read, which finds
// a lost connection before the next key needs it. False: the connection is
// lost or the rig does not answer.
bool TCatLink::Check(bool keyed) {
  if (keyed) return Apply(true);
  nextCheck_ = std::chrono::steady_clock::now() + kCheckPeriod;
  std::optional<bool> on;
  return ReadPtt(on);
}

// Reads the rig's PTT into `on`; leaves it empty for a rig that cannot tell.
bool TCatLink::ReadPtt(std::optional<bool>& on) {
  if (!readsPtt_) return true;
  ptt_t ptt = RIG_PTT_OFF;
  bool tooLong = false;
  const int result = Call([this, &ptt] { return rig_get_ptt(rig_, RIG_VFO_CURR, &ptt); }, tooLong);
  if (result == RIG_OK) {
    on = ptt != RIG_PTT_OFF;
    return true;
  }
  if (!Lost(result, tooLong)) {
    // Not offered, refused, not understood: this rig cannot tell, and
    // setting PTT is what counts.
    readsPtt_ = false;
    return true;
  }
  Fail(Silent(result, tooLong) ? kNotResponding : "CAT: " + HamlibError(result));
  return false;
}

void TCatLink::Disconnect() {
  published_ = TState::kUnavailable;
  confirmed_.reset();
  if (!rig_) return;
  bool tooLong = false;
  Call([this] { return rig_close(rig_); }, tooLong);
  std::lock_guard lock(HamlibLock());
  const TNumericLocaleC numbersInC;
  rig_cleanup(rig_);
  rig_ = nullptr;
}

template <typename TFunction>
int TCatLink::Call(TFunction function, bool& tooLong) {
  const TNumericLocaleC numbersInC;
  const int64_t start = Now();
  callStart_ = start;
  const int result = function();
  callStart_ = 0;
  tooLong = Now() - start > std::chrono::nanoseconds(kPatience).count();
  return result;
}

// The first reason stays until the rig answers again, so one outage is
// reported once even while reconnection attempts fail in other ways.
void TCatLink::Fail(std::string reason) {
  published_ = TState::kUnavailable;
  std::lock_guard lock(lock_);
  if (failure_.empty()) failure_ = std::move(reason);
}

void TCatLink::CountAttempt(bool connected) {
  std::lock_guard lock(lock_);
  ++attempts_;
  lastAttemptConnected_ = connected;
  changed_.notify_all();
}

void TCatLink::WaitForWake(milliseconds limit) {
  pollfd wake{wakeFd_, POLLIN, 0};
  ::poll(&wake, 1, static_cast<int>(limit.count()));
  uint64_t count;
  if (::read(wakeFd_, &count, sizeof count) < 0) {
    // EAGAIN: woken by the time-out, nothing to take
  }
}

void TCatLink::Wake() noexcept {
  const uint64_t one = 1;
  if (::write(wakeFd_, &one, sizeof one) < 0) {
    // Only a counter at its maximum refuses, and then the worker is awake anyway.
  }
}

bool TCatLink::CallTooLong() const noexcept {
  const int64_t start = callStart_.load();
  return start != 0 && Now() - start > std::chrono::nanoseconds(kPatience).count();
}
