#pragma once
// A section/key/value INI text file read and written by the rules users know
// from the Windows profile functions, because users move these files between
// systems and edit them by hand:
//  - section and key names match without regard to letter case;
//  - blanks (space, tab) around names and values are not part of them;
//  - a value in matching double or single quotes is read without them;
//  - a missing file, section or key reads as the caller's default;
//  - at most kMaxValueLength characters of a value arrive;
//  - a line ends at LF, at CR, or at CRs followed by LF, so files from any
//    system read alike: CR LF, LF, CR alone (old Macs), CR CR LF (a CR LF file
//    converted once too often) and any mix of them;
//  - a line whose first non-blank character is ';' or '#' is a comment.
// The first section of a name, and the first key of a name within it, count.
// Every write rewrites the whole file in one atomic replace and leaves every
// line but the ones it changes or adds byte for byte as it was. Lines it adds
// end the way the file's first line ends, so the file keeps one style; a new
// file, or one that is a single line, gets CR LF.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class EIniFileException : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

// One key to write: Ident in Section gets Value.
struct TIniEntry {
  std::string Section;
  std::string Ident;
  std::string Value;
  bool operator==(const TIniEntry&) const = default;
};

class TIniFile {
 public:
  // A value arrives in a buffer of 2048 characters, one of them the terminator.
  static constexpr std::size_t kMaxValueLength = 2047;

  explicit TIniFile(std::string fileName);

  // The value of ident in section, or fallback when the file cannot be read or
  // holds no such key. The file is read afresh on every call.
  std::string ReadString(std::string_view section, std::string_view ident, std::string_view fallback) const;

  // Sets Ident in Section to Value: replaces the value in place, adds the key
  // at the end of its section or the section at the end of the file, creates
  // the file. Line breaks and NULs in Value become blanks, since they would
  // split the line. Throws EIniFileException("Unable to write to <path>") when
  // the file cannot be read or replaced, or is read-only (see
  // ReplaceFileAtomically); the old file is then left intact.
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);

  // Applies every entry to the file's text in order, as WriteString would (a
  // later entry sees what the earlier ones changed or added), then replaces
  // the file once: a crash or kill part way leaves the old file or the new
  // one, never some of the keys written. The same errors as WriteString, with
  // nothing written. No entries: the file is left alone. Permissions, when
  // given, replace the file's own (see ReplaceFileAtomically).
  void WriteStrings(const std::vector<TIniEntry>& entries, std::optional<unsigned> permissions = std::nullopt);

  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
};
