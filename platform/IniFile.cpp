#include "platform/IniFile.h"

#include "platform/FileContents.h"
#include "platform/TextCase.h"

#include <utility>

namespace {

// The line end of new files, and of files that have none yet.
constexpr std::string_view kDefaultLineEnd = "\r\n";

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

std::string_view Unquoted(std::string_view Value) {
  if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') && Value.back() == Value.front()) {
    return Value.substr(1, Value.size() - 2);
  }
  return Value;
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
TLine LineAt(std::string_view Text, std::size_t Begin) {
  const std::size_t End = Text.find_first_of("\r\n", Begin);
  if (End == std::string_view::npos) return {Begin, Text.size(), Text.size()};
  if (Text[End] == '\n') return {Begin, End, End + 1};
  std::size_t AfterCarriageReturns = End;
  while (AfterCarriageReturns < Text.size() && Text[AfterCarriageReturns] == '\r') ++AfterCarriageReturns;
  if (AfterCarriageReturns < Text.size() && Text[AfterCarriageReturns] == '\n')
    return {Begin, End, AfterCarriageReturns + 1};
  return {Begin, End, End + 1};
}

bool IsSectionHeader(std::string_view Content, std::string_view& Name) {
  const std::string_view Line = Trimmed(Content);
  if (Line.empty() || Line.front() != '[') return false;
  const std::string_view Inner = Line.substr(1);
  Name = Trimmed(Inner.substr(0, Inner.find(']')));
  return true;
}

// A key line: "name=value"; Equals is the offset of '=' within the content.
bool IsKeyLine(std::string_view Content, std::string_view& Name, std::size_t& Equals) {
  const std::string_view Line = Trimmed(Content);
  if (Line.empty() || Line.front() == ';' || Line.front() == '#') return false;
  Equals = Content.find('=');
  if (Equals == std::string_view::npos) return false;
  Name = Trimmed(Content.substr(0, Equals));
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

std::size_t SkipByteOrderMark(std::string_view Text) { return Text.starts_with("\xEF\xBB\xBF") ? 3 : 0; }

// The line end the file already uses, taken from its first line, so that
// added lines match it.
std::string_view LineEndOf(std::string_view Text) {
  const TLine First = LineAt(Text, SkipByteOrderMark(Text));
  if (First.Next == First.End) return kDefaultLineEnd;
  return Text.substr(First.End, First.Next - First.End);
}

TLocation Locate(std::string_view Text, std::string_view Section, std::string_view Ident) {
  TLocation Found;
  const std::string_view WantedSection = Trimmed(Section);
  const std::string_view WantedIdent = Trimmed(Ident);
  bool Inside = false;
  for (std::size_t Pos = SkipByteOrderMark(Text); Pos < Text.size();) {
    const TLine Line = LineAt(Text, Pos);
    Pos = Line.Next;
    const std::string_view Content = Text.substr(Line.Begin, Line.End - Line.Begin);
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
        while (ValueBegin < Line.End && IsBlank(Text[ValueBegin])) ++ValueBegin;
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
std::string SingleLine(std::string_view Value) {
  std::string Result(Value);
  for (char& C : Result)
    if (C == '\r' || C == '\n' || C == '\0') C = ' ';
  return Result;
}

bool EndsWithLineEnd(std::string_view Text, std::size_t Pos) {
  return Pos > 0 && (Text[Pos - 1] == '\n' || Text[Pos - 1] == '\r');
}

// Sets Ident in Section to Value within Text, ending added lines with LineEnd.
void Apply(std::string& Text, std::string_view LineEnd, const TIniEntry& Entry) {
  const std::string NewValue = SingleLine(Entry.Value);
  const TLocation Found = Locate(Text, Entry.Section, Entry.Ident);
  if (Found.KeyFound) {
    // The blanks the user put before the value stay, unless the new value
    // brings its own: they would add up, one more on every save.
    const std::size_t From = (!NewValue.empty() && IsBlank(NewValue.front())) ? Found.AfterEquals : Found.ValueBegin;
    Text.replace(From, Found.ValueEnd - From, NewValue);
    return;
  }
  std::string Added;
  const std::size_t At = Found.SectionFound ? Found.InsertAt : Text.size();
  // The line before the new one may be the file's last, without a line end.
  if (At > 0 && !EndsWithLineEnd(Text, At)) Added += LineEnd;
  if (!Found.SectionFound) {
    Added += '[';
    Added += SingleLine(Trimmed(Entry.Section));
    Added += ']';
    Added += LineEnd;
  }
  Added += SingleLine(Trimmed(Entry.Ident));
  Added += '=';
  Added += NewValue;
  Added += LineEnd;
  Text.insert(At, Added);
}

}  // namespace

TIniFile::TIniFile(std::string FileName) : fileName_(std::move(FileName)) {}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Ident, std::string_view Default) const {
  std::string Text;
  if (ReadFileContents(fileName_, Text) != TReadResult::Read) return std::string(Default);
  const TLocation Found = Locate(Text, Section, Ident);
  if (!Found.KeyFound) return std::string(Default);
  const std::string_view Raw(Text.data() + Found.ValueBegin, Found.ValueEnd - Found.ValueBegin);
  return std::string(Unquoted(Trimmed(Raw)).substr(0, kMaxValueLength));
}

void TIniFile::WriteString(std::string_view Section, std::string_view Ident, std::string_view Value) {
  WriteStrings({{std::string(Section), std::string(Ident), std::string(Value)}});
}

void TIniFile::WriteStrings(const std::vector<TIniEntry>& Entries, std::optional<unsigned> Permissions) {
  if (Entries.empty()) return;
  std::string Text;
  if (ReadFileContents(fileName_, Text) == TReadResult::Failed)
    throw EIniFileException("Unable to write to " + fileName_);
  // Taken before the first change: the file's own style, not that of a line
  // added to a file that had no line end yet.
  const std::string LineEnd(LineEndOf(Text));
  for (const TIniEntry& Entry : Entries) Apply(Text, LineEnd, Entry);
  if (!ReplaceFileAtomically(fileName_, Text, Permissions)) throw EIniFileException("Unable to write to " + fileName_);
}
