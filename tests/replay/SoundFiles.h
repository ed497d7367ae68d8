#pragma once
// Sound files written on the spot with libsndfile: tone bursts at known times
// and amplitudes over silence, in any format, rate and channel count.

#include <sndfile.h>

#include <string>
#include <vector>

class TRecording;

struct TToneBurst {
  double StartS;
  double EndS;
  double Amplitude;
  double FrequencyHz = 1000;
  int Channel = -1;  // -1: every channel
};

struct TSoundFileShape {
  int Format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  int Rate = 44100;
  int Channels = 1;
  double DurationS = 1.0;
};

// Writes the bursts over silence; answers the file's path.
std::string WriteSoundFile(const std::string& path, const TSoundFileShape& shape,
                           const std::vector<TToneBurst>& bursts = {});
// Everything the recording still has to give, read in blocks of blockSize.
std::vector<float> ReadAll(TRecording& recording, std::size_t blockSize = 65536);
// Root mean square of the 44100 Hz samples from fromS to toS.
double Rms(const std::vector<float>& samples, double fromS, double toS);
