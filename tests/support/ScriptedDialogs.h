#pragma once
// Message boxes for tests: each box is recorded and answered from a script,
// without a modal loop. Installs itself on the application while it exists.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

struct TShownBox {
  enum TKind { Message, Error, OkCancel, ErrorNotice, Advice } Kind;
  std::string Caption;
  std::string Text;
  // An error notice: what it says now (changed by SetText), and whether the
  // test has closed it.
  std::shared_ptr<std::string> Now;
  std::shared_ptr<bool> Open;
  std::string Action;  // an advice's button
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

  std::vector<TShownBox> Shown;
  bool AnswerOk = true;
  // Whether an advice's button is pressed (else it is closed).
  bool TakeAdvice = false;
  // Runs while a box is "open", like a modal loop that dispatches ticks.
  std::function<void()> WhileOpen;

 private:
  void Show(TShownBox::TKind kind, const std::string& caption, const std::string& text);
};
