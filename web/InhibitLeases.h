#pragma once
// Leases on the transmit inhibit: several programs (a repeater controller, a
// second station on the same antenna) may each hold one by a name of their
// own. While any lease lives the station does not key; each lease ends when
// its holder gives it up or, since a holder can die, when its time-to-live
// runs out without a refresh. Times are on the monotonic clock, in ms.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

class TInhibitLeases {
 public:
  static constexpr std::size_t kMostLeases = 32;
  static constexpr int kMostSeconds = 600;
  static constexpr std::size_t kMostIdCharacters = 64;

  enum class TTake { kTaken, kRefreshed, kFull };

  // Takes a new lease or refreshes one of the same id, for ttlSeconds from nowMs.
  TTake Take(const std::string& id, int ttlSeconds, std::int64_t nowMs);
  // Gives one up; false when there was none of that id.
  bool Give(const std::string& id);
  // Ends the leases whose time has run out; true when any ended.
  bool Expire(std::int64_t nowMs);

  bool Any() const { return leases_.size() > 0; }
  std::size_t Count() const { return leases_.size(); }
  // When the next lease runs out, if any lives.
  std::optional<std::int64_t> NextExpiry() const;

 private:
  std::map<std::string, std::int64_t> leases_;  // id → end
};
