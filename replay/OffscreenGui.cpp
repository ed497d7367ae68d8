#include "replay/OffscreenGui.h"

#include <QGuiApplication>

namespace {
// QGuiApplication keeps argv for its lifetime; the command line given to the
// program is not its business here, the platform is.
char kProgram[] = "talmo";
char kPlatformOption[] = "-platform";
char kOffscreen[] = "offscreen";
}  // namespace

TOffscreenGui::TOffscreenGui() : argv_{kProgram, kPlatformOption, kOffscreen, nullptr} {
  if (!QCoreApplication::instance()) app_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

TOffscreenGui::~TOffscreenGui() = default;
