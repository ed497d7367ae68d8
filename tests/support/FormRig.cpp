/*
 * Builds the main window inside a fresh temporary folder made the working directory, so files the
 * program writes by relative name land there. The rig replaces the process exit function with one
 * that throws TProcessEnded, so Create and End catch the throw and the test goes on. A TFeedSource
 * is handed to a caller-driven station while the rig keeps a raw pointer to it. The destructor
 * undoes the set-up in reverse order.
 */
#include "support/FormRig.h"

#include <fstream>
#include <sstream>

#include "controls/SpectrumView.h"
#include "platform/Handler.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"

TFormRig::TFormRig(std::vector<std::string> params, const std::string& iniText, TFeedSource::TScript script) {
  char pattern[] = "/tmp/talmo-form-XXXXXX";
  // mkdtemp replaces the XXXXXX in pattern in place and returns that buffer.
  Dir = mkdtemp(pattern);
  OldDir = std::filesystem::current_path();
  std::filesystem::current_path(Dir);
  // The INI file is written only when text is given, so a test can start with none.
  if (!iniText.empty()) std::ofstream(Dir / "TALMO.INI", std::ios::binary) << iniText;

  TProcess::Reset();
  TProcess::SetExitFunction([](int status) { throw TProcessEnded{status}; });
  auto fed = std::make_unique<TFeedSource>(script);
  // Taken before ownership moves into the station; it stays valid as long as Station does.
  Source = fed.get();
  Station = std::make_unique<TStation>(std::move(fed), TStation::TThreads::kCallerDriven);
  Form = std::make_unique<TTalmoForm>(*Station, std::move(params));
  // The lambda captures this: the teardown stops keying first, destroys the form in a handler, and
  // closes the station last.
  TProcess::SetTeardown([this] {
    Form->Station.StopKeying();
    RunHandler([this] { Form->FormDestroy(); });
    Form->Station.Close();
  });
}

TFormRig::~TFormRig() {
  // The form goes first because it was built on a reference to *Station.
  Form.reset();
  Station.reset();
  TProcess::Reset();
  TProcess::SetExitFunction(nullptr);
  // The old directory is restored before the removal, so the process is not left inside a deleted
  // folder.
  std::filesystem::current_path(OldDir);
  std::filesystem::remove_all(Dir);
}

std::optional<int> TFormRig::Create() {
  try {
    RunHandler([this] { Form->FormCreate(); });
  } catch (const TProcessEnded& end) {
    return end.Status;
  }
  return std::nullopt;
}

void TFormRig::End() {
  try {
    // The throw from the replaced exit function is swallowed; only the teardown's effects matter
    // here.
    TProcess::End(0);
  } catch (const TProcessEnded&) {
  }
}

std::string TFormRig::Read(const std::string& name) const {
  // A missing file reads as an empty string.
  std::ifstream in(Dir / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> TFormRig::BoxTexts() const {
  std::vector<std::string> texts;
  for (const TShownBox& box : Dialogs.Shown) texts.push_back(box.Text);
  return texts;
}
