#!/usr/bin/env bash
# The VOX as a service, with no display at all: "talmo --headless" keys the
# pseudo-terminal port on a tone and releases it one hang time later, says so
# in one status line each (never one per tick), refuses a second start on the
# same settings file with status 3, and ends on SIGTERM the normal way: lines
# dropped, settings written, status 0. Recording from the sound server, it
# loads no ALSA plug-in.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require socat
e2e_start_pulse

lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
log="$E2E_TMP/logs/talmo.log"
e2e_start_headless
e2e_wait_grep 15 "$log" 'capture started' || e2e_fail "capture did not start: $(cat "$log")"
grep -q 'keying output open' "$log" || e2e_fail "the port did not open: $(cat "$log")"
grep -q 'DTR=0 RTS=0' "$lines" || e2e_fail "the port did not drop both lines when it opened"
# Recording from the sound server, the program leaves PortAudio unstarted:
# its start-up would load every ALSA plug-in the configuration names.
plugins=$(grep -o 'libasound_module_[a-z_0-9]*\.so' "/proc/$TALMO_PID/maps" | sort -u | tr '\n' ' ' || true)
[ -z "$plugins" ] || e2e_fail "ALSA plug-ins loaded while recording from the sound server: $plugins"

keyed() { grep -q 'DTR=1 RTS=1' "$lines"; }
released() { tail -n 1 "$lines" | grep -q 'DTR=0 RTS=0'; }

e2e_tone_bg 1000 2 -1
e2e_wait_until 5 keyed || e2e_fail "the tone did not key the transmitter"
e2e_wait_grep 5 "$log" ' keyed$' || e2e_fail "no status line for the key: $(cat "$log")"
e2e_wait_play 10
e2e_wait_until 5 released || e2e_fail "the lines were not dropped after the tone"
e2e_wait_grep 5 "$log" ' released$' || e2e_fail "no status line for the release"
[ "$(grep -c ' keyed$' "$log")" -eq 1 ] || e2e_fail "more than one status line for one transmission: $(cat "$log")"

# A second start on the same settings file: refused, nothing touched.
before=$(md5sum <"$E2E_WORKDIR/TALMO.INI")
second=0
( cd "$E2E_WORKDIR" && unset DISPLAY && "$TALMO_BIN" --headless ) >"$E2E_TMP/logs/second.log" 2>&1 || second=$?
[ "$second" -eq 3 ] || e2e_fail "a second instance ended with status $second, expected 3: $(cat "$E2E_TMP/logs/second.log")"
grep -q "TALMO is already running with $E2E_WORKDIR/TALMO.INI" "$E2E_TMP/logs/second.log" ||
  e2e_fail "the second instance did not say why: $(cat "$E2E_TMP/logs/second.log")"
[ "$(md5sum <"$E2E_WORKDIR/TALMO.INI")" = "$before" ] || e2e_fail "the second instance touched the settings file"
e2e_assert_running

# Keyed when SIGTERM comes: the lines drop, the settings are written.
e2e_tone_bg 1000 3 -1
e2e_wait_until 5 e2e__keyed_now || e2e_fail "the second tone did not key"
kill -TERM "$TALMO_PID"
e2e_expect_exit 0 15
tail -n 1 "$lines" | grep -q 'DTR=0 RTS=0' || e2e_fail "the last line change was no drop: $(tail -n 3 "$lines")"
grep -q $'^GAIN=10\r$' "$E2E_WORKDIR/TALMO.INI" || e2e_fail "the settings were not written: $(cat "$E2E_WORKDIR/TALMO.INI")"
grep -q $'^TRACE=NOT\r$' "$E2E_WORKDIR/TALMO.INI" || e2e_fail "the settings were not written in full"
grep -q 'settings written' "$log" || e2e_fail "no status line for the save"
e2e_note "PASS"
