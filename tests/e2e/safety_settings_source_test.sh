#!/usr/bin/env bash
# A settings file that cannot be read is said at start, with the file's name
# and the reason, and is never written over. Headless, on a table: an
# unreadable file, a folder and a named pipe in its place end the start with
# status 1 and one line on standard error; a full path after -F, a relative
# one through a folder (both found whatever their letter case) and a file not
# made yet are used, and the file written at the end is the file read; a
# read-only file is not written (root included): "Unable to write". The
# window, with a named pipe in the file's place, says it in a box, runs on its
# defaults and ends without writing anything.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool
e2e_start_stack
W=$E2E_WORKDIR
out="$E2E_TMP/logs/talmo.log"
# shellcheck disable=SC2034 # written by the set-up commands, through eval
settings='[SETTINGS]\r\nGAIN=33\r\nDELAY=25\r\nTRACE=NOT\r\n[PTT]\r\nMETHOD=NONE\r\n'
mkdir -p "$E2E_TMP/elsewhere/Radio" "$W/Radio"

# Root reads every file: the unreadable one is tried by nobody.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 711 "$E2E_TMP"
  chown nobody "$W"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# name | set-up | arguments | status (kept: runs, the save fails) | the file used (status 1: and the reason) | its threshold
cases=(
  "unreadable|printf \"\$settings\" >$W/TALMO.INI; chmod 000 $W/TALMO.INI||1|$W/TALMO.INI: Permission denied"
  "a folder in its place|mkdir $W/TALMO.INI||1|$W/TALMO.INI: it is a folder"
  "a named pipe in its place|mkfifo $W/TALMO.INI||1|$W/TALMO.INI: it is a named pipe (FIFO)"
  "its folder missing|:|-F radio/hf/talmo.ini|1|$W/RADIO/HF/TALMO.INI: its folder does not exist"
  "-F a full path|printf \"\$settings\" >$E2E_TMP/elsewhere/Radio/Hf.ini|-F $E2E_TMP/elsewhere/radio/hf.ini|0|$E2E_TMP/elsewhere/Radio/Hf.ini|33"
  "-F through a folder|mkdir $W/Radio; printf \"\$settings\" >$W/Radio/Hf.ini|-F radio/HF.INI|0|$W/Radio/Hf.ini|33"
  "not made yet|:|-F new.ini|0|$W/NEW.INI|10"
  "read-only (0444)|printf \"\$settings\" >$W/TALMO.INI; chmod 444 $W/TALMO.INI||kept|$W/TALMO.INI|33"
)

# What is in the folders, with the regular files' contents (a pipe is not read).
snapshot() {
  ls -lR --time-style=+%s.%N "$W" "$E2E_TMP/elsewhere"
  find "$W" "$E2E_TMP/elsewhere" -type f -exec md5sum {} +
}

for row in "${cases[@]}"; do
  IFS='|' read -r name setup args status expected gain <<<"$row"
  e2e_note "--- $name"
  rm -rf "${W:?}"/* "$E2E_TMP/elsewhere/Radio"/*
  eval "$setup"
  before=$(snapshot)
  read -r -a argv <<<"$args"
  wrap=()
  [ "$name" = unreadable ] && wrap=("${as_user[@]}")
  E2E_WRAP=("${wrap[@]+"${wrap[@]}"}")
  e2e_start_headless "${argv[@]+"${argv[@]}"}"
  E2E_WRAP=()
  if [ "$status" = 1 ]; then
    e2e_expect_exit 1 15
    grep -qF "Cannot read the settings file $expected" "$out" || e2e_fail "$name: not said: $(cat "$out")"
    [ "$(grep -c 'Cannot read the settings file' "$out")" -eq 1 ] || e2e_fail "$name: said more than once: $(cat "$out")"
    grep -q 'settings written' "$out" && e2e_fail "$name: the settings were written: $(cat "$out")"
    after=$(snapshot)
    [ "$after" = "$before" ] || e2e_fail "$name: the folder changed: $before / $after"
  else
    e2e_wait_grep 15 "$out" 'capture started' || e2e_fail "$name: it did not start: $(cat "$out")"
    grep -qF "settings read from $expected: threshold $gain," "$out" || e2e_fail "$name: not read from $expected: $(cat "$out")"
    kill -TERM "$TALMO_PID"
    e2e_expect_exit 0 15
    if [ "$status" = kept ]; then
      grep -qx "talmo: [-0-9: .]*Unable to write to $expected" "$out" || e2e_fail "$name: no \"Unable to write\": $(cat "$out")"
      [ "$(snapshot)" = "$before" ] || e2e_fail "$name: the file was replaced"
      continue
    fi
    grep -qF "settings written to $expected" "$out" || e2e_fail "$name: not written to $expected: $(cat "$out")"
    grep -q "^GAIN=$gain"$'\r$' "$expected" && grep -q $'^COMPORT=COM1\r$' "$expected" ||
      e2e_fail "$name: the file written is not the file read: $(cat "$expected")"
    made=$(find "$W" "$E2E_TMP/elsewhere" -type f ! -path "$expected" ! -name TALMO.Log)
    [ -z "$made" ] || e2e_fail "$name: other files written: $made"
  fi
done

e2e_note "--- the window, a named pipe in the file's place"
rm -rf "${W:?}"/*
mkfifo "$W/TALMO.INI"
TALMO_WIN=
e2e_start_talmo
e2e_wait_grep 20 "$out" "^TALMO: Cannot read the settings file $W/TALMO.INI: it is a named pipe \(FIFO\)\$" ||
  e2e_fail "the window did not say it: $(cat "$out")"
grep -q '^TALMO runs on its default settings and will not write over that file\.$' "$out" ||
  e2e_fail "the box does not say what the program does: $(cat "$out")"
e2e_wait_box 10
e2e_answer_box
# The defaults name port COM1, which is not here: that box too, then the window.
e2e_wait_grep 10 "$out" '^TALMO: Defined COM Port not available' || e2e_fail "no box for the default port"
e2e_wait_box 10
e2e_answer_box
e2e_wait_window TALMO 20
e2e_close_alt_f4
e2e_expect_exit 0 15
[ -p "$W/TALMO.INI" ] || e2e_fail "the named pipe was replaced"
grep -q 'Unable to write' "$out" && e2e_fail "the window tried to write the settings: $(cat "$out")"
[ "$(grep -c 'Cannot read the settings file' "$out")" -eq 1 ] || e2e_fail "said more than once: $(cat "$out")"
e2e_note "PASS"
