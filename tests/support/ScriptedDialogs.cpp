#include "support/ScriptedDialogs.h"

#include "platform/MessageBoxes.h"

TScriptedDialogs::TScriptedDialogs() { TMessageBoxes::Instance().SetDialogs(this); }

TScriptedDialogs::~TScriptedDialogs() { TMessageBoxes::Instance().SetDialogs(nullptr); }

void TScriptedDialogs::Show(TShownBox::Kind kind, const std::string& caption, const std::string& text) {
  shown.push_back({kind, caption, text, nullptr, nullptr, {}});
  if (whileOpen) whileOpen();
}

void TScriptedDialogs::Message(const std::string& caption, const std::string& text) {
  Show(TShownBox::Message, caption, text);
}

void TScriptedDialogs::Error(const std::string& caption, const std::string& text) {
  Show(TShownBox::Error, caption, text);
}

bool TScriptedDialogs::OkCancel(const std::string& caption, const std::string& text) {
  Show(TShownBox::OkCancel, caption, text);
  return answerOk;
}

namespace {
class TScriptedNotice final : public TNoticeBox {
 public:
  TScriptedNotice(std::shared_ptr<std::string> now, std::shared_ptr<bool> open) : now_(now), open_(open) {}
  bool Open() const override { return *open_; }
  void SetText(const std::string& text) override {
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
  shown.push_back(box);
  return std::make_shared<TScriptedNotice>(box.now, box.open);
}

bool TScriptedDialogs::Advise(const std::string& caption, const std::string& text, const std::string& action) {
  shown.push_back({TShownBox::Advice, caption, text, nullptr, nullptr, action});
  if (whileOpen) whileOpen();
  return takeAdvice;
}
