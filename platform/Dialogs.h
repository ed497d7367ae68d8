#pragma once
// How the program's message boxes are shown. The program uses Qt's boxes; tests
// install a scripted implementation that records each box and gives the answer.

#include <memory>
#include <string>

// A box that leaves the program running while it is open: what it says can
// change (a failure that has mended itself), and nobody waits for its answer.
class TNoticeBox {
 public:
  virtual ~TNoticeBox() = default;
  // False once the user has closed it.
  virtual bool Open() const = 0;
  // Says something else, if still open; standard error gets it too.
  virtual void SetText(const std::string& text) = 0;
};

class TDialogs {
 public:
  virtual ~TDialogs() = default;
  // A plain box with an OK button.
  virtual void Message(const std::string& caption, const std::string& text) = 0;
  // A box with the error icon and one OK button.
  virtual void Error(const std::string& caption, const std::string& text) = 0;
  // OK and Cancel, no icon; true for OK.
  virtual bool OkCancel(const std::string& caption, const std::string& text) = 0;
  // A box with the warning icon, a button that leads to the fix (action, its
  // caption) and Close; true when the action was chosen.
  virtual bool Advise(const std::string& caption, const std::string& text, const std::string& action) = 0;
  // A box with the error icon that does not wait for its answer.
  virtual std::shared_ptr<TNoticeBox> ErrorNotice(const std::string& caption, const std::string& text) = 0;
};

// Qt's message boxes.
TDialogs& QtDialogs();
