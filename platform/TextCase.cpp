#include "platform/TextCase.h"

#include <cctype>
#include <cstdlib>

char UpperCaseChar(char c) {
  const auto Byte = static_cast<unsigned char>(c);
  if (Byte < 0x80) {
    // Fixed ASCII rule: keeps keys such as "-f" or "on" independent of
    // locales whose i/I pairing differs (Turkish).
    return (Byte >= 'a' && Byte <= 'z') ? static_cast<char>(Byte - 'a' + 'A') : c;
  }
  if (MB_CUR_MAX == 1) return static_cast<char>(std::toupper(Byte));
  return c;
}

std::string UpperCaseBytes(std::string_view text) {
  std::string Result(text);
  for (char& C : Result) C = UpperCaseChar(C);
  return Result;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t I = 0; I < a.size(); ++I)
    if (UpperCaseChar(a[I]) != UpperCaseChar(b[I])) return false;
  return true;
}
