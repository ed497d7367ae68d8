/*
 * Finds out before Qt starts whether a display is named, and installs a message handler that turns
 * Qt's fatal platform-plugin message into one stderr line and exit status 1. The handler chains to
 * the one it replaced, and the destructor puts that one back.
 */
#include "shell/DisplayCheck.h"

#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace {

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0';
}

QtMessageHandler previousHandler = nullptr;

void EndWithoutDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
    std::fprintf(stderr, "talmo: %s\n", kNoDisplayText);
    std::fflush(stderr);
    // _exit ends the process at once; returning from the handler would let Qt go on to abort()
    // after a fatal message.
    _exit(1);
  }
  if (previousHandler) previousHandler(type, context, message);
}

}  // namespace

bool NoDisplayNamed() { return !Named("QT_QPA_PLATFORM") && !Named("DISPLAY") && !Named("WAYLAND_DISPLAY"); }

TNoDisplayExit::TNoDisplayExit() { previousHandler = qInstallMessageHandler(&EndWithoutDisplay); }

TNoDisplayExit::~TNoDisplayExit() {
  qInstallMessageHandler(previousHandler);
  previousHandler = nullptr;
}
