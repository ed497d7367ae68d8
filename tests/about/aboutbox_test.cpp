/*
 * Checks TAboutBox, a fixed-size box with a framed picture, four text labels and an OK button
 * below the frame. Each test builds a box, changes it through SetTexts, setWindowTitle or
 * SetPicture, then compares its geometry with the designed rectangles or with widths worked out
 * from QFontMetrics of the label's own font. The expectations therefore hold for whatever font the
 * platform supplies. The label-wrapping rules run as one parameterised test over a table of cases.
 */
#include "about/AboutForm.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>

namespace {

// A fixed size shows as minimumSize equal to maximumSize, and only the close hint is set among the
// title-bar buttons.
TEST(AboutBox, LayoutAsDesigned) {
  TAboutBox box;
  EXPECT_EQ(box.size(), QSize(296, 182));
  EXPECT_EQ(box.minimumSize(), box.maximumSize());
  const Qt::WindowFlags flags = box.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(box.font().pointSize(), 8);

  EXPECT_EQ(box.Panel1->geometry(), QRect(8, 8, 281, 137));
  EXPECT_EQ(box.Panel1->frameShape(), QFrame::Box);
  EXPECT_EQ(box.Panel1->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(box.Panel2->parentWidget(), box.Panel1);
  EXPECT_EQ(box.Panel2->geometry(), QRect(8, 8, 50, 50));
  EXPECT_EQ(box.Panel2->frameShape(), QFrame::Panel);
  EXPECT_EQ(box.Panel2->frameShadow(), QFrame::Sunken);
  EXPECT_EQ(box.Image1->geometry(), QRect(1, 1, 48, 48));

  // The four labels sit in Panel1 at x 64, spaced 32 pixels apart from y 8 down to y 104.
  const struct {
    QLabel* Label;
    QPoint Place;
  } labels[] = {
      {box.ProductName, {64, 8}}, {box.Copyright, {64, 40}}, {box.Programmer, {64, 72}}, {box.Website, {64, 104}}};
  for (const auto& l : labels) {
    EXPECT_EQ(l.Label->parentWidget(), box.Panel1) << l.Label->text().toStdString();
    EXPECT_EQ(l.Label->pos(), l.Place) << l.Label->text().toStdString();
  }

  EXPECT_EQ(box.OKButton->parentWidget(), &box);
  // The x of 111 centres the button: 296 − 111 − 75 leaves 110 pixels on the right, and 111 on the
  // left.
  EXPECT_EQ(box.OKButton->geometry(), QRect(111, 152, 75, 25));
  EXPECT_EQ(box.OKButton->text(), "OK");
  EXPECT_TRUE(box.OKButton->isDefault());
}

// One-line labels are resized to exactly the horizontal advance of their text, however long it is.
// Both labels use the same font, so they end up the same height.
TEST(AboutBox, OneLineLabelsTakeTheWidthOfTheirText) {
  TAboutBox box;
  box.SetTexts("TALMO 1.0.22 with a rather long product line", "(c) the TALMO authors", "", "");
  const QFontMetrics metrics(box.ProductName->font());
  EXPECT_EQ(box.ProductName->width(), metrics.horizontalAdvance(box.ProductName->text()));
  EXPECT_EQ(box.Copyright->width(), metrics.horizontalAdvance("(c) the TALMO authors"));
  EXPECT_EQ(box.ProductName->height(), box.Copyright->height());
}

// Only Widened and SeveralLines are expected results. The widths themselves come from the font
// inside the test, so the table does not depend on the platform's font.
struct WrapCase {
  const char* Name;
  QString Text;
  bool Website;  // the Website label (designed 44) or the Programmer label (designed 59)
  // What the label must look like, worked out from the font by the case itself.
  bool Widened;  // wider than designed: exactly as wide as its widest word
  bool SeveralLines;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.Name; }

class AboutBoxWrapping : public testing::TestWithParam<WrapCase> {};

// The expected width is the designed width unless the case says Widened. In that case it is the
// advance of the widest space-separated word, the narrowest width that still breaks only at
// spaces.
TEST_P(AboutBoxWrapping, KeepsDesignedWidthBreaksAtSpacesWidensOnlyForOneLongWord) {
  const WrapCase& c = GetParam();
  TAboutBox box;
  box.SetTexts("", "", c.Website ? "" : c.Text, c.Website ? c.Text : "");
  QLabel& label = c.Website ? *box.Website : *box.Programmer;
  const int designed = c.Website ? TAboutBox::WebsiteWidth : TAboutBox::ProgrammerWidth;
  const QFontMetrics metrics(label.font());

  // For empty text, SkipEmptyParts yields no words, so widestWord stays 0 and the designed width
  // is expected.
  int widestWord = 0;
  for (const QString& word : c.Text.split(' ', Qt::SkipEmptyParts))
    widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
  EXPECT_EQ(label.width(), c.Widened ? widestWord : designed);

  // The shown lines are the words in order, broken only at spaces, none wider than the label.
  const QStringList lines = label.text().split('\n');
  // Joining the shown lines with spaces must give back the words in order. This proves breaks fall
  // only where spaces were and no word was split.
  EXPECT_EQ(lines.join(' '), c.Text.split(' ', Qt::SkipEmptyParts).join(' '));
  for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), label.width()) << line.toStdString();
  EXPECT_EQ(lines.size() > 1, c.SeveralLines);
  // It grows downwards, one line height per line, from where it was placed.
  EXPECT_EQ(label.height(), metrics.lineSpacing() * lines.size());
  EXPECT_EQ(label.pos(), QPoint(64, c.Website ? 104 : 72));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AboutBoxWrapping,
    testing::Values(WrapCase{"ShortTextStaysOneLineAtDesignedWidth", "Free", false, false, false},
                    WrapCase{"TextWithSpacesWrapsDownwards", "Free software under the GNU GPL", false, false, true},
                    WrapCase{"AddressWithoutSpacesWidensOnOneLine", "https://talmo.example.org/", true, true, false},
                    WrapCase{"LongWordAmongShortOnesWidensAndWraps", "see https://talmo.example.org/ now", true, true,
                             true},
                    WrapCase{"EmptyTextKeepsOneEmptyLine", "", true, false, false}),
    [](const testing::TestParamInfo<WrapCase>& info) { return info.param.Name; });

// The ASSERTs confirm that the chosen texts really end above or below y 104 in this font. The
// Website label then sits at Programmer's bottom + 1 while Programmer reaches past 104, and
// returns to 104 once it no longer does.
TEST(AboutBox, WebsiteLineStaysBelowAProgrammerTextThatGrewIntoIt) {
  TAboutBox box;
  box.SetTexts("", "", "Free software", "https://talmo.example.org/");
  ASSERT_LE(box.Programmer->geometry().bottom(), 104);
  EXPECT_EQ(box.Website->pos(), QPoint(64, 104));

  box.SetTexts("", "", "Free software under the GNU General Public License", "https://talmo.example.org/");
  ASSERT_GT(box.Programmer->geometry().bottom(), 104);
  EXPECT_EQ(box.Website->pos(), QPoint(64, box.Programmer->geometry().bottom() + 1));

  box.SetTexts("", "", "Free", "https://talmo.example.org/");
  EXPECT_EQ(box.Website->pos(), QPoint(64, 104));
}

// A word ending in a colon is bound to the word after it. The label widens to keep the whole pair
// on one line, even where a break after the colon would fit the designed width.
TEST(AboutBox, ACaptionEndingInAColonStaysOnTheLineOfItsValue) {
  TAboutBox box;
  const QFontMetrics metrics(box.Programmer->font());
  box.SetTexts("", "", "License: GPL-3.0-or-later", "");
  EXPECT_EQ(box.Programmer->text(), "License: GPL-3.0-or-later");
  EXPECT_EQ(box.Programmer->width(), metrics.horizontalAdvance("License: GPL-3.0-or-later"));

  // Only the caption joins its value; the words after it wrap as before.
  box.SetTexts("", "", "License: GPL-3.0-or-later, see the file COPYING", "");
  const QStringList lines = box.Programmer->text().split('\n');
  ASSERT_GT(lines.size(), 1);
  EXPECT_EQ(lines[0], "License: GPL-3.0-or-later,");
  EXPECT_EQ(lines.join(' '), "License: GPL-3.0-or-later, see the file COPYING");
}

// The needed width is the caption's advance in bold, scaled by CaptionFontScale, plus
// CaptionFrameRoom font heights. The ASSERT stops the test if the font is small enough that the
// caption already fits 296.
TEST(AboutBox, ACaptionTooLongForTheFrameWidensTheBoxAroundTheSameContents) {
  TAboutBox box;
  const QString caption = "Soundcard based Control VOX System";
  QFont bold = box.font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * TAboutBox::CaptionFontScale);
  const QFontMetrics metrics(bold);
  const int needed = metrics.horizontalAdvance(caption) + TAboutBox::CaptionFrameRoom * metrics.height();
  ASSERT_GT(needed, 296) << "the case needs a caption that does not fit the designed width";

  box.setWindowTitle(caption);
  EXPECT_EQ(box.width(), needed);
  EXPECT_EQ(box.height(), 182);
  EXPECT_EQ(box.minimumSize(), box.maximumSize());
  // The designed right margin: QRect(8, 8, 281, 137).right() is 288, so 296 − 288 = 8 pixels must
  // remain at any width.
  EXPECT_EQ(box.width() - box.Panel1->geometry().right(), 296 - QRect(8, 8, 281, 137).right()) << "same margin";
  // A tolerance of 1 allows for the half pixel lost when an odd leftover width is halved.
  EXPECT_LE(std::abs(box.OKButton->x() - (box.width() - box.OKButton->width()) / 2), 1) << "OK stays centred";
  EXPECT_EQ(box.ProductName->pos(), QPoint(64, 8));

  // A short caption again restores every designed geometry, so widening is undone and not only
  // ever grows.
  box.setWindowTitle("About");
  EXPECT_EQ(box.size(), QSize(296, 182));
  EXPECT_EQ(box.Panel1->geometry(), QRect(8, 8, 281, 137));
  EXPECT_EQ(box.OKButton->geometry(), QRect(111, 152, 75, 25));
}

// Image1 is 48 by 48. A 32 pixel icon is shown at its own size, a 64 pixel icon is shown at 48,
// and an empty icon clears the picture.
TEST(AboutBox, PictureIsCentredAndNeverStretched) {
  TAboutBox box;
  EXPECT_EQ(box.Image1->alignment(), Qt::AlignCenter);
  EXPECT_FALSE(box.Image1->hasScaledContents());

  QPixmap small(32, 32);
  small.fill(Qt::red);
  box.SetPicture(QIcon(small));
  EXPECT_EQ(box.Image1->pixmap().size(), QSize(32, 32));

  QPixmap large(64, 64);
  large.fill(Qt::blue);
  box.SetPicture(QIcon(large));
  EXPECT_EQ(box.Image1->pixmap().size(), QSize(48, 48));

  box.SetPicture(QIcon());
  EXPECT_TRUE(box.Image1->pixmap().isNull());
}

}  // namespace
