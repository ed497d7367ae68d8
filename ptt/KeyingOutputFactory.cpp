/*
 * Builds the keying output that the [PTT] method selects, as a closed output. For CM108 the device
 * lookup is wrapped in a maker and handed to TRemakingOutput, so the lookup can run again later.
 * MakeConfiguredOutput first sets up the serial port from the settings file and then builds the
 * output the same way.
 */
#include "ptt/KeyingOutputFactory.h"

#include "ptt/CatModule.h"
#include "ptt/Cm108Discovery.h"
#include "ptt/Cm108Output.h"
#include "ptt/NoOutput.h"
#include "ptt/RemakingOutput.h"
#include "ptt/SerialLinesOutput.h"
#include "settings/Config.h"

std::unique_ptr<TKeyingOutput> MakeKeyingOutput(const TPttSettings& settings, TComPort& port,
                                                const std::string& captureCard) {
  switch (settings.Method) {
    case TPttMethod::kSerial: return std::make_unique<TSerialLinesOutput>(port, settings.DTR, settings.RTS);
    case TPttMethod::kNone: return std::make_unique<TNoOutput>();
    case TPttMethod::kCm108:
      // The lambda copies settings and captureCard, so it can run again on each Retry long after
      // this call returns, looking the hidraw device up anew every time.
      return std::make_unique<TRemakingOutput>(
          [settings, captureCard]() -> std::unique_ptr<TKeyingOutput> {
            return std::make_unique<TCm108Output>(FindCm108Device(settings.Cm108Device, captureCard),
                                                  settings.Cm108Gpio);
          },
          "CM108 GPIO " + std::to_string(settings.Cm108Gpio));
    case TPttMethod::kCat: return MakeCatOutput(settings.CatModel, settings.CatPort, settings.CatRate);
  }
  // Each listed method returns, so this is reached only for a Method value outside the enum's
  // named ones.
  throw EKeyingOutput("Unknown keying method");
}

std::unique_ptr<TKeyingOutput> MakeConfiguredOutput(const TPttSettings& settings, TComPort& port,
                                                    const std::string& portName, int configBaudRate,
                                                    const std::string& captureCard) {
  // The port is only configured here, not opened; with DTR and RTS flow control disabled, only the
  // output moves those lines.
  port.SetBaudRate(PortRateFromConfig(configBaudRate));
  port.SetPort(portName);
  port.SetDTRControl(TDTRFlowControl::dtrDisable);
  port.SetRTSControl(TRTSFlowControl::rtsDisable);
  return MakeKeyingOutput(settings, port, captureCard);
}
