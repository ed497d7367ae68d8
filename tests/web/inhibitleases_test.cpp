/*
 * Exercises the inhibit leases with explicit times: takes, refreshes, expiries and gives are
 * checked against their results, and the limit of 32 holders against kFull.
 */
#include <gtest/gtest.h>

#include "web/InhibitLeases.h"

namespace {

using TTake = TInhibitLeases::TTake;

TEST(InhibitLeases, TakenRefreshedGivenUpAndRunOut) {
  TInhibitLeases leases;
  EXPECT_FALSE(leases.Any());
  EXPECT_FALSE(leases.NextExpiry());
  EXPECT_EQ(leases.Take("repeater", 10, 0), TTake::kTaken);
  EXPECT_EQ(leases.Take("gateway", 5, 1000), TTake::kTaken);
  // Durations are seconds and times milliseconds: the gateway's lease, taken at 1000 for 5, ends
  // at 6000, before the repeater's at 10000.
  EXPECT_EQ(leases.NextExpiry(), 6000);
  EXPECT_EQ(leases.Take("gateway", 30, 2000), TTake::kRefreshed);  // from now, not from the first take
  EXPECT_EQ(leases.NextExpiry(), 10000);

  // Expire tells whether any lease ran out; one ending at 10000 still holds at 9999.
  EXPECT_FALSE(leases.Expire(9999));
  EXPECT_TRUE(leases.Expire(10000));  // the repeater's ran out
  EXPECT_EQ(leases.Count(), 1u);
  EXPECT_FALSE(leases.Give("repeater"));
  EXPECT_TRUE(leases.Give("gateway"));
  EXPECT_FALSE(leases.Any());
}

TEST(InhibitLeases, AtMostThirtyTwo) {
  TInhibitLeases leases;
  for (int i = 0; i < 32; ++i) EXPECT_EQ(leases.Take("holder" + std::to_string(i), 600, 0), TTake::kTaken);
  EXPECT_EQ(leases.Take("one more", 600, 0), TTake::kFull);
  EXPECT_EQ(leases.Take("holder7", 600, 0), TTake::kRefreshed);  // a holder may still refresh
  EXPECT_TRUE(leases.Give("holder7"));
  EXPECT_EQ(leases.Take("one more", 600, 0), TTake::kTaken);
}

}  // namespace
