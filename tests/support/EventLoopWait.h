#pragma once
// Runs the event loop until a condition holds, with a generous bound so that a
// fault fails the test instead of hanging it. Not a timing check: the bound is
// only a safety net.

#include <functional>

// True when done() became true before the bound ran out.
bool ProcessEventsUntil(const std::function<bool()>& done, int boundMs = 10000);
