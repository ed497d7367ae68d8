#pragma once
// What "talmo --stats" prints: the transmit totals of the last days, one line
// a day (days without a transmission too), then their sum.

#include <string>

#include "stats/DayTotals.h"

// The table for the days up to and including today (an ISO date).
std::string StatsReport(const TDayTable& days, const std::string& today, int dayCount = 7);

// Reads TALMO.STATS beside the settings file and prints the last 7 days on
// standard output; 0, or 1 with a line on standard error when the file
// cannot be read (a missing file is no error: nothing was counted yet).
int PrintStats(const std::string& iniFileName);
