// The pop-up menu from the keyboard: the Menu key and Shift+F10 open it over
// the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include "support/FormRig.h"

namespace {

TEST(MenuKeys, MenuKeyAndShiftF10OpenThePopupMenu) {
  TFormRig rig;
  ASSERT_EQ(rig.Create(), std::nullopt);
  TTalmoForm& form = *rig.Form;
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  for (const auto& [name, key, modifiers] :
       {std::tuple{"Menu", Qt::Key_Menu, Qt::NoModifier}, std::tuple{"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}}) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(form.TrayPopupMenu->isVisible());
    QTest::keyClick(&form, key, modifiers);
    EXPECT_TRUE(form.TrayPopupMenu->isVisible());
    // The settings are one arrow key away.
    EXPECT_EQ(form.TrayPopupMenu->activeAction(), form.TrayPopupMenu->actions().value(0));
    form.TrayPopupMenu->hide();
  }
  form.hide();
}

}  // namespace
