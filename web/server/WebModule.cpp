// The entry point of the web server module: the program finds it with dlsym
// after loading the module, so it has C linkage and one plain signature.
#include "WebServer.h"

extern "C" __attribute__((visibility("default"))) TWebServer* TalmoMakeWebServer(TWebHost* host, int interfaceVersion) {
  if (host == nullptr || interfaceVersion != kWebInterfaceVersion) return nullptr;
  return new TQtWebServer(*host);
}
