// Program entry: create the main window (its FormCreate does the start-up), run
// the message loop, end the process. Every way out runs the window's teardown once.
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <algorithm>
#include <iostream>

#include "engine/AudioDevice.h"
#include "engine/AudioDeviceList.h"
#include "engine/CaptureRecovery.h"
#include "engine/PortAudioCapture.h"
#include "platform/Application.h"
#include "platform/Handler.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "settings/ConfigPath.h"
#include "shell/TalmoForm.h"

namespace {

// ---- Sound device choice ([AUDIO] DEVICE) and capture recovery -------------

constexpr const char* kListDevicesOption = "--list-devices";

bool Asks(const std::vector<std::string>& params, const char* option) {
  return std::find(params.begin(), params.end(), option) != params.end();
}

// "talmo --list-devices": every DEVICE value, one a line, with its name.
int ListDevices() {
  for (const std::string& line : AudioDeviceListLines(ListAudioDevices())) std::cout << line << '\n';
  return 0;
}

// A capture fault or its end: on standard error, and in a box that leaves the
// program running (a modal one would stack a box per fault while no one looks).
void TellCapture(const std::string& line) {
  std::cerr << "TALMO: " << line << std::endl;
  auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(TApplication::Instance().Title()),
                              QString::fromStdString(line), QMessageBox::Ok, TApplication::Instance().MainWindow());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

void WriteAudioDevice(const std::string& iniFileName, const TAudioDevice& device) {
  const TIniSetting setting = AudioDeviceSetting(device);
  TIniFile(iniFileName).WriteString(setting.Section, setting.Ident, setting.Value);
}

// ----------------------------------------------------------------------------

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> params(argv + 1, argv + argc);
  if (Asks(params, kListDevicesOption)) return ListDevices();  // no window, no display needed

  QApplication app(argc, argv);
  TApplication::Instance().SetIcon(QIcon(QPixmap(":/talmo.xpm")));

  TPortAudioCapture bass;
  // The sound input the settings choose, before start-up records from it.
  bass.SelectDevice(ReadAudioDevice(TIniFile(ConfigFilePath(params, WorkingDirectory()))));
  TTalmoForm form(bass, params);
  TTimer timerCapture{TCaptureRecovery::kCheckMs, false};
  TCaptureRecovery captureRecovery(bass, timerCapture, &TellCapture);
  TApplication::Instance().SetMainWindow(&form);
  TProcess::SetTeardown([&form, &bass, &captureRecovery] {
    captureRecovery.Stop();
    RunHandler([&form] { form.FormDestroy(); });
    RunHandler([&form, &bass] { WriteAudioDevice(form.IniFileName, bass.SelectedDevice()); });
    form.ComPort.Close();  // the lines drop with the port
  });

  RunHandler([&form] { form.FormCreate(); });
  form.show();
  captureRecovery.Start();
  app.exec();
  TProcess::End(0);
}
