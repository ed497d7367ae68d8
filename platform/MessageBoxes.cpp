#include "platform/MessageBoxes.h"

#include <QCoreApplication>
#include <cstdio>

#include "platform/ExitGuard.h"
#include "platform/Handler.h"

TMessageBoxes& TMessageBoxes::Instance() {
  static TMessageBoxes boxes;
  return boxes;
}

const std::string& TMessageBoxes::Title() const {
  if (title_.empty() && qApp) title_ = QCoreApplication::applicationName().toStdString();
  return title_;
}

void TMessageBoxes::SetTitle(std::string title) {
  // Kept here only: Qt's application display name would be appended to every
  // window's caption ("Warning! — TALMO"), and captions are the program's own.
  title_ = std::move(title);
}

void TMessageBoxes::MessageBox(const std::string& text) { Dialogs().Message(Title(), text); }

void TMessageBoxes::ErrorBox(const std::string& text) { Dialogs().Error(Title(), text); }

bool TMessageBoxes::Advise(const std::string& text, const std::string& action) {
  return Dialogs().Advise(Title(), text, action);
}

std::shared_ptr<TNoticeBox> TMessageBoxes::ErrorNotice(const std::string& text) {
  return Dialogs().ErrorNotice(Title(), text);
}

bool TMessageBoxes::Confirm(const std::string& text, const std::string& caption) {
  return Dialogs().OkCancel(caption, text);
}

void TMessageBoxes::ShowException(const std::string& text) {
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

TMessageBoxes::TMessageBoxes() {
  SetHandlerErrorReport([](const std::string& text) {
    // On the way out behind the program's back the display may be gone.
    if (TExitGuard::Running()) {
      std::fprintf(stderr, "%s\n", text.c_str());
      return;
    }
    try {
      TMessageBoxes::Instance().ShowException(text);
    } catch (const TProcessEnded&) {
      throw;
    } catch (...) {
      // The report itself failed (no display, say): standard error is what is left.
      std::fprintf(stderr, "%s\n", text.c_str());
    }
  });
}
