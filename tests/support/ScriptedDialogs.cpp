/*
 * Records each box shown through the message-box singleton while the object lives, and answers
 * from its public script fields. Message, Error and OkCancel go through Show, which runs WhileOpen
 * after recording; Advise runs it too, ErrorNotice does not. A notice shares its Now and Open
 * pointers with the recorded box, so the test reads what SetText wrote and closes it by clearing
 * *Open.
 */
#include "support/ScriptedDialogs.h"

#include "platform/MessageBoxes.h"

TScriptedDialogs::TScriptedDialogs() { TMessageBoxes::Instance().SetDialogs(this); }

TScriptedDialogs::~TScriptedDialogs() { TMessageBoxes::Instance().SetDialogs(nullptr); }

void TScriptedDialogs::Show(TShownBox::TKind kind, const std::string& caption, const std::string& text) {
  // The box is recorded before WhileOpen runs, so the callback already finds it last in Shown.
  Shown.push_back({kind, caption, text, nullptr, nullptr, {}});
  if (WhileOpen) WhileOpen();
}

void TScriptedDialogs::Message(const std::string& caption, const std::string& text) {
  Show(TShownBox::Message, caption, text);
}

void TScriptedDialogs::Error(const std::string& caption, const std::string& text) {
  Show(TShownBox::Error, caption, text);
}

bool TScriptedDialogs::OkCancel(const std::string& caption, const std::string& text) {
  Show(TShownBox::OkCancel, caption, text);
  return AnswerOk;
}

namespace {
class TScriptedNotice final : public TNoticeBox {
 public:
  TScriptedNotice(std::shared_ptr<std::string> now, std::shared_ptr<bool> open) : now_(now), open_(open) {}
  bool Open() const override { return *open_; }
  void SetText(const std::string& text) override {
    // Once the test has closed the notice, later text changes are dropped.
    if (*open_) *now_ = text;
  }

 private:
  std::shared_ptr<std::string> now_;
  std::shared_ptr<bool> open_;
};
}  // namespace

std::shared_ptr<TNoticeBox> TScriptedDialogs::ErrorNotice(const std::string& caption, const std::string& text) {
  TShownBox box{TShownBox::ErrorNotice,       caption, text, std::make_shared<std::string>(text),
                std::make_shared<bool>(true), {}};
  Shown.push_back(box);
  return std::make_shared<TScriptedNotice>(box.Now, box.Open);
}

bool TScriptedDialogs::Advise(const std::string& caption, const std::string& text, const std::string& action) {
  Shown.push_back({TShownBox::Advice, caption, text, nullptr, nullptr, action});
  if (WhileOpen) WhileOpen();
  return TakeAdvice;
}
