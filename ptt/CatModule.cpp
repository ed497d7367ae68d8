// The entry point of the CAT module: the program finds it with dlsym after
// loading the module, so it has C linkage and one plain signature.
#include "ptt/CatModule.h"

#include "ptt/CatOutput.h"

extern "C" TKeyingOutput* TalmoMakeCatOutput(int model, const char* port, int rate) {
  return new TCatOutput(model, port, rate);
}
