#pragma once
// Text on a plot needs Qt's font database, which only a QGuiApplication
// brings. A replay runs from a terminal or a script, often with no display at
// all, so it gets one on the offscreen platform for as long as this lives;
// when the program already has its application, nothing is made.

#include <memory>

class QGuiApplication;

class TOffscreenGui {
 public:
  TOffscreenGui();
  ~TOffscreenGui();
  TOffscreenGui(const TOffscreenGui&) = delete;
  TOffscreenGui& operator=(const TOffscreenGui&) = delete;

  // True when this object made the application.
  bool Made() const { return app_ != nullptr; }

 private:
  int argc_ = 3;
  char* argv_[4];
  std::unique_ptr<QGuiApplication> app_;
};
