#pragma once
// The trace log: one time-stamped line per Write, appended to a plain text
// file that is opened and closed for every line, so the file is complete after
// each call and another program can read it meanwhile. Errors never leave
// SetEnabled or Write: a lost line must not stop the start-up or the tick.
//
// The log is on by default and grows by about 10 MB an hour, in the home
// folder or on the SD card of a small computer beside the radio. So it is
// bounded: a file that has reached LimitBytes moves to FileName + ".1" (one
// generation, the one before goes), and a fresh file starts with the header
// (the parameter block), so each file says what it was written under.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

class TLog {
 public:
  static constexpr std::uint64_t kLimitBytes = 10 * 1024 * 1024;

  // LimitBytes is kLimitBytes, or the number in the environment variable
  // TALMO_LOG_LIMIT_BYTES: that one is for tests, which cannot wait for 10 MB.
  TLog();

  std::string FileName;      // full path of the log file
  std::uint32_t Level = 0;   // the highest message level written
  std::uint64_t LimitBytes;  // the size at which the file moves aside

  bool Enabled() const { return enabled_; }

  // true: creates the file or empties it; when that fails logging stays off.
  // false: logging off, the file untouched.
  void SetEnabled(bool value) noexcept;

  // The lines a fresh file after a move starts with, each with its own time
  // stamp; they are not written here.
  void SetHeader(std::vector<std::string> lines);

  // Appends "date time text" and CR LF when logging is on and MsgLevel is not
  // above Level; recreates a file deleted meanwhile, and moves a file at its
  // limit aside first. Allocates nothing and never blocks on a FIFO: it runs
  // on the 10 ms sound tick.
  void Write(std::uint8_t msgLevel, std::string_view text) noexcept;
  // The same, stamped with the given time rather than now (a step's lines are
  // written a little after the step). Safe from several threads: each line is
  // one append.
  void WriteAt(std::time_t when, std::uint8_t msgLevel, std::string_view text) noexcept;

 private:
  // Moves the full file aside and opens a fresh one with the header; the
  // descriptor to write to next (Fd itself when the move failed).
  int StartNextFile(int fd, const char* stamp, std::size_t stampLength) noexcept;

  bool enabled_ = false;
  std::vector<std::string> header_;
};
