#pragma once
// A way out that bypasses TProcess::End: something calls exit() behind the
// program's back. Qt does that when the connection to the display server breaks
// (a logout that stops X first): the program would end with its lines still
// raised and its settings unwritten. While a guard lives, such an exit (or a
// quick_exit) runs the process's teardown first, once.
//
// TProcess::End ends through _Exit, which runs no exit hooks, so the normal way
// out never reaches the hook; an exit() from inside the teardown finds the
// teardown already started and leaves it alone.

class TExitGuard {
 public:
  // Arms the hook, on the thread that owns the program's objects (the teardown
  // only ever runs there). Only one guard may exist at a time (std::logic_error).
  TExitGuard();
  // Disarms it: the objects the teardown uses go away after this (returning from
  // main destroys them before exit() runs the hooks).
  ~TExitGuard();
  TExitGuard(const TExitGuard&) = delete;
  TExitGuard& operator=(const TExitGuard&) = delete;

  // True while the hook runs the teardown: the display may be gone, so the
  // teardown should report errors on standard error instead of in a box.
  static bool Running();
};
