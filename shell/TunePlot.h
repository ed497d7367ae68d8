#pragma once
// The level plot of a take, drawn at whatever size the dialog gives it; a
// hint in its place until there is a take.

#include <QString>
#include <QWidget>
#include <optional>

#include "replay/SpeechLoss.h"
#include "replay/TickTrace.h"

class TTunePlot : public QWidget {
  Q_OBJECT

 public:
  explicit TTunePlot(QWidget* parent = nullptr);

  // Losses: the speech the radio would not send, marked on the plot.
  void Show(TTickTrace trace, const std::string& title, std::vector<TSpeechLoss> losses = {});
  // What the plot shows; nothing before the first take.
  const std::optional<TTickTrace>& Trace() const { return trace_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<TTickTrace> trace_;
  std::string title_;
  std::vector<TSpeechLoss> losses_;
};
