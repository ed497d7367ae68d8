/*
 * Makes the trace log's time stamp from the locale's date and time formats in fixed buffers,
 * without allocating. FourDigitYearFormat rewrites the date format so the year has four digits,
 * TimeFormatWithSeconds picks a time format that shows seconds, and StampIn writes both with
 * strftime, each followed by a blank. FormatTimeStamp uses the locale's formats first and falls
 * back to year-month-day with a 24-hour time when they do not fit or give nothing.
 */
#include "settings/LogTimeStamp.h"

#include <langinfo.h>

#include <cstring>

namespace {

bool Contains(const char* text, const char* part) { return std::strstr(text, part) != nullptr; }

// Appends Text to Out at Used; false when it would not fit with a terminator.
bool Append(char* out, std::size_t outSize, std::size_t& used, const char* text, std::size_t length) {
  // The >= keeps room for the terminator, and writing it after every append leaves Out a valid C
  // string even when a later append fails.
  if (used + length >= outSize) return false;
  std::memcpy(out + used, text, length);
  used += length;
  out[used] = '\0';
  return true;
}

bool IsFlagOrWidth(char c) {
  return c == '_' || c == '-' || c == '0' || c == '^' || c == '#' || (c >= '1' && c <= '9');
}

}  // namespace

bool FourDigitYearFormat(const char* localeFormat, char* out, std::size_t outSize) {
  std::size_t Used = 0;
  if (outSize == 0) return false;
  out[0] = '\0';
  for (const char* P = localeFormat; *P != '\0';) {
    if (*P != '%') {
      if (!Append(out, outSize, Used, P, 1)) return false;
      ++P;
      continue;
    }
    // One conversion: '%', flags and width, an optional E or O modifier, the letter.
    const char* Start = P++;
    while (IsFlagOrWidth(*P)) ++P;
    // The modifier's position is kept so it can be dropped for %y: "%Ey" becomes "%Y", while "%-y"
    // keeps its flag as "%-Y".
    const char* Modifier = (*P == 'E' || *P == 'O') ? P++ : nullptr;
    const char Letter = *P;
    // A conversion cut off by the end of the text, such as a trailing "%" or "%E", is copied as it
    // is.
    if (Letter == '\0') return Append(out, outSize, Used, Start, static_cast<std::size_t>(P - Start));
    ++P;
    bool Fits = true;
    if (Letter == 'y') {
      const std::size_t Prefix = static_cast<std::size_t>((Modifier ? Modifier : P - 1) - Start);
      Fits = Append(out, outSize, Used, Start, Prefix) && Append(out, outSize, Used, "Y", 1);
    } else if (Letter == 'D') {
      // Any flags or modifier written with %D are dropped: "%-D" also becomes "%m/%d/%Y".
      Fits = Append(out, outSize, Used, "%m/%d/%Y", 8);
    } else {
      // Every other conversion is copied with its flags, including "%%", so a literal percent sign
      // stays a literal.
      Fits = Append(out, outSize, Used, Start, static_cast<std::size_t>(P - Start));
    }
    if (!Fits) return false;
  }
  return true;
}

const char* TimeFormatWithSeconds(const char* timeFormat, const char* amPmFormat) {
  if (Contains(timeFormat, "%S") || Contains(timeFormat, "%T") || Contains(timeFormat, "%r") ||
      Contains(timeFormat, "%X"))
    return timeFormat;
  const bool TwelveHour = Contains(timeFormat, "%I") || Contains(timeFormat, "%l") || Contains(timeFormat, "%p") ||
                          Contains(timeFormat, "%P");
  // For example, a T_FMT of "%I:%M %p" with a T_FMT_AMPM of "%I:%M:%S %p" gives the latter. A
  // 12-hour format whose AM/PM form lacks seconds falls through to the 24-hour clock.
  if (TwelveHour && Contains(amPmFormat, "%S")) return amPmFormat;
  return "%H:%M:%S";
}

namespace {

// "date time " in the two formats, or 0 when it does not fit or a part is empty.
std::size_t StampIn(const char* dateFormat, const char* timeFormat, const std::tm& moment, char* out,
                    std::size_t outSize) {
  std::size_t Used = std::strftime(out, outSize, dateFormat, &moment);
  // strftime answers 0 when the result does not fit or is empty. The second test keeps room for
  // the blank and at least a terminator after it.
  if (Used == 0 || Used + 1 >= outSize) return 0;
  out[Used++] = ' ';
  const std::size_t TimeLength = std::strftime(out + Used, outSize - Used, timeFormat, &moment);
  if (TimeLength == 0) return 0;
  Used += TimeLength;
  // The blank overwrites strftime's terminator, so the stamp is used by its returned length, not
  // as a C string.
  if (Used + 1 >= outSize) return 0;
  out[Used++] = ' ';
  return Used;
}

}  // namespace

std::size_t FormatTimeStamp(const std::tm& moment, char* out, std::size_t outSize) {
  char DateFormat[128];
  // A rewritten date format longer than 127 characters skips the locale's formats and uses the
  // fixed stamp.
  if (FourDigitYearFormat(nl_langinfo(D_FMT), DateFormat, sizeof DateFormat)) {
    const char* TimeFormat = TimeFormatWithSeconds(nl_langinfo(T_FMT), nl_langinfo(T_FMT_AMPM));
    if (const std::size_t Used = StampIn(DateFormat, TimeFormat, moment, out, outSize)) return Used;
  }
  // The fixed formats need 20 characters, so 0 comes back only when Out is smaller than that.
  return StampIn("%Y-%m-%d", "%H:%M:%S", moment, out, outSize);
}
