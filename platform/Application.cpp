#include "platform/Application.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstdio>

#include "platform/ExitGuard.h"
#include "platform/Handler.h"

TApplication& TApplication::Instance() {
  static TApplication application;
  return application;
}

const std::string& TApplication::Title() const {
  if (title_.empty() && qApp) title_ = QCoreApplication::applicationName().toStdString();
  return title_;
}

void TApplication::SetTitle(std::string title) {
  // Kept here only: Qt's application display name would be appended to every
  // window's caption ("Warning! — TALMO"), and captions are the program's own.
  title_ = std::move(title);
}

void TApplication::SetIcon(const QIcon& icon) {
  icon_ = icon;
  if (qApp) QApplication::setWindowIcon(icon_);
}

void TApplication::MessageBox(const std::string& text) { Dialogs().Message(Title(), text); }

void TApplication::ErrorBox(const std::string& text) { Dialogs().Error(Title(), text); }

bool TApplication::Advise(const std::string& text, const std::string& action) {
  return Dialogs().Advise(Title(), text, action);
}

std::shared_ptr<TNoticeBox> TApplication::ErrorNotice(const std::string& text) {
  return Dialogs().ErrorNotice(Title(), text);
}

bool TApplication::Confirm(const std::string& text, const std::string& caption) {
  return Dialogs().OkCancel(caption, text);
}

void TApplication::ShowException(const std::string& text) {
  if (reportOpen_) {
    std::fprintf(stderr, "%s: %s\n", Title().c_str(), text.c_str());
    return;
  }
  reportOpen_ = true;
  try {
    Dialogs().Error(Title(), text);
  } catch (...) {
    reportOpen_ = false;
    throw;
  }
  reportOpen_ = false;
}

void TApplication::Restore() {
  if (!mainWindow_) return;
  // "Show desktop" hides every window without minimising it: Qt still takes the
  // window for shown, and a window manager ignores a request to map a window it
  // hid itself. Passing through the minimised state turns that into the one
  // request every window manager honours, a minimised window asking to be normal.
  QWindow* window = mainWindow_->windowHandle();
  if (mainWindow_->isVisible() && !mainWindow_->isMinimized() && window && !window->isExposed())
    mainWindow_->showMinimized();
  if (mainWindow_->isMinimized()) mainWindow_->showNormal();
}

TApplication::TApplication() {
  SetHandlerErrorReport([](const std::string& text) {
    // On the way out behind the program's back the display may be gone.
    if (TExitGuard::Running()) {
      std::fprintf(stderr, "%s\n", text.c_str());
      return;
    }
    try {
      TApplication::Instance().ShowException(text);
    } catch (const TProcessEnded&) {
      throw;
    } catch (...) {
      // The report itself failed (no display, say): standard error is what is left.
      std::fprintf(stderr, "%s\n", text.c_str());
    }
  });
}
