/*
 * Maps the port settings to termios values: SetRawLine starts from cfmakeraw, then sets framing
 * and flow control, using the two helpers for the data-bit and parity flags; StandardSpeed gives a
 * rate's B constant.
 */
#include "platform/SerialTermios.h"

namespace {

tcflag_t DataBitsFlag(TDataBits bits) {
  switch (bits) {
    case TDataBits::dbFive: return CS5;
    case TDataBits::dbSix: return CS6;
    case TDataBits::dbSeven: return CS7;
    // Eight bits share the final CS8 return, as does any value outside the enum.
    case TDataBits::dbEight: break;
  }
  return CS8;
}

tcflag_t ParityFlags(TParityBits parity) {
  switch (parity) {
    case TParityBits::prOdd: return PARENB | PARODD;
    case TParityBits::prEven: return PARENB;
    // CMSPAR fixes the parity bit: set with PARODD (mark), clear without it (space).
    case TParityBits::prMark: return PARENB | CMSPAR | PARODD;
    case TParityBits::prSpace: return PARENB | CMSPAR;
    case TParityBits::prNone: break;
  }
  return 0;
}

}  // namespace

speed_t StandardSpeed(int bitsPerSecond) {
  switch (bitsPerSecond) {
    case 110: return B110;
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    // B0 for unlisted rates, such as 14400, tells callers to go through termios2.
    default: return B0;
  }
}

void SetRawLine(struct termios& tio, TDataBits dataBits, TStopBits stopBits, TParityBits parity, bool rtsHandshake,
                bool xonXoff) {
  ::cfmakeraw(&tio);
  tio.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (xonXoff) tio.c_iflag |= IXON | IXOFF;
  // Clearing every framing and flow bit first keeps no choice from an earlier setting.
  tio.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
  tio.c_cflag |= CLOCAL | CREAD | HUPCL | DataBitsFlag(dataBits) | ParityFlags(parity);
  // With five data bits the driver makes CSTOPB one and a half stop bits.
  if (stopBits != TStopBits::sbOneStopBit) tio.c_cflag |= CSTOPB;
  if (rtsHandshake) tio.c_cflag |= CRTSCTS;
  // Both zero: a read returns at once with what has arrived, possibly nothing.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
}
