/*
 * Keeps each inhibit lease as an end time in ms, under its id. Take adds or refreshes a lease,
 * Give and Expire remove them, and NextExpiry tells the caller when Expire is next due.
 */
#include "web/InhibitLeases.h"

#include <algorithm>

TInhibitLeases::TTake TInhibitLeases::Take(const std::string& id, int ttlSeconds, std::int64_t nowMs) {
  // Example: ttlSeconds 30 at nowMs 5000 ends at 35000, with the product worked out in 64 bits.
  const std::int64_t end = nowMs + std::int64_t(ttlSeconds) * 1000;
  const auto lease = leases_.find(id);
  if (lease != leases_.end()) {
    lease->second = end;
    return TTake::kRefreshed;
  }
  // The lookup comes first, so an id already held can still be refreshed when all 32 are taken.
  if (leases_.size() >= kMostLeases) return TTake::kFull;
  leases_.emplace(id, end);
  return TTake::kTaken;
}

bool TInhibitLeases::Give(const std::string& id) { return leases_.erase(id) > 0; }

bool TInhibitLeases::Expire(std::int64_t nowMs) {
  // A lease that ends exactly at nowMs counts as run out.
  return std::erase_if(leases_, [nowMs](const auto& lease) { return lease.second <= nowMs; }) > 0;
}

std::optional<std::int64_t> TInhibitLeases::NextExpiry() const {
  if (leases_.empty()) return std::nullopt;
  return std::min_element(leases_.begin(), leases_.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->second;
}
