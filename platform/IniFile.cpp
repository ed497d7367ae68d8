#include "platform/IniFile.h"

#include "platform/FileContents.h"
#include "platform/TextCase.h"

#include <utility>

namespace {

// The line end of new files, and of files that have none yet.
constexpr std::string_view kDefaultLineEnd = "\r\n";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// One line of the text: [Begin, End) is its content without the line end,
// Next is where the following line begins (the text's size after the last).
struct TLine {
  std::size_t Begin;
  std::size_t End;
  std::size_t Next;
};

// A line ends at LF, at a run of CRs followed by LF (CR LF, and CR CR LF from
// a CR LF file converted twice), or at a CR that no LF follows (CR-only files).
TLine LineAt(std::string_view text, std::size_t begin) {
  const std::size_t End = text.find_first_of("\r\n", begin);
  if (End == std::string_view::npos) return {begin, text.size(), text.size()};
  if (text[End] == '\n') return {begin, End, End + 1};
  std::size_t AfterCarriageReturns = End;
  while (AfterCarriageReturns < text.size() && text[AfterCarriageReturns] == '\r') ++AfterCarriageReturns;
  if (AfterCarriageReturns < text.size() && text[AfterCarriageReturns] == '\n')
    return {begin, End, AfterCarriageReturns + 1};
  return {begin, End, End + 1};
}

bool IsSectionHeader(std::string_view content, std::string_view& name) {
  const std::string_view Line = Trimmed(content);
  if (Line.empty() || Line.front() != '[') return false;
  const std::string_view Inner = Line.substr(1);
  name = Trimmed(Inner.substr(0, Inner.find(']')));
  return true;
}

// A key line: "name=value"; Equals is the offset of '=' within the content.
bool IsKeyLine(std::string_view content, std::string_view& name, std::size_t& equals) {
  const std::string_view Line = Trimmed(content);
  if (Line.empty() || Line.front() == ';' || Line.front() == '#') return false;
  equals = content.find('=');
  if (equals == std::string_view::npos) return false;
  name = Trimmed(content.substr(0, equals));
  return true;
}

// Where a section and a key are found in the text.
struct TLocation {
  bool SectionFound = false;
  std::size_t InsertAt = 0;  // after the section's last key line, or its header
  bool KeyFound = false;
  std::size_t AfterEquals = 0;  // just after the key's '='
  std::size_t ValueBegin = 0;   // the value's first non-blank character after '='
  std::size_t ValueEnd = 0;     // the end of the line's content
};

std::size_t SkipByteOrderMark(std::string_view text) { return text.starts_with("\xEF\xBB\xBF") ? 3 : 0; }

// The line end the file already uses, taken from its first line, so that
// added lines match it.
std::string_view LineEndOf(std::string_view text) {
  const TLine First = LineAt(text, SkipByteOrderMark(text));
  if (First.Next == First.End) return kDefaultLineEnd;
  return text.substr(First.End, First.Next - First.End);
}

TLocation Locate(std::string_view text, std::string_view section, std::string_view ident) {
  TLocation Found;
  const std::string_view WantedSection = Trimmed(section);
  const std::string_view WantedIdent = Trimmed(ident);
  bool Inside = false;
  for (std::size_t Pos = SkipByteOrderMark(text); Pos < text.size();) {
    const TLine Line = LineAt(text, Pos);
    Pos = Line.Next;
    const std::string_view Content = text.substr(Line.Begin, Line.End - Line.Begin);
    std::string_view Name;
    std::size_t Equals = 0;
    if (IsSectionHeader(Content, Name)) {
      if (Found.SectionFound) break;  // only the first section of a name counts
      Inside = SameTextIgnoringCase(Name, WantedSection);
      if (Inside) {
        Found.SectionFound = true;
        Found.InsertAt = Line.Next;
      }
    } else if (Inside && IsKeyLine(Content, Name, Equals)) {
      Found.InsertAt = Line.Next;
      if (SameTextIgnoringCase(Name, WantedIdent)) {
        std::size_t ValueBegin = Line.Begin + Equals + 1;
        while (ValueBegin < Line.End && IsBlank(text[ValueBegin])) ++ValueBegin;
        Found.KeyFound = true;
        Found.AfterEquals = Line.Begin + Equals + 1;
        Found.ValueBegin = ValueBegin;
        Found.ValueEnd = Line.End;
        return Found;
      }
    }
  }
  return Found;
}

// A value must stay on its one line.
std::string SingleLine(std::string_view value) {
  std::string Result(value);
  for (char& C : Result)
    if (C == '\r' || C == '\n' || C == '\0') C = ' ';
  return Result;
}

bool EndsWithLineEnd(std::string_view text, std::size_t pos) {
  return pos > 0 && (text[pos - 1] == '\n' || text[pos - 1] == '\r');
}

// Sets Ident in Section to Value within Text, ending added lines with LineEnd.
void Apply(std::string& text, std::string_view lineEnd, const TIniEntry& entry) {
  const std::string NewValue = SingleLine(entry.Value);
  const TLocation Found = Locate(text, entry.Section, entry.Ident);
  if (Found.KeyFound) {
    // The blanks the user put before the value stay, unless the new value
    // brings its own: they would add up, one more on every save.
    const std::size_t From = (!NewValue.empty() && IsBlank(NewValue.front())) ? Found.AfterEquals : Found.ValueBegin;
    text.replace(From, Found.ValueEnd - From, NewValue);
    return;
  }
  std::string Added;
  const std::size_t At = Found.SectionFound ? Found.InsertAt : text.size();
  // The line before the new one may be the file's last, without a line end.
  if (At > 0 && !EndsWithLineEnd(text, At)) Added += lineEnd;
  if (!Found.SectionFound) {
    Added += '[';
    Added += SingleLine(Trimmed(entry.Section));
    Added += ']';
    Added += lineEnd;
  }
  Added += SingleLine(Trimmed(entry.Ident));
  Added += '=';
  Added += NewValue;
  Added += lineEnd;
  text.insert(At, Added);
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view fallback) const {
  std::string Text;
  if (ReadFileContents(fileName_, Text) != TReadResult::Read) return std::string(fallback);
  const TLocation Found = Locate(Text, section, ident);
  if (!Found.KeyFound) return std::string(fallback);
  const std::string_view Raw(Text.data() + Found.ValueBegin, Found.ValueEnd - Found.ValueBegin);
  return std::string(Unquoted(Trimmed(Raw)).substr(0, kMaxValueLength));
}

void TIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
  WriteStrings({{std::string(section), std::string(ident), std::string(value)}});
}

void TIniFile::WriteStrings(const std::vector<TIniEntry>& entries, std::optional<unsigned> permissions) {
  if (entries.empty()) return;
  std::string Text;
  if (ReadFileContents(fileName_, Text) == TReadResult::Failed)
    throw EIniFileException("Unable to write to " + fileName_);
  // Taken before the first change: the file's own style, not that of a line
  // added to a file that had no line end yet.
  const std::string LineEnd(LineEndOf(Text));
  for (const TIniEntry& Entry : entries) Apply(Text, LineEnd, Entry);
  if (!ReplaceFileAtomically(fileName_, Text, permissions)) throw EIniFileException("Unable to write to " + fileName_);
}
