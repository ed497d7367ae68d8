#pragma once
// The About box: a fixed-size dialog (widened for a long caption) with the
// program's icon, four text lines and an OK button. TAboutDlg builds a fresh one
// for every showing and frees it after.

#include <QDialog>
#include <QIcon>
#include <QString>

class QFrame;
class QEvent;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
 public:
  // Designed widths of the two wrapping lines.
  static constexpr int ProgrammerWidth = 59;
  static constexpr int WebsiteWidth = 44;
  static constexpr int WebsiteTop = 104;
  static constexpr int DesignedWidth = 296;
  static constexpr int DesignedHeight = 182;
  static constexpr int PanelWidth = 281;
  static constexpr int OKButtonLeft = 111;
  // What a window manager's caption font is taken to be, against the box's own
  // font made bold; and the room its frame takes beside the caption (icon,
  // buttons, margins), in heights of that font.
  static constexpr double CaptionFontScale = 1.3;
  static constexpr int CaptionFrameRoom = 5;

  explicit TAboutBox(QWidget* parent = nullptr);

  // Sets the four lines; each label sizes itself to its text.
  void SetTexts(const QString& productName, const QString& copyright, const QString& programmer,
                const QString& website);
  // Shows the icon centred in the picture area, at most 48 x 48, never stretched.
  void SetPicture(const QIcon& icon);

  void OKButtonClick();

  // Closing through the caption's button, Alt+F4 or Escape ends the box with Cancel.
  void reject() override;

  QFrame* Panel1 = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* Copyright = nullptr;
  QLabel* Programmer = nullptr;
  QPushButton* OKButton = nullptr;
  QFrame* Panel2 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Website = nullptr;

 protected:
  // A caption too long for the designed width widens the box.
  void changeEvent(QEvent* event) override;

 private:
  void CreatePanels();
  void CreateLabels();
  void CreateOKButton();
  void FitCaption();
};
