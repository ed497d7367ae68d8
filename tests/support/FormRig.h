#pragma once
// The main window under test: a temporary working directory, a fed audio
// source, scripted message boxes, a station without threads of its own, a
// manual clock, and a process end that throws instead of exiting. The
// window's teardown is installed as in the program.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/TalmoForm.h"
#include "support/FeedSource.h"
#include "support/ManualClock.h"
#include "support/ScriptedDialogs.h"

class TFormRig {
 public:
  explicit TFormRig(std::vector<std::string> params = {}, const std::string& iniText = "",
                    TFeedSource::TScript source = {});
  ~TFormRig();

  // Runs FormCreate; answers the exit status if start-up ended the process.
  std::optional<int> Create();
  // Ends the process as every way out does (teardown once).
  void End();

  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const { return std::filesystem::exists(Dir / name); }
  std::vector<std::string> BoxTexts() const;

  std::filesystem::path Dir;
  std::filesystem::path OldDir;
  TManualClock Clock;
  TScriptedDialogs Dialogs;
  TFeedSource* Source = nullptr;  // the station's
  std::unique_ptr<TStation> Station;
  std::unique_ptr<TTalmoForm> Form;
};
