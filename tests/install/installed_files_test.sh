#!/usr/bin/env bash
# `cmake --install` into a temporary DESTDIR puts the program, its desktop
# entry, metainfo, icons and manual page where a desktop finds them, and each
# of them passes its validator (desktop-file-validate, appstreamcli validate,
# man --warnings, systemd-analyze verify and, for the system service,
# systemd-analyze security at an exposure of 3.0 at most).
#   installed_files_test.sh BUILD_DIR
set -euo pipefail
build=${1:?build directory}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
for tool in desktop-file-validate appstreamcli file man col systemd-analyze; do
  command -v "$tool" >/dev/null || { echo "missing tool $tool: run scripts/install-deps" >&2; exit 1; }
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/talmo-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }
check_installed_tree "$tmp/root" /usr
# The unit check is worth something only if a broken unit fails it.
before=$CHECK_FAILURES
check_service_unit "$tmp/root/usr/lib/systemd/user/talmo.service" --user /nonexistent/talmo 2>/dev/null
[ "$CHECK_FAILURES" -gt "$before" ] || { echo "FAIL: a unit whose program is missing passed the check" >&2; exit 1; }
# Nor if a system unit without its confinement passes it.
grep -vE '^(Protect|Private|Restrict|SystemCall|Device|Capability|MemoryDeny|LockPersonality|NoNewPrivileges|UMask|RemoveIPC)' \
  "$tmp/root/usr/share/doc/talmo/examples/talmo-system.service" >"$tmp/weak.service"
check_service_unit "$tmp/weak.service" --system "$tmp/root/usr/bin/talmo" 2>/dev/null
[ "$CHECK_FAILURES" -gt "$before" ] || { echo "FAIL: a system unit without confinement passed the check" >&2; exit 1; }
CHECK_FAILURES=$before
for doc in README.md copyright; do
  [ -f "$tmp/root/usr/share/doc/talmo/$doc" ] || check_fail "$doc is not installed as documentation"
done
# Every picture the installed README shows is installed beside it.
for picture in $(grep -o '](dist/screenshots/[^)]*)' "$tmp/root/usr/share/doc/talmo/README.md" | sed 's/^](//; s/)$//'); do
  [ -f "$tmp/root/usr/share/doc/talmo/$picture" ] || check_fail "the README shows $picture, which is not installed"
done
[ "$CHECK_FAILURES" -eq 0 ] || { echo "$CHECK_FAILURES check(s) failed" >&2; exit 1; }
echo PASS
