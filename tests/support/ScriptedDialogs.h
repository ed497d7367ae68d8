#pragma once
// Message boxes for tests: each box is recorded and answered from a script,
// without a modal loop. Installs itself on the application while it exists.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

struct TShownBox {
  enum Kind { Message, Error, OkCancel, ErrorNotice, Advice } kind;
  std::string caption;
  std::string text;
  // An error notice: what it says now (changed by SetText), and whether the
  // test has closed it.
  std::shared_ptr<std::string> now;
  std::shared_ptr<bool> open;
  std::string action;  // an advice's button
};

class TScriptedDialogs final : public TDialogs {
 public:
  TScriptedDialogs();
  ~TScriptedDialogs() override;

  void Message(const std::string& caption, const std::string& text) override;
  void Error(const std::string& caption, const std::string& text) override;
  bool OkCancel(const std::string& caption, const std::string& text) override;
  std::shared_ptr<TNoticeBox> ErrorNotice(const std::string& caption, const std::string& text) override;
  bool Advise(const std::string& caption, const std::string& text, const std::string& action) override;

  std::vector<TShownBox> shown;
  bool answerOk = true;
  // Whether an advice's button is pressed (else it is closed).
  bool takeAdvice = false;
  // Runs while a box is "open", like a modal loop that dispatches ticks.
  std::function<void()> whileOpen;

 private:
  void Show(TShownBox::Kind kind, const std::string& caption, const std::string& text);
};
