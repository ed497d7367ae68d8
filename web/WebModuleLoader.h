#pragma once
// Loads the web server module (talmo-web.so) when the server is asked for,
// and only then, from where the CAT module is looked for too: TALMO_MODULE_DIR,
// the program's own folder (the build folder), the installed layout.

#include <memory>
#include <string>

#include "web/WebHost.h"

// A server for host. Throws std::runtime_error, with the loader's reason, when
// the module cannot be found or loaded or was built for another program.
std::unique_ptr<TWebServer> MakeWebServer(TWebHost& host);
