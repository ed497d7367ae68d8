#pragma once
// Bringing the program's window back to the screen.

class QWidget;

// Brings a minimised window back, and one the window manager hid without
// minimising it (show desktop); does nothing to a window on screen.
void RestoreWindow(QWidget& window);
