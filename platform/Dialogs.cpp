/*
 * Puts the program's message boxes on screen with Qt. Message, Error, OkCancel and Advise each
 * build a box on the stack and wait in exec() for the answer. ErrorNotice instead creates a box on
 * the heap, shows it without waiting and tracks it through a QPointer, because Qt deletes the box
 * itself when it closes. Every box except OkCancel also writes its caption and text to standard
 * error.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <cstdio>

namespace {

// With no active window this is null, and the box then opens without a parent.
QWidget* ActiveParent() { return QApplication::activeWindow(); }

// What a box tells is on standard error too: in the session's log, and for
// whoever started the program from a terminal, after the box has gone.
void ShowBox(QMessageBox::Icon icon, const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(stderr);
  QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok, ActiveParent());
  box.exec();
}

class QtNoticeBox final : public TNoticeBox {
 public:
  QtNoticeBox(const std::string& caption, const std::string& text)
      : caption_(caption),
        box_(new QMessageBox(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(text),
                             QMessageBox::Ok, ActiveParent())) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    // Qt deletes the box once the user closes it; box_ then turns null, which Open relies on.
    box_->setAttribute(Qt::WA_DeleteOnClose);
    box_->setModal(false);
    box_->show();
  }
  // A box already deleted counts as closed; so does one still alive but hidden.
  bool Open() const override { return !box_.isNull() && box_->isVisible(); }
  void SetText(const std::string& text) override {
    // Text for a closed box is dropped, on standard error too.
    if (!Open()) return;
    std::fprintf(stderr, "%s: %s\n", caption_.c_str(), text.c_str());
    std::fflush(stderr);
    box_->setText(QString::fromStdString(text));
  }

 private:
  std::string caption_;
  QPointer<QMessageBox> box_;
};

class QtMessageBoxes final : public TDialogs {
 public:
  void Message(const std::string& caption, const std::string& text) override {
    ShowBox(QMessageBox::NoIcon, caption, text);
  }
  void Error(const std::string& caption, const std::string& text) override {
    ShowBox(QMessageBox::Critical, caption, text);
  }
  bool OkCancel(const std::string& caption, const std::string& text) override {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok | QMessageBox::Cancel, ActiveParent());
    box.setDefaultButton(QMessageBox::Ok);
    // Any answer but OK gives false, closing the box with Escape included.
    return box.exec() == QMessageBox::Ok;
  }
  bool Advise(const std::string& caption, const std::string& text, const std::string& action) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Close, ActiveParent());
    QPushButton* go = box.addButton(QString::fromStdString(action), QMessageBox::AcceptRole);
    // Return closes it, as it closes every other box; the way forward is one click or Tab away.
    box.setDefaultButton(QMessageBox::Close);
    box.exec();
    // Only a click on the action button gives true; Close, Return or closing the window give
    // false.
    return box.clickedButton() == go;
  }
  std::shared_ptr<TNoticeBox> ErrorNotice(const std::string& caption, const std::string& text) override {
    return std::make_shared<QtNoticeBox>(caption, text);
  }
};

}  // namespace

TDialogs& QtDialogs() {
  // Built on the first call; every caller shares this one instance.
  static QtMessageBoxes dialogs;
  return dialogs;
}
