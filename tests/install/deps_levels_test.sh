#!/usr/bin/env bash
# The install levels as a fresh machine meets them. scripts/install-deps
# --list (what building and running need), --list-package (the package's
# tools), --list-test (what only the tests need) and --list-cross-arm64 (what
# only the arm64 build needs) print their packages; every one of them is a
# package Debian offers; the run and package levels hold nothing of the test
# tool chain, no level anything for arm64; `make run` installs only the run
# level and builds only the program, `make build` only the run level, `make
# package` the run and package levels, `make cross-arm64` the test and arm64
# levels; and the program configures and builds with the tests off while
# GoogleTest and Google Benchmark are out of CMake's reach, as on a machine
# that never installed the test level.
#   deps_levels_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
source "$here/checks.sh"  # check_fail, check_note, CHECK_FAILURES

tmp=$(mktemp -d "${TMPDIR:-/tmp}/talmo-deps.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

# ---- the lists
"$repo/scripts/install-deps" --list >"$tmp/run" || check_fail "install-deps --list failed"
"$repo/scripts/install-deps" --list-package >"$tmp/package" || check_fail "install-deps --list-package failed"
"$repo/scripts/install-deps" --list-test >"$tmp/test" || check_fail "install-deps --list-test failed"
"$repo/scripts/install-deps" --list-cross-arm64 >"$tmp/cross" || check_fail "install-deps --list-cross-arm64 failed"
for level in run package test cross; do
  [ -s "$tmp/$level" ] || check_fail "the $level level lists no package"
  bad=$(grep -Ev '^[a-z0-9][a-z0-9+.-]+(:arm64)?$' "$tmp/$level" || true)
  [ -z "$bad" ] || check_fail "the $level level has lines that are no package names: $bad"
  dup=$(sort "$tmp/$level" | uniq -d)
  [ -z "$dup" ] || check_fail "the $level level names twice: $dup"
done
check_note "run level: $(wc -l <"$tmp/run") packages, test level: $(wc -l <"$tmp/test") more"

both=$(comm -12 <(sort "$tmp/run") <(sort "$tmp/test"))
[ -z "$both" ] || check_fail "in both levels: $both"
both=$(comm -12 <(sort -u "$tmp/run" "$tmp/test") <(sort "$tmp/package"))
[ -z "$both" ] || check_fail "in the package level and another: $both"
leaked=$(grep -E 'gtest|gmock|benchmark|clang|xvfb|pulseaudio|espeak|imagemagick|valgrind' "$tmp/package" || true)
[ -z "$leaked" ] || check_fail "the package level holds test tools: $(tr '\n' ' ' <<<"$leaked")"
both=$(comm -12 <(sort -u "$tmp/run" "$tmp/test") <(sort "$tmp/cross"))
[ -z "$both" ] || check_fail "in the arm64 level and another: $both"
foreign=$(grep -E ':arm64$|crossbuild|qemu' "$tmp/run" "$tmp/test" || true)
[ -z "$foreign" ] || check_fail "the run or test level holds arm64 packages: $foreign"
# The arm64 level: the cross compiler, the emulator, and every library the
# program builds against for arm64 as well.
for p in crossbuild-essential-arm64 qemu-user-static qt6-base-dev:arm64 libgtest-dev:arm64; do
  grep -qxF "$p" "$tmp/cross" || check_fail "the arm64 level lacks $p"
done
for p in $(grep -E -- '-dev$' "$tmp/run"); do
  grep -qxF "$p:arm64" "$tmp/cross" || check_fail "the arm64 level lacks $p:arm64, which the program builds against"
done

# What only tests use: test frameworks, a second compiler, the display, window
# manager, tray, sound server and test audio of the whole-program tests, image
# tools, profilers and the package checks.
test_tools='gtest|gmock|benchmark|clang|xvfb|x11-utils|xdotool|openbox|wmctrl|trayer|pulseaudio|pipewire|wireplumber|espeak|sox|imagemagick|valgrind|socat|umockdev|alsa-utils|hamlib-utils|desktop-file-utils|appstream|librsvg2-bin|man-db|chromium|prometheus'
leaked=$(grep -E "$test_tools" "$tmp/run" || true)
[ -z "$leaked" ] || check_fail "the run level holds test tools: $(tr '\n' ' ' <<<"$leaked")"
for tool in libgtest-dev libgmock-dev libbenchmark-dev clang xvfb openbox trayer espeak-ng imagemagick valgrind sox \
  chromium python3-prometheus-client python3-websocket pipewire pipewire-pulse wireplumber dbus; do
  grep -qxF "$tool" "$tmp/test" || check_fail "the test level lacks $tool"
done

# Every name is a package Debian offers (from the machine's package lists).
if [ -z "$(apt-cache policy build-essential 2>/dev/null | sed -n 's/^ *Candidate: *//p' | grep -v none)" ]; then
  check_fail "apt knows no package lists: run apt-get update"
else
  for p in $(cat "$tmp/run" "$tmp/package" "$tmp/test"); do
    candidate=$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: *//p')
    [ -n "$candidate" ] && [ "$candidate" != "(none)" ] || check_fail "Debian offers no package $p"
  done
  check_note "every package of the run and test levels is offered by the configured Debian sources"
  # The arm64 packages are known once the architecture is added (install-deps
  # --cross-arm64 adds it); a machine that never built for arm64 has no lists.
  if dpkg --print-foreign-architectures | grep -qx arm64; then
    for p in $(cat "$tmp/cross"); do
      candidate=$(apt-cache policy "$p" 2>/dev/null | sed -n 's/^ *Candidate: *//p')
      [ -n "$candidate" ] && [ "$candidate" != "(none)" ] || check_fail "Debian offers no package $p"
    done
    check_note "every package of the arm64 level is offered by the configured Debian sources"
  else
    check_note "no arm64 package lists on this machine: the arm64 level's names are not looked up"
  fi
fi

# ---- make run: the run level and the program only
plan=$(make -n -C "$repo" run BUILD_DIR="$tmp/never-built" 2>&1) || check_fail "make -n run failed: $plan"
grep -q 'scripts/install-deps *$' <<<"$plan" || check_fail "make run does not install the run level: $plan"
! grep -q -- '--test' <<<"$plan" || check_fail "make run installs the test level: $plan"
! grep -q -- '-DTALMO_TESTS=ON' <<<"$plan" || check_fail "make run switches the tests on: $plan"
grep -q -- '--target talmo' <<<"$plan" || check_fail "make run builds more than the program: $plan"
check_note "make run: install-deps (run level), configure, build --target talmo"

# ---- make build and make package: the run level (and the package's tools), never the test level
plan=$(make -n -C "$repo" build BUILD_DIR="$tmp/never-built" 2>&1) || check_fail "make -n build failed: $plan"
grep -q 'scripts/install-deps *$' <<<"$plan" || check_fail "make build does not install the run level: $plan"
! grep -q -- '--test' <<<"$plan" || check_fail "make build installs the test level: $plan"
plan=$(make -n -C "$repo" package 2>&1) || check_fail "make -n package failed: $plan"
grep -q 'scripts/install-deps --package *$' <<<"$plan" || check_fail "make package does not install its level: $plan"
! grep -q -- '--test' <<<"$plan" || check_fail "make package installs the test level: $plan"
check_note "make build: the run level; make package: the run level and the package's tools"

# ---- make cross-arm64: the test and arm64 levels, then the arm64 build
plan=$(make -n -C "$repo" cross-arm64 2>&1) || check_fail "make -n cross-arm64 failed: $plan"
grep -q 'scripts/install-deps --test --cross-arm64 *$' <<<"$plan" ||
  check_fail "make cross-arm64 does not install the test and arm64 levels: $plan"
grep -q 'scripts/cross-arm64 ' <<<"$plan" || check_fail "make cross-arm64 does not run scripts/cross-arm64: $plan"
check_note "make cross-arm64: install-deps --test --cross-arm64, then scripts/cross-arm64"

# ---- the program without the test tool chain
# Beside the build directory, at the same depth, so that ccache (when there is
# one) finds the objects of that build: the sources are the same.
scratch=$(mktemp -d "$(dirname "$build")/build-deps-levels.XXXXXX")
trap 'rm -rf "$tmp" "$scratch"' EXIT
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if cmake -S "$repo" -B "$scratch" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALMO_TESTS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON "${launcher[@]}" \
    >"$tmp/configure.log" 2>&1; then
  check_note "configures with the tests off and no GoogleTest or Google Benchmark"
  grep -q '^TALMO_TESTS:BOOL=OFF$' "$scratch/CMakeCache.txt" || check_fail "TALMO_TESTS is not OFF"
  inputs=$(ninja -C "$scratch" -t inputs talmo)
  leaked=$(grep -Ei 'gtest|gmock|benchmark|/tests/' <<<"$inputs" || true)
  [ -z "$leaked" ] || check_fail "the program's build needs test files: $leaked"
  if cmake --build "$scratch" --target talmo -j 2 >"$tmp/build.log" 2>&1 && [ -x "$scratch/talmo" ]; then
    check_note "builds the program"
  else
    tail -n 30 "$tmp/build.log" >&2
    check_fail "the program does not build without the test tool chain"
  fi
else
  cat "$tmp/configure.log" >&2
  check_fail "does not configure with the tests off and without GoogleTest"
fi

[ "$CHECK_FAILURES" -eq 0 ] || { echo "$CHECK_FAILURES check(s) failed" >&2; exit 1; }
echo PASS
