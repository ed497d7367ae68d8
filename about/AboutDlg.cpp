#include "about/AboutDlg.h"

#include <QPointer>

#include "about/AboutForm.h"
#include "platform/Timer.h"

TAboutDlg::TAboutDlg(QObject* owner) : QObject(owner) {}

TAboutDlg::~TAboutDlg() {
  // Should the owner go while a box is still shown, its timer goes with it; the
  // box stays until the user closes it, and its Execute no longer touches us.
  for (TShowing* showing : showings_) showing->CloseTimer.reset();
}

void TAboutDlg::SetIcon(const QIcon& picture) { icon_ = picture; }

TAboutBox* TAboutDlg::Box() const { return showings_.empty() ? nullptr : showings_.back()->Box; }

const TTimer* TAboutDlg::CloseTimer() const { return showings_.empty() ? nullptr : showings_.back()->CloseTimer.get(); }

void TAboutDlg::Execute() {
  // The box outlives the showing, so its timer is gone before the box is freed.
  auto box = std::make_unique<TAboutBox>();
  TShowing showing;
  showing.Box = box.get();
  showings_.push_back(&showing);
  QPointer<TAboutDlg> alive(this);
  // Leaves the list of showings on every way out, error or not, unless we were destroyed meanwhile.
  struct TLeave {
    QPointer<TAboutDlg>& Alive;
    TShowing& Showing;
    ~TLeave() {
      Showing.CloseTimer.reset();
      if (Alive) std::erase(Alive->showings_, &Showing);
    }
  } leave{alive, showing};

  box->setWindowTitle(QString::fromStdString(Title));
  box->SetTexts(QString::fromStdString(ProductName), QString::fromStdString(CopyRight),
                QString::fromStdString(Programmer), QString::fromStdString(WebSite));
  box->SetPicture(icon_);
  if (Timer) StartCloseTimer(showing);

  if (ShowModal) {
    ShowModal(*box);
  } else {
    box->exec();  // the modal result is not used
  }
}

void TAboutDlg::StartCloseTimer(TShowing& showing) {
  showing.CloseTimer = std::make_unique<TTimer>(AutoCloseInterval, false);
  showing.CloseTimer->SetOnTimer([this, &showing] { AutoClose(showing); });
  showing.CloseTimer->SetEnabled(true);
}

void TAboutDlg::AutoClose(TShowing& showing) {
  // The timer is running its own handler now, so it is only stopped here; Execute
  // frees it when the showing ends, which closing the box brings about.
  showing.CloseTimer->SetEnabled(false);
  showing.Box->close();
}
