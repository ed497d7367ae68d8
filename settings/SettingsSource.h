#pragma once
// The settings file a start uses, and whether it can be read. One that cannot
// (no permission, a folder or a named pipe in its place) reads as all
// defaults: the program would run on port COM1 with tracing on, look healthy
// and key nothing, and its save at the end would put those defaults over the
// user's file. So every front end asks here before it reads anything, says the
// problem at start, and never writes over a file it could not read.

#include <string>
#include <vector>

struct TSettingsSource {
  // The file read and written: ConfigFilePath's answer.
  std::string Path;
  // Empty when the file can be read, or does not exist yet in a folder that
  // does (the first save makes it); else one line naming the file and why:
  // "Cannot read the settings file <Path>: <reason>".
  std::string Problem;

  bool Readable() const { return Problem.empty(); }
};

// What the window adds to the problem in its box: it runs on regardless.
inline constexpr const char* kSettingsDefaultsNote =
    "TALMO runs on its default settings and will not write over that file.";

// The settings file for the command-line parameters Params (the program's
// name not among them) and the working directory WorkDir, checked by reading
// it whole; never blocks, whatever is in the file's place.
TSettingsSource CheckSettingsSource(const std::vector<std::string>& params, const std::string& workDir);
