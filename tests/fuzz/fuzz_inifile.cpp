// Fuzzes the profile file's reader and writer and the configuration reads with
// arbitrary file contents, and checks what must hold for any file: the reads
// never fail, a written key reads back as written, a second save of the same
// values changes nothing, and a key of another section keeps its value
// through the writes. The input's first line also
// serves as a locale's date and time format for the log's time stamp.
#include "platform/FileContents.h"
#include "platform/IniFile.h"
#include "settings/Config.h"
#include "settings/LogTimeStamp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace {

// tmpfs when there is one: every write flushes to disk.
const std::string& ScratchFile() {
  static const std::string Path = [] {
    char Folder[] = "/dev/shm/talmo-fuzz-XXXXXX";
    char Fallback[] = "/tmp/talmo-fuzz-XXXXXX";
    const char* Made = ::mkdtemp(Folder);
    if (Made == nullptr) Made = ::mkdtemp(Fallback);
    if (Made == nullptr) std::abort();
    static std::string Created = Made;
    std::atexit([] {
      ::unlink((Created + "/TALMO.INI").c_str());
      ::rmdir(Created.c_str());
    });
    return Created + "/TALMO.INI";
  }();
  return Path;
}

void Store(const std::string& Path, const std::uint8_t* Data, std::size_t Size) {
  const int Fd = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (Fd < 0) std::abort();
  if (Size > 0 && ::write(Fd, Data, Size) != static_cast<ssize_t>(Size)) std::abort();
  ::close(Fd);
}

// A value reads back unchanged unless the reader's rules alter it.
bool ReadsBackUnchanged(std::string_view Value) {
  if (Value.size() > TIniFile::kMaxValueLength) return false;
  if (!Value.empty() && (Value.front() == ' ' || Value.front() == '\t' || Value.back() == ' ' || Value.back() == '\t'))
    return false;
  if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') && Value.back() == Value.front())
    return false;
  return Value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

void Check(bool Condition) {
  if (!Condition) std::abort();
}

// The time stamp's format rewriting must stay inside its buffers whatever
// the locale's format holds.
void CheckTimeStampFormats(std::string_view FirstLine) {
  const std::string Format(FirstLine.substr(0, FirstLine.find('\0')));
  char Small[24];
  if (FourDigitYearFormat(Format.c_str(), Small, sizeof Small)) Check(std::strlen(Small) < sizeof Small);
  const char* Time = TimeFormatWithSeconds(Format.c_str(), "%I:%M:%S %p");
  Check(Time == Format.c_str() || std::strstr(Time, "%S") != nullptr);
  std::tm Moment{};
  char Out[64];
  Check(FormatTimeStamp(Moment, Out, sizeof Out) > 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string& Path = ScratchFile();
  Store(Path, Data, Size);

  TConfigReader Reader(Path);
  const std::string ComPort = Reader.ReadComPort();
  const int BaudRate = Reader.ReadBaudRate();
  const bool Trace = Reader.ReadTrace();
  const int Threshold = Reader.ReadThreshold();
  const int Delay = Reader.ReadDelay();
  Check(ComPort.size() <= TIniFile::kMaxValueLength);

  TIniFile IniFile(Path);
  const std::string Other = IniFile.ReadString("OTHER", "KEY", "<none>");

  // A value taken from the input itself, to write under a key of its own.
  const std::string_view Input(reinterpret_cast<const char*>(Data), Size);
  const std::string_view Value = Input.substr(0, Input.find('\n'));
  CheckTimeStampFormats(Value);
  IniFile.WriteString("SETTINGS", "EXTRA", Value);
  if (ReadsBackUnchanged(Value)) Check(IniFile.ReadString("SETTINGS", "EXTRA", "") == Value);

  const TSavedSettings Saved = {ComPort, PortRateFromConfig(BaudRate), Trace, Threshold, Delay};
  const std::vector<TIniEntry> More = {{"PTT", "LINE", std::string(Value)}, {"OTHER2", "KEY", "x"}};
  WriteSettings(Path, Saved, More);
  // A second save of the same values finds every key the first one wrote or
  // added, whatever the file's line ends: not a byte changes.
  std::string FirstSave;
  Check(ReadFileContents(Path, FirstSave) == TReadResult::Read);
  WriteSettings(Path, Saved, More);
  std::string SecondSave;
  Check(ReadFileContents(Path, SecondSave) == TReadResult::Read);
  Check(SecondSave == FirstSave);
  if (ReadsBackUnchanged(Value)) Check(IniFile.ReadString("PTT", "LINE", "") == Value);
  TConfigReader Again(Path);
  if (ReadsBackUnchanged(ComPort)) Check(Again.ReadComPort() == ComPort);
  Check(Again.ReadBaudRate() == ConfigNumberFromPortRate(PortRateFromConfig(BaudRate)));
  Check(Again.ReadTrace() == Trace);
  Check(Again.ReadThreshold() == Threshold);
  Check(Again.ReadDelay() == Delay);
  Check(IniFile.ReadString("OTHER", "KEY", "<none>") == Other);
  return 0;
}
