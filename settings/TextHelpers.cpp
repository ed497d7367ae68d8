/*
 * Plain text checks and conversions for settings values: a character-class test, upper-casing
 * through the platform's byte-wise helper, yes/no words and strict decimal parsing.
 */
#include "settings/TextHelpers.h"

#include "platform/TextCase.h"

#include <charconv>

bool IsNumeric(std::string_view text) {
  if (text.empty()) return false;
  for (const char C : text) {
    const bool Allowed = (C >= '0' && C <= '9') || C == '-' || C == ',' || C == '.';
    if (!Allowed) return false;
  }
  return true;
}

std::string UpperCaseText(std::string_view text) { return UpperCaseBytes(text); }

bool IsTrueWord(std::string_view text) {
  const std::string Upper = UpperCaseText(text);
  return Upper == "TRUE" || Upper == "YES" || Upper == "ON";
}

std::string TrueFalseText(bool value) { return value ? "TRUE" : "FALSE"; }

std::optional<int> WholeNumber(std::string_view text) {
  int Value = 0;
  const char* const End = text.data() + text.size();
  const auto [Stop, Error] = std::from_chars(text.data(), End, Value, 10);
  // from_chars stops at the first byte it cannot use, so Stop != End rejects "5-3" or "1.5", and
  // an out-of-range "99999999999" comes back as an error code rather than a wrapped int.
  if (text.empty() || Error != std::errc() || Stop != End) return std::nullopt;
  return Value;
}
