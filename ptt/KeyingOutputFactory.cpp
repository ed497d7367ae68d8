#include "ptt/KeyingOutputFactory.h"

#include "ptt/NoOutput.h"
#include "ptt/SerialLinesOutput.h"

std::unique_ptr<TKeyingOutput> MakeKeyingOutput(const TPttSettings& Settings, TComPort& Port) {
  switch (Settings.Method) {
    case TPttMethod::kSerial: return std::make_unique<TSerialLinesOutput>(Port, Settings.DTR, Settings.RTS);
    case TPttMethod::kNone: return std::make_unique<TNoOutput>();
    case TPttMethod::kCm108:
      // NOT YET BUILT IN: ptt/Cm108Output.h, made as
      //   std::make_unique<TCm108Output>(Settings.Cm108Device, Settings.Cm108Gpio)
      // ("AUTO" stands for finding the device).
      throw EKeyingOutput("Keying through a CM108 GPIO pin is not built into this program");
    case TPttMethod::kCat:
      // NOT YET BUILT IN: ptt/CatOutput.h, made as
      //   std::make_unique<TCatOutput>(Settings.CatModel, Settings.CatPort, Settings.CatRate)
      throw EKeyingOutput("Keying through CAT is not built into this program");
  }
  throw EKeyingOutput("Unknown keying method");
}
