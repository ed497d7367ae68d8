/*
 * Keeps the window menu as a list of items and turns it into a QMenu on demand. Each build
 * replaces the previous menu, and each action passes its command value through RunHandler to the
 * callback given at construction. Items can be relabelled or appended between builds.
 */
#include "shell/SystemMenu.h"

#include "platform/Handler.h"

TSystemMenu::TSystemMenu(std::function<void(unsigned)> onCommand)
    : items_{{kRestoreWindow, "&Restore"},    {kMoveWindow, "&Move"},         {kResizeWindow, "&Size"},
             {kMinimizeWindow, "Mi&nimize"},  {kMaximizeWindow, "Ma&ximize"}, {0, ""},
             {kCloseWindow, "&Close\tAlt+F4"}},
      onCommand_(std::move(onCommand)) {}

// Only the first item with this command changes; an unknown command changes nothing.
void TSystemMenu::ModifyMenu(unsigned command, const std::string& text, bool checked) {
  for (TSystemMenuItem& item : items_) {
    if (item.Command == command) {
      item.Text = text;
      item.Checked = checked;
      return;
    }
  }
}

void TSystemMenu::AppendSeparator() { items_.push_back({0, ""}); }

void TSystemMenu::AppendItem(unsigned command, const std::string& text) { items_.push_back({command, text}); }

const TSystemMenuItem* TSystemMenu::Find(unsigned command) const {
  for (const TSystemMenuItem& item : items_)
    if (item.Command == command) return &item;
  return nullptr;
}

QMenu* TSystemMenu::Build(QWidget* parent) {
  if (menu_) menu_->deleteLater();  // the old one may still be emitting
  menu_ = new QMenu(parent);
  for (const TSystemMenuItem& item : items_) {
    if (item.Separator()) {
      menu_->addSeparator();
      continue;
    }
    // A tab separates the text from its shortcut text, as Qt's menus expect.
    QAction* action = menu_->addAction(QString::fromStdString(item.Text));
    // An item is checkable only while checked, so clearing Checked yields a plain action.
    action->setCheckable(item.Checked);
    action->setChecked(item.Checked);
    // Copied by value so the lambda never refers into items_, which may reallocate when items are
    // appended.
    const unsigned command = item.Command;
    QObject::connect(action, &QAction::triggered, menu_, [this, command] { RunHandler([&] { onCommand_(command); }); });
  }
  return menu_;
}

void TSystemMenu::Popup(const QPoint& screenPos, QWidget* parent) { Build(parent)->popup(screenPos); }
