#include "ptt/KeyingOutputFactory.h"

#include "ptt/CatModule.h"
#include "ptt/Cm108Discovery.h"
#include "ptt/Cm108Output.h"
#include "ptt/NoOutput.h"
#include "ptt/RemakingOutput.h"
#include "ptt/SerialLinesOutput.h"
#include "settings/Config.h"

std::unique_ptr<TKeyingOutput> MakeKeyingOutput(const TPttSettings& Settings, TComPort& Port,
                                                const std::string& captureCard) {
  switch (Settings.Method) {
    case TPttMethod::kSerial: return std::make_unique<TSerialLinesOutput>(Port, Settings.DTR, Settings.RTS);
    case TPttMethod::kNone: return std::make_unique<TNoOutput>();
    case TPttMethod::kCm108:
      return std::make_unique<TRemakingOutput>(
          [Settings, captureCard]() -> std::unique_ptr<TKeyingOutput> {
            return std::make_unique<TCm108Output>(FindCm108Device(Settings.Cm108Device, captureCard),
                                                  Settings.Cm108Gpio);
          },
          "CM108 GPIO " + std::to_string(Settings.Cm108Gpio));
    case TPttMethod::kCat: return MakeCatOutput(Settings.CatModel, Settings.CatPort, Settings.CatRate);
  }
  throw EKeyingOutput("Unknown keying method");
}

std::unique_ptr<TKeyingOutput> MakeConfiguredOutput(const TPttSettings& Settings, TComPort& Port,
                                                    const std::string& PortName, int ConfigBaudRate,
                                                    const std::string& captureCard) {
  Port.SetBaudRate(PortRateFromConfig(ConfigBaudRate));
  Port.SetPort(PortName);
  Port.SetDTRControl(TDTRFlowControl::dtrDisable);
  Port.SetRTSControl(TRTSFlowControl::rtsDisable);
  return MakeKeyingOutput(Settings, Port, captureCard);
}
