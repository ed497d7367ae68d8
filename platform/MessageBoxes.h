#pragma once
// The message boxes the program shows, captioned with its title, and the
// default report of errors that leave a handler.

#include <memory>
#include <string>

#include "platform/Dialogs.h"

class TMessageBoxes {
 public:
  static TMessageBoxes& Instance();

  // Until the program sets one, the title is the executable's name.
  const std::string& Title() const;
  void SetTitle(std::string title);

  // A plain box captioned with the title.
  void MessageBox(const std::string& text);
  // The error box with one OK button, captioned with the title.
  void ErrorBox(const std::string& text);
  // A warning box with a button that leads to the fix, captioned with the
  // title; true when that button was chosen.
  bool Advise(const std::string& text, const std::string& action);
  // An error box that leaves the program running; see TNoticeBox.
  std::shared_ptr<TNoticeBox> ErrorNotice(const std::string& text);
  // OK/Cancel question without icon; true for OK.
  bool Confirm(const std::string& text, const std::string& caption);
  // The default error report: the error's text in an error box captioned with the
  // title. One box at a time: a handler that fails on every tick would otherwise
  // stack a new modal box every 10 ms, since ticks go on inside the box; while a
  // report is open, further reports go to standard error.
  void ShowException(const std::string& text);

  // nullptr restores Qt's boxes.
  void SetDialogs(TDialogs* dialogs) { dialogs_ = dialogs; }

 private:
  // The boxes are the default error report of every handler.
  TMessageBoxes();
  TDialogs& Dialogs() { return dialogs_ ? *dialogs_ : QtDialogs(); }

  mutable std::string title_;
  TDialogs* dialogs_ = nullptr;
  bool reportOpen_ = false;
};
