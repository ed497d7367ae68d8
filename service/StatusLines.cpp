/*
 * Writes one line per call, stamped with the local time to the millisecond and flushed at once.
 */
#include "service/StatusLines.h"

#include <sys/time.h>

#include <ctime>

void TStatusLines::Say(const std::string& text) {
  timeval now{};
  ::gettimeofday(&now, nullptr);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  // tv_usec / 1000 gives 0..999, padded to three digits.
  std::fprintf(out_, "talmo: %s.%03ld %s\n", stamp, static_cast<long>(now.tv_usec / 1000), text.c_str());
  std::fflush(out_);
}
