/*
 * Checks how TIniFile reads and writes a settings file. Reads find the first matching section and
 * key, ignoring case and blanks, strip one pair of matching quotes, and fall back to the default.
 * Writes change only the key's line or insert lines, keep line-end style, permissions and links,
 * and raise EIniFileException on failure. Each case uses a fresh scratch folder.
 */
#include "platform/IniFile.h"
#include "support/RenameWatch.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

// Counts only the folder's direct entries, so a temporary file left beside the INI file shows up
// as an extra one.
std::size_t EntriesIn(const TScratchFolder& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder.Path()), {}));
}

struct TReadCase {
  const char* Name;
  const char* FileText;  // nullptr: no file
  const char* Section;
  const char* Ident;
  std::string Expected;
};

// Longer than the 2047 characters a read returns, so the last read case can check the cut.
const std::string kLongValue(3000, 'v');

TEST(IniFileRead, FollowsTheProfileRules) {
  // Only the first section of a name is searched: K sits in the second [S], so the default comes
  // back. Keys before any section and lines starting with ; or # are never found.
  const TReadCase Cases[] = {
      {"plain", "[SETTINGS]\r\nGAIN=20\r\n", "SETTINGS", "GAIN", "20"},
      {"names ignore case", "[settings]\nGain=21\n", "SETTINGS", "GAIN", "21"},
      {"blanks around names and value", "  [ SETTINGS ]  \n\t GAIN \t=  22 x \t\n", "SETTINGS", "GAIN", "22 x"},
      {"double quotes removed", "[S]\nK=\" quoted \"\n", "S", "K", " quoted "},
      {"single quotes removed", "[S]\nK='single'\n", "S", "K", "single"},
      {"unmatched quotes kept", "[S]\nK=\"mixed'\n", "S", "K", "\"mixed'"},
      {"lone quote kept", "[S]\nK=\"\n", "S", "K", "\""},
      {"empty value is not the default", "[S]\nK=\n", "S", "K", ""},
      {"value with equals sign", "[S]\nK=a=b\n", "S", "K", "a=b"},
      {"key of another section", "[A]\nK=1\n[B]\nK=2\n", "B", "K", "2"},
      {"first of duplicate keys", "[S]\nK=1\nK=2\n", "S", "K", "1"},
      {"first of duplicate sections", "[S]\nX=1\n[S]\nK=2\n", "S", "K", "default"},
      {"no line end at the end", "[S]\nK=last", "S", "K", "last"},
      {"CR LF stays out of the value", "[S]\r\nK=v\r\n", "S", "K", "v"},
      {"comment line is no key", "[S]\n;K=1\n#K=2\n", "S", "K", "default"},
      {"key before any section", "K=1\n[S]\n", "S", "K", "default"},
      {"byte order mark before the section", "\xEF\xBB\xBF[S]\r\nK=bom\r\n", "S", "K", "bom"},
      {"missing file", nullptr, "S", "K", "default"},
      {"missing section", "[T]\nK=1\n", "S", "K", "default"},
      {"missing key", "[S]\nL=1\n", "S", "K", "default"},
      {"value cut to 2047 characters", nullptr, "S", "K", std::string(2047, 'v')},
  };
  for (const TReadCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Folder;
    const std::string Path = Folder / "TALMO.INI";
    if (Case.FileText != nullptr) PutFileText(Path, Case.FileText);
    // The long-value case is picked by its expected length of 2047 and has no file text, so its
    // file is written here.
    if (Case.Expected.size() == 2047) PutFileText(Path, "[S]\nK=" + kLongValue + "\n");
    EXPECT_EQ(TIniFile(Path).ReadString(Case.Section, Case.Ident, "default"), Case.Expected);
  }
}

TEST(IniFileRead, FolderInPlaceOfTheFileReadsAsDefault) {
  TScratchFolder Folder;
  // A folder at the file's path is read like a missing file: the default comes back instead of an
  // error.
  std::filesystem::create_directory(Folder / "TALMO.INI");
  EXPECT_EQ(TIniFile(Folder / "TALMO.INI").ReadString("S", "K", "d"), "d");
}

struct TWriteCase {
  const char* Name;
  const char* Before;  // nullptr: no file
  const char* Section;
  const char* Ident;
  const char* Value;
  const char* After;
};

TEST(IniFileWrite, ChangesOnlyTheLineOfTheKey) {
  // In ' gain = 7  ' the blanks around the name and before the value stay, and the trailing ones
  // go. The value ' 8' puts its own one blank in place of the two old ones after =. Each CR and LF
  // in a value becomes one blank, so 'a\r\nB=2' gives 'a  B=2'. Added lines copy the first line's
  // end, or use CR LF when there is none.
  const TWriteCase Cases[] = {
      {"replace in place, other lines and LF ends kept", "; note\n[A]\nK=1\n\n[S]\nK=old\nL=2\n[B]\r\n", "S", "K",
       "new", "; note\n[A]\nK=1\n\n[S]\nK=new\nL=2\n[B]\r\n"},
      {"replace keeps the name's spelling and the blanks before the value", "[s]\r\n gain = 7  \r\n", "S", "GAIN", "8",
       "[s]\r\n gain = 8\r\n"},
      {"a value with blanks of its own replaces those before the old one", "[S]\nK =  7\n", "S", "K", " 8",
       "[S]\nK = 8\n"},
      {"add key after the section's last key", "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n", "S", "K", "v",
       "[S]\r\nA=1\r\nK=v\r\n\r\n[T]\r\nB=2\r\n"},
      {"add key to an empty section", "[S]\n[T]\n", "S", "K", "v", "[S]\nK=v\n[T]\n"},
      {"add key after a last line without line end", "[S]\nA=1", "S", "K", "v", "[S]\nA=1\nK=v\n"},
      {"add section at the end", "[T]\nB=2\n", "SETTINGS", "K", "v", "[T]\nB=2\n[SETTINGS]\nK=v\n"},
      {"added lines end as the first line does", "[T]\r\nB=2\n", "S", "K", "v", "[T]\r\nB=2\n[S]\r\nK=v\r\n"},
      {"add section after a last line without line end", "x", "S", "K", "v", "x\r\n[S]\r\nK=v\r\n"},
      {"create the file", nullptr, "SETTINGS", "GAIN", "10", "[SETTINGS]\r\nGAIN=10\r\n"},
      {"empty value", "[S]\nK=1\n", "S", "K", "", "[S]\nK=\n"},
      {"line breaks in a value become blanks", "[S]\nK=1\n", "S", "K", "a\r\nB=2", "[S]\nK=a  B=2\n"},
  };
  for (const TWriteCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Folder;
    const std::string Path = Folder / "TALMO.INI";
    if (Case.Before != nullptr) PutFileText(Path, Case.Before);
    TIniFile(Path).WriteString(Case.Section, Case.Ident, Case.Value);
    EXPECT_EQ(FileText(Path), Case.After);
    // Only the INI file may remain, so no case leaves a temporary file behind.
    EXPECT_EQ(EntriesIn(Folder), 1u) << "a temporary file was left behind";
  }
}

TEST(IniFileWrite, KeepsPermissionsAndSymbolicLinks) {
  TScratchFolder Folder;
  const std::string Real = Folder / "real.ini";
  const std::string Link = Folder / "TALMO.INI";
  PutFileText(Real, "[S]\nK=1\n");
  ASSERT_EQ(::chmod(Real.c_str(), 0640), 0);
  // A relative link to a file with mode 0640: the write must go through to real.ini, keep the link
  // a link and keep the mode.
  ASSERT_EQ(::symlink("real.ini", Link.c_str()), 0);

  TIniFile(Link).WriteString("S", "K", "2");

  EXPECT_TRUE(std::filesystem::is_symlink(Link));
  EXPECT_EQ(FileText(Real), "[S]\nK=2\n");
  struct stat Info {};
  ASSERT_EQ(::stat(Real.c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 07777, 0640u);
}

TEST(IniFileWrite, FailureRaisesTheWritersErrorAndKeepsTheOldFile) {
  TScratchFolder Folder;
  const std::string Regular = Folder / "plain";
  PutFileText(Regular, "not a folder");
  const std::string UnderRegularFile = Regular + "/TALMO.INI";
  const std::string FolderInstead = Folder / "TALMO.INI";
  std::filesystem::create_directory(FolderInstead);
  PutFileText(FolderInstead + "/inside", "kept");
  // Read-only in a writable folder: honoured for root too, who passes every
  // permission check but not a file without any write bit.
  const std::string ReadOnly = Folder / "READONLY.INI";
  PutFileText(ReadOnly, "[S]\r\nK=old\r\n");
  ASSERT_EQ(::chmod(ReadOnly.c_str(), 0444), 0);

  // Each path must fail the same way for a single entry and for a batch, with the message naming
  // the path as given.
  for (const std::string& Path : {UnderRegularFile, FolderInstead, ReadOnly}) {
    SCOPED_TRACE(Path);
    try {
      TIniFile(Path).WriteString("S", "K", "v");
      ADD_FAILURE() << "no error raised";
    } catch (const EIniFileException& Error) {
      EXPECT_EQ(std::string(Error.what()), "Unable to write to " + Path);
    }
    try {
      TIniFile(Path).WriteStrings({{"S", "K", "v"}, {"T", "L", "w"}});
      ADD_FAILURE() << "no error raised";
    } catch (const EIniFileException& Error) {
      EXPECT_EQ(std::string(Error.what()), "Unable to write to " + Path);
    }
  }
  EXPECT_EQ(FileText(Regular), "not a folder");
  EXPECT_EQ(FileText(FolderInstead + "/inside"), "kept");
  EXPECT_EQ(FileText(ReadOnly), "[S]\r\nK=old\r\n");
  EXPECT_EQ(std::filesystem::status(ReadOnly).permissions(), std::filesystem::perms(0444));
  // Exactly plain, the TALMO.INI folder and READONLY.INI remain, so no failed write left a
  // temporary file.
  EXPECT_EQ(EntriesIn(Folder), 3u);
}

TEST(IniFileWrite, ReadsBackWhatItWrote) {
  TScratchFolder Folder;
  TIniFile IniFile(Folder / "TALMO.INI");
  IniFile.WriteString("SETTINGS", "COMPORT", "COM3");
  // The lower-case section matches SETTINGS, so gain joins that section under its own spelling.
  // The second COMPORT write replaces COM3 in place, and the new file uses CR LF.
  IniFile.WriteString("settings", "gain", "42");
  IniFile.WriteString("SETTINGS", "COMPORT", "COM4");
  EXPECT_EQ(IniFile.ReadString("SETTINGS", "COMPORT", ""), "COM4");
  EXPECT_EQ(IniFile.ReadString("SETTINGS", "GAIN", ""), "42");
  EXPECT_EQ(FileText(IniFile.FileName()), "[SETTINGS]\r\nCOMPORT=COM4\r\ngain=42\r\n");
}

struct TRead {
  const char* Section;
  const char* Ident;
  const char* Expected;  // "default" when missing
};

struct TLineEndCase {
  std::string Name;
  std::string Before;
  std::vector<TRead> Reads;
  std::vector<TIniEntry> Writes;
  std::string After;
};

// Builds one edit in five line-end styles, then adds mixed cases. GAIN keeps its ' = ', DELAY goes
// after SETTINGS' last key and before the empty line, the quoted '1' becomes a plain 2, and PTT is
// appended.
std::vector<TLineEndCase> LineEndCases() {
  const std::string Before = "; my radio\n[SETTINGS]\nCOMPORT=COM3\nGAIN = 20\n\n[OTHER]\nX='1'\n";
  const std::string After =
      "; my radio\n[SETTINGS]\nCOMPORT=COM3\nGAIN = 30\nDELAY=7\n\n[OTHER]\nX=2\n[PTT]\nLINE=DTR\n";
  const std::vector<TRead> Reads = {
      {"SETTINGS", "COMPORT", "COM3"}, {"SETTINGS", "GAIN", "20"},      {"OTHER", "X", "1"},
      {"SETTINGS", "X", "default"},    {"OTHER", "COMPORT", "default"}, {"PTT", "LINE", "default"}};
  const std::vector<TIniEntry> Writes = {
      {"SETTINGS", "GAIN", "30"}, {"SETTINGS", "DELAY", "7"}, {"OTHER", "X", "2"}, {"PTT", "LINE", "DTR"}};
  std::vector<TLineEndCase> Cases;
  for (const auto& [Name, End] : {std::pair{"LF", "\n"}, std::pair{"CR LF", "\r\n"}, std::pair{"CR", "\r"},
                                  std::pair{"CR CR LF", "\r\r\n"}, std::pair{"CR CR CR LF", "\r\r\r\n"}})
    Cases.push_back({Name, WithLineEnds(Before, End), Reads, Writes, WithLineEnds(After, End)});
  // Every line end reads as one, but new lines copy the first line's CR LF, so D=4 gets CR LF
  // while B's line keeps its lone CR.
  Cases.push_back({"mixed: the first line end is CR LF",
                   "[S]\r\nA=1\rB=2\nC=3\r\r\n",
                   {{"S", "A", "1"}, {"S", "B", "2"}, {"S", "C", "3"}},
                   {{"S", "B", "9"}, {"S", "D", "4"}},
                   "[S]\r\nA=1\rB=9\nC=3\r\r\nD=4\r\n"});
  // The first line ends in LF, so B and Y end in LF. The last line X=5 first gets an LF so that
  // Y=6 starts its own line.
  Cases.push_back({"mixed: the first line end is LF, the last line has none",
                   "[S]\nA=1\r\n\r[T]\rX=5",
                   {{"S", "A", "1"}, {"T", "X", "5"}},
                   {{"T", "Y", "6"}, {"S", "B", "2"}},
                   "[S]\nA=1\r\nB=2\n\r[T]\rX=5\nY=6\n"});
  // Here CR CR is a line end followed by an empty line, and B=2 goes after A=1 and before that
  // empty line.
  Cases.push_back({"CR only with empty lines",
                   "[S]\r\rA=1\r\r[T]\r",
                   {{"S", "A", "1"}, {"T", "A", "default"}},
                   {{"S", "B", "2"}},
                   "[S]\r\rA=1\rB=2\r\r[T]\r"});
  Cases.push_back({"CR only after a byte order mark",
                   "\xEF\xBB\xBF[S]\rA=1\r",
                   {{"S", "A", "1"}},
                   {{"S", "B", "2"}},
                   "\xEF\xBB\xBF[S]\rA=1\rB=2\r"});
  return Cases;
}

// Reads come first, from the hand-written file. All writes then go in one WriteStrings call, and
// each written value must read back.
TEST(IniFileLineEnds, EveryStyleReadsAlikeAndKeepsItsStyleWhenWritten) {
  for (const TLineEndCase& Case : LineEndCases()) {
    SCOPED_TRACE(Case.Name);
    TScratchFolder Folder;
    TIniFile IniFile(Folder / "TALMO.INI");
    PutFileText(IniFile.FileName(), Case.Before);
    for (const TRead& Read : Case.Reads)
      EXPECT_EQ(IniFile.ReadString(Read.Section, Read.Ident, "default"), Read.Expected) << Read.Ident;

    IniFile.WriteStrings(Case.Writes);
    EXPECT_EQ(FileText(IniFile.FileName()), Case.After);
    for (const TIniEntry& Written : Case.Writes)
      EXPECT_EQ(IniFile.ReadString(Written.Section, Written.Ident, "default"), Written.Value) << Written.Ident;
  }
}

TEST(IniFileWriteStrings, AppliesTheEntriesInOrderWithOneReplace) {
  TScratchFolder Folder;
  TIniFile IniFile(Folder / "TALMO.INI");
  TRenameWatch Renames(Folder.Path());

  // Entries apply in order: s/a matches S/A ignoring case and overwrites 1 with 3 under the
  // spelling A, and the LF in x\ny becomes a blank.
  IniFile.WriteStrings({{"S", "A", "1"}, {"S", "B", "2"}, {"s", "a", "3"}, {"T", "K", "x\ny"}});
  EXPECT_EQ(FileText(IniFile.FileName()), "[S]\r\nA=3\r\nB=2\r\n[T]\r\nK=x y\r\n");
  // One rename onto TALMO.INI per batch means all four entries reached the file in a single
  // replace.
  EXPECT_EQ(Renames.TakeRenamesTo("TALMO.INI"), 1);

  IniFile.WriteStrings({{"S", "B", "4"}, {"S", "C", "5"}, {"U", "D", "6"}});
  EXPECT_EQ(FileText(IniFile.FileName()), "[S]\r\nA=3\r\nB=4\r\nC=5\r\n[T]\r\nK=x y\r\n[U]\r\nD=6\r\n");
  EXPECT_EQ(Renames.TakeRenamesTo("TALMO.INI"), 1);
  EXPECT_EQ(EntriesIn(Folder), 1u);
}

TEST(IniFileWriteStrings, NoEntriesLeaveTheFileAlone) {
  TScratchFolder Folder;
  TIniFile IniFile(Folder / "TALMO.INI");
  TRenameWatch Renames(Folder.Path());
  // An empty batch creates no file, leaves an existing one untouched, and renames nothing.
  IniFile.WriteStrings({});
  EXPECT_FALSE(FileExists(IniFile.FileName()));
  PutFileText(IniFile.FileName(), "[S]\nA=1");
  IniFile.WriteStrings({});
  EXPECT_EQ(FileText(IniFile.FileName()), "[S]\nA=1");
  EXPECT_EQ(Renames.TakeRenamesTo("TALMO.INI"), 0);
}

}  // namespace
