#pragma once
// The places in PTT Settings a start-up box can lead to.

enum class TPttField {
  kMethod,       // the keying method
  kSerialPort,   // the serial port whose lines key
  kCm108Device,  // the CM108 adapter
  kCatFields,    // the rig model, port and rate of CAT keying
};
