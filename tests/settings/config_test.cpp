/*
 * Tests how the settings file is read at start-up and written back. TConfigReader reads the five
 * start values, in the order ReadAtStartUp calls them, and falls back to defaults for anything
 * missing or unreadable. WriteSettings writes a TSavedSettings, plus any extra section/key/value
 * entries, into the same file. It keeps every other line, the file's own line endings and its
 * mode, and it narrows the mode when a web token is present. The new text replaces the file in one
 * rename, so a save killed part-way leaves the old file or the new one whole. The baud-rate
 * mapping between config numbers and TBaudRate is tested at the end.
 */
#include "settings/Config.h"
#include "support/RenameWatch.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <random>

namespace {

// The five values as the start-up reads them.
struct TStartValues {
  std::string ComPort;
  int BaudRate;
  bool Trace;
  int Threshold;
  int Delay;
  // Defaulted equality lets EXPECT_EQ compare the reads as a whole.
  bool operator==(const TStartValues&) const = default;
};

// Picked up by gtest to print TStartValues in failure messages.
void PrintTo(const TStartValues& values, std::ostream* out) {
  *out << "{" << values.ComPort << ", " << values.BaudRate << ", " << values.Trace << ", " << values.Threshold << ", "
       << values.Delay << "}";
}

// The reads in the order the start-up makes them.
TStartValues ReadAtStartUp(const std::string& path) {
  // The reader opens the path once; a missing file gives the defaults for every read.
  TConfigReader Reader(path);
  TStartValues Values;
  Values.ComPort = Reader.ReadComPort();
  Values.BaudRate = Reader.ReadBaudRate();
  Values.Trace = Reader.ReadTrace();
  Values.Threshold = Reader.ReadThreshold();
  Values.Delay = Reader.ReadDelay();
  return Values;
}

// What the window does between the reads and WriteINI: the track bars clamp.
TSavedSettings AsTheWindowKeepsThem(const TStartValues& read) {
  // An unknown baud number becomes br4800 through PortRateFromConfig, and gain and delay are
  // clamped to 0..100. This is why GAIN=150 is read as 150 but saved as 100.
  return {read.ComPort, PortRateFromConfig(read.BaudRate), read.Trace, std::clamp(read.Threshold, 0, 100),
          std::clamp(read.Delay, 0, 100)};
}

// Read holds what the reader returns before any clamping, and Written holds the text each key
// holds afterwards.
struct TStartCase {
  const char* Name;
  const char* IniText;  // nullptr: no file
  TStartValues Read;
  // The five values the file holds after WriteSettings of what was read.
  const char* Written[5];
};

TEST(ConfigReadAndWrite, NormalisesWhatItReadsAndWritesItBack) {
  // Defaults are COM1, 4800, trace on, gain 10 and delay 50. Anything that is not a plain decimal
  // number falls back to the default: "1,000", "1.5", "5-3", a lone "-", a leading "+", or a value
  // beyond 32 bits. Leading zeros are accepted, so DELAY=007 reads as 7. "on", "True" and "yes"
  // read as trace on, while "1" and "NO" read as off; trace is written back as YES or NOT. Section
  // and key names match in any case, and the port name is upper-cased.
  const TStartCase Cases[] = {
      {"no file", nullptr, "COM1", 4800, true, 10, 50, {"COM1", "4800", "YES", "10", "50"}},
      {"empty section", "[SETTINGS]\r\n", "COM1", 4800, true, 10, 50, {"COM1", "4800", "YES", "10", "50"}},
      {"GAIN abc", "[SETTINGS]\nGAIN=abc\n", "COM1", 4800, true, 10, 50, {"COM1", "4800", "YES", "10", "50"}},
      {"GAIN empty", "[SETTINGS]\nGAIN=\n", "COM1", 4800, true, 10, 50, {"COM1", "4800", "YES", "10", "50"}},
      {"GAIN 150", "[SETTINGS]\nGAIN=150\n", "COM1", 4800, true, 150, 50, {"COM1", "4800", "YES", "100", "50"}},
      {"GAIN -3", "[SETTINGS]\nGAIN=-3\n", "COM1", 4800, true, -3, 50, {"COM1", "4800", "YES", "0", "50"}},
      {"DELAY 007", "[SETTINGS]\nDELAY=007\n", "COM1", 4800, true, 10, 7, {"COM1", "4800", "YES", "10", "7"}},
      {"TRACE on", "[SETTINGS]\nTRACE=on\n", "COM1", 4800, true, 10, 50, {"COM1", "4800", "YES", "10", "50"}},
      {"TRACE True", "[SETTINGS]\nTRACE=True\n", "COM1", 4800, true, 10, 50, {"COM1", "4800", "YES", "10", "50"}},
      {"TRACE 1", "[SETTINGS]\nTRACE=1\n", "COM1", 4800, false, 10, 50, {"COM1", "4800", "NOT", "10", "50"}},
      {"TRACE NO", "[SETTINGS]\nTRACE=NO\n", "COM1", 4800, false, 10, 50, {"COM1", "4800", "NOT", "10", "50"}},
      {"BAUDRATE 19200",
       "[SETTINGS]\nBAUDRATE=19200\n",
       "COM1",
       19200,
       true,
       10,
       50,
       {"COM1", "19200", "YES", "10", "50"}},
      {"BAUDRATE 300", "[SETTINGS]\nBAUDRATE=300\n", "COM1", 300, true, 10, 50, {"COM1", "4800", "YES", "10", "50"}},
      {"BAUDRATE 14400",
       "[SETTINGS]\nBAUDRATE=14400\n",
       "COM1",
       14400,
       true,
       10,
       50,
       {"COM1", "4800", "YES", "10", "50"}},
      {"COMPORT com3", "[SETTINGS]\nCOMPORT=com3\n", "COM3", 4800, true, 10, 50, {"COM3", "4800", "YES", "10", "50"}},
      {"numeric but no number",
       "[SETTINGS]\nBAUDRATE=1,000\nGAIN=1.5\nDELAY=5-3\n",
       "COM1",
       4800,
       true,
       10,
       50,
       {"COM1", "4800", "YES", "10", "50"}},
      {"lone hyphen and beyond 32 bits",
       "[SETTINGS]\nGAIN=-\nDELAY=99999999999\nBAUDRATE=+9600\n",
       "COM1",
       4800,
       true,
       10,
       50,
       {"COM1", "4800", "YES", "10", "50"}},
      {"all five set",
       "[settings]\r\ncomport=/dev/pts/7\r\nbaudrate=9600\r\ntrace=yes\r\ngain=33\r\ndelay=100\r\n",
       "/DEV/PTS/7",
       9600,
       true,
       33,
       100,
       {"/DEV/PTS/7", "9600", "YES", "33", "100"}},
  };
  // Same order as the Written strings of each case.
  const char* Keys[5] = {"COMPORT", "BAUDRATE", "TRACE", "GAIN", "DELAY"};
  for (const TStartCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Folder;
    const std::string Path = Folder / "TALMO.INI";
    // A null IniText leaves the folder empty, so the write has to create the file.
    if (Case.IniText != nullptr) PutFileText(Path, Case.IniText);

    const TStartValues Read = ReadAtStartUp(Path);
    EXPECT_EQ(Read, Case.Read);

    WriteSettings(Path, AsTheWindowKeepsThem(Read));
    const TIniFile Written(Path);
    for (int I = 0; I < 5; ++I)
      EXPECT_EQ(Written.ReadString("SETTINGS", Keys[I], "<none>"), Case.Written[I]) << Keys[I];
  }
}

// A key already present, here GAIN, is rewritten where it stands. The missing ones are added at
// the end of [SETTINGS] in the order COMPORT, BAUDRATE, TRACE, DELAY, just before the next
// section. The comment, the spacing in [OTHER], NOTE, the CR LF of [LAST] and the missing final
// newline all stay. br115200 is written as 4800 because ConfigNumberFromPortRate knows only five
// rates.
TEST(ConfigReadAndWrite, WritesTheFiveKeysInOrderAndKeepsEverythingElse) {
  TScratchFolder Folder;
  const std::string Path = Folder / "TALMO.INI";
  PutFileText(Path, "; my radio\n[OTHER]\nX = 1\n\n[SETTINGS]\nGAIN=20\nNOTE=mine\n[LAST]\r\nY=2");
  WriteSettings(Path, {"COM3", TBaudRate::br115200, false, 20, 7});
  EXPECT_EQ(FileText(Path),
            "; my radio\n[OTHER]\nX = 1\n\n[SETTINGS]\nGAIN=20\nNOTE=mine\n"
            "COMPORT=COM3\nBAUDRATE=4800\nTRACE=NOT\nDELAY=7\n[LAST]\r\nY=2");
}

// A file that holds the web server's secret is written for its owner alone;
// any other keeps the mode it had.
TEST(ConfigReadAndWrite, AFileWithAWebTokenIsSavedForItsOwnerOnly) {
  struct Case {
    const char* Web;
    mode_t Before;
    mode_t After;
  };
  const Case Cases[] = {
      {"[WEB]\nLISTEN=0.0.0.0:8073\nTOKEN=0123456789abcdef\n", 0644, 0600},
      {"[WEB]\nTOKEN=0123456789abcdef\n", 0666, 0600},
      {"[WEB]\nLISTEN=127.0.0.1:8073\n", 0644, 0644},
      {"[WEB]\nTOKEN=\n", 0640, 0640},
      {"", 0664, 0664},
  };
  for (const Case& C : Cases) {
    TScratchFolder Folder;
    const std::string Path = Folder / "TALMO.INI";
    PutFileText(Path, std::string("[SETTINGS]\nGAIN=3\n") + C.Web);
    // chmod sets the starting mode exactly, without the process umask.
    ASSERT_EQ(::chmod(Path.c_str(), C.Before), 0);
    WriteSettings(Path, {"COM1", TBaudRate::br9600, true, 40, 50});
    struct stat Info {};
    ASSERT_EQ(::stat(Path.c_str(), &Info), 0);
    // Masking with 07777 drops the file-type bits that st_mode also carries.
    EXPECT_EQ(Info.st_mode & 07777, C.After) << C.Web;
    EXPECT_NE(FileText(Path).find("GAIN=40"), std::string::npos);
    EXPECT_EQ(FileText(Path).find(C.Web) != std::string::npos, true) << "the [WEB] section was kept";
  }
}

// Values read are COM3, 9600, trace off, gain 33, and delay 50 from the default. Writing adds
// DELAY after GAIN and replaces LINE in [PTT] with the extra entry. Each test repeats this with
// one kind of line end. In the mixed case the added DELAY line ends in "\r", like the GAIN line
// before it, and the last line keeps having no line end.
TEST(ConfigReadAndWrite, ReadsEveryLineEndAndWritesBackInTheFilesOwn) {
  const std::string Before = "[SETTINGS]\nCOMPORT=com3\nBAUDRATE=9600\nTRACE=NO\nGAIN=33\n[PTT]\nLINE=RTS\n";
  const std::string After = "[SETTINGS]\nCOMPORT=COM3\nBAUDRATE=9600\nTRACE=NOT\nGAIN=33\nDELAY=50\n[PTT]\nLINE=DTR\n";
  const struct {
    const char* Name;
    std::string Before;
    std::string After;
  } Cases[] = {
      {"LF", WithLineEnds(Before, "\n"), WithLineEnds(After, "\n")},
      {"CR LF", WithLineEnds(Before, "\r\n"), WithLineEnds(After, "\r\n")},
      {"CR only", WithLineEnds(Before, "\r"), WithLineEnds(After, "\r")},
      {"CR CR LF", WithLineEnds(Before, "\r\r\n"), WithLineEnds(After, "\r\r\n")},
      {"mixed", "[SETTINGS]\rCOMPORT=com3\r\r\nBAUDRATE=9600\r\nTRACE=NO\nGAIN=33\r[PTT]\nLINE=RTS",
       "[SETTINGS]\rCOMPORT=COM3\r\r\nBAUDRATE=9600\r\nTRACE=NOT\nGAIN=33\rDELAY=50\r[PTT]\nLINE=DTR"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Folder;
    const std::string Path = Folder / "TALMO.INI";
    PutFileText(Path, Case.Before);

    const TStartValues Read = ReadAtStartUp(Path);
    EXPECT_EQ(Read, (TStartValues{"COM3", 9600, false, 33, 50}));

    WriteSettings(Path, AsTheWindowKeepsThem(Read), {{"PTT", "LINE", "DTR"}});
    EXPECT_EQ(FileText(Path), Case.After);
  }
}

// TRenameWatch counts renames onto a name in the folder. One rename means the five keys and every
// extra entry land in a single replace. Extra entries apply in order, so the second PTT LINE wins.
// Sections that do not exist yet are appended after the existing text with its CR LF ends.
TEST(ConfigReadAndWrite, WritesTheFiveKeysAndTheOtherSectionsInOneReplace) {
  TScratchFolder Folder;
  const std::string Path = Folder / "TALMO.INI";
  PutFileText(Path, "[AUDIO]\r\nDEVICE=old\r\n");
  TRenameWatch Renames(Folder.Path());
  WriteSettings(Path, {"COM3", TBaudRate::br9600, true, 20, 7},
                {{"PTT", "LINE", "DTR"}, {"AUDIO", "DEVICE", "default"}, {"PTT", "LINE", "RTS"}});
  EXPECT_EQ(Renames.TakeRenamesTo("TALMO.INI"), 1);
  EXPECT_EQ(FileText(Path),
            "[AUDIO]\r\nDEVICE=default\r\n[SETTINGS]\r\nCOMPORT=COM3\r\nBAUDRATE=9600\r\nTRACE=YES\r\nGAIN=20\r\n"
            "DELAY=7\r\n[PTT]\r\nLINE=RTS\r\n");
}

// Names in Folder made by the writer for TALMO.INI while it was at work.
int TemporaryFilesIn(const TScratchFolder& folder) {
  int Count = 0;
  for (const auto& Entry : std::filesystem::directory_iterator(folder.Path()))
    if (Entry.path().filename().string().starts_with("TALMO.INI.tmp")) ++Count;
  return Count;
}

// NewText and OldText are what complete saves produce, and they must differ so that each kill can
// tell the two apart. In each run a forked child saves new and old by turns while the parent kills
// it after 0 to 3 ms; after every kill the file must be one of the two texts, never a mix or a
// truncation. Seed 13 makes the delays the same on every run.
TEST(ConfigReadAndWrite, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  TScratchFolder Folder;
  const std::string Path = Folder / "TALMO.INI";
  const TSavedSettings Old = {"COM1", TBaudRate::br4800, true, 10, 50};
  const TSavedSettings New = {"/DEV/TTYUSB0", TBaudRate::br19200, false, 99, 3};
  const std::vector<TIniEntry> OldMore = {{"PTT", "LINE", "DTR"}, {"AUDIO", "DEVICE", "default"}};
  const std::vector<TIniEntry> NewMore = {{"PTT", "LINE", "RTS"}, {"AUDIO", "DEVICE", "USB Audio CODEC"}};
  WriteSettings(Path, New, NewMore);
  const std::string NewText = FileText(Path);
  WriteSettings(Path, Old, OldMore);
  const std::string OldText = FileText(Path);
  ASSERT_NE(OldText, NewText);

  std::mt19937 Random(13);
  std::uniform_int_distribution<int> DelayMicroseconds(0, 3000);
  int KilledPartWay = 0;
  for (int Run = 0; Run < 150; ++Run) {
    // Each run uses its own child, so a kill can land anywhere inside WriteSettings.
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    // The child leaves through _exit, which skips the gtest and atexit clean-up it inherited from
    // the parent. Exit code 2 on an exception then fails the WIFSIGNALED check.
    if (Child == 0) {
      // Shutdown saves, new and old by turns, until the kill arrives.
      for (int Save = 0; Save < 100000; ++Save) {
        try {
          if (Save % 2 == 0)
            WriteSettings(Path, New, NewMore);
          else
            WriteSettings(Path, Old, OldMore);
        } catch (...) {
          ::_exit(2);
        }
      }
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(DelayMicroseconds(Random)));
    ::kill(Child, SIGKILL);
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    // The child must still be saving when the kill arrives; finishing 100000 saves first would
    // test nothing.
    ASSERT_TRUE(WIFSIGNALED(Status)) << "the saving child ended by itself with " << Status;
    const std::string Text = FileText(Path);
    ASSERT_TRUE(Text == OldText || Text == NewText) << "run " << Run << ": " << Text;
    // Counts runs where the kill left the writer's temporary file behind. The whole file still had
    // to be there.
    if (TemporaryFilesIn(Folder) > 0) ++KilledPartWay;
  }
  // Leftovers of killed saves go with the next save, and only they.
  PutFileText(Folder / "TALMO.INI.bak", "mine");
  // This save must clear the leftover temporary files yet leave TALMO.INI.bak, whose name does not
  // start with the temporary prefix.
  WriteSettings(Path, Old, OldMore);
  EXPECT_EQ(FileText(Path), OldText);
  EXPECT_EQ(TemporaryFilesIn(Folder), 0);
  EXPECT_EQ(FileText(Folder / "TALMO.INI.bak"), "mine");
  // Informational only: how many kills struck while a temporary file existed.
  std::printf("%d of 150 kills left a temporary file behind\n", KilledPartWay);
}

// An empty name means TALMO.INI in the current directory. A new file gets CR LF line ends. The
// previous directory is restored before the check so that later tests are unaffected.
TEST(ConfigReadAndWrite, EmptyFileNameWritesTheDefaultFileInTheWorkingDirectory) {
  TScratchFolder Folder;
  const auto Previous = std::filesystem::current_path();
  std::filesystem::current_path(Folder.Path());
  WriteSettings("", {"COM1", TBaudRate::br4800, true, 10, 50});
  std::filesystem::current_path(Previous);
  EXPECT_EQ(FileText(Folder / "TALMO.INI"),
            "[SETTINGS]\r\nCOMPORT=COM1\r\nBAUDRATE=4800\r\nTRACE=YES\r\nGAIN=10\r\nDELAY=50\r\n");
}

TEST(ConfigReadAndWrite, FailedWriteRaisesWithThePath) {
  TScratchFolder Folder;
  PutFileText(Folder / "plain", "x");
  // The parent "folder" is a plain file, so the write cannot succeed.
  const std::string Path = Folder / "plain/TALMO.INI";
  EXPECT_THROW(
      {
        try {
          WriteSettings(Path, {"COM1", TBaudRate::br4800, true, 10, 50});
        } catch (const EIniFileException& Error) {
          // The message carries the full path. The rethrow lets EXPECT_THROW see the exception
          // after its text was checked.
          EXPECT_EQ(std::string(Error.what()), "Unable to write to " + Path);
          throw;
        }
      },
      EIniFileException);
}

// 1200, 2400, 4800, 9600 and 19200 map to their TBaudRate and back. Every other number maps to
// br4800, and every other TBaudRate, brCustom included, is written as 4800.
TEST(BaudRateMapping, KnowsFiveRatesAndRunsEverythingElseAt4800) {
  const struct {
    int Config;
    TBaudRate Port;
  } Known[] = {{1200, TBaudRate::br1200},
               {2400, TBaudRate::br2400},
               {4800, TBaudRate::br4800},
               {9600, TBaudRate::br9600},
               {19200, TBaudRate::br19200}};
  for (const auto& Case : Known) {
    EXPECT_EQ(PortRateFromConfig(Case.Config), Case.Port) << Case.Config;
    EXPECT_EQ(ConfigNumberFromPortRate(Case.Port), Case.Config) << Case.Config;
  }
  for (int Other : {0, -1, 300, 14400, 38400, 115200, 2147483647})
    EXPECT_EQ(PortRateFromConfig(Other), TBaudRate::br4800) << Other;
  for (TBaudRate Other : {TBaudRate::brCustom, TBaudRate::br110, TBaudRate::br14400, TBaudRate::br38400,
                          TBaudRate::br57600, TBaudRate::br115200, TBaudRate::br256000})
    EXPECT_EQ(ConfigNumberFromPortRate(Other), 4800) << BaudRateValue(Other);
}

}  // namespace
