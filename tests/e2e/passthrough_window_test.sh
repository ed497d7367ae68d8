#!/usr/bin/env bash
# The window with the audio passed to a sink that is not there yet: the
# program says so once, the lamp is lit yellow (nothing keys, and a tone
# does not key); when the sink comes, it says so, the lamp goes out and a
# tone keys (green). At the end the settings are written back as read.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require socat sox
e2e_start_stack
e2e_add_sink mic Microphone

lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
printf '[AUDIO]\r\nDEVICE=PULSE:mic.monitor\r\nOUTPUT=PULSE:radio\r\nLEAD=250\r\nOUTLEVEL=-6\r\n' >>"$E2E_WORKDIR/TALMO.INI"
e2e_start_talmo
e2e_wait_window TALMO 20
e2e_wait_capture 15
log="$E2E_TMP/logs/talmo.log"
e2e_wait_grep 10 "$log" 'Sound output PULSE:radio not available' || e2e_fail "the missing output was not told: $(cat "$log")"
e2e_wait_until 10 e2e_led_shows yellow || e2e_fail "the lamp shows $(e2e_led_look), not yellow, while the output is missing"
e2e_tone 1000 1 -3 mic
sleep 0.5
[ "$(e2e_raises)" -eq 0 ] || e2e_fail "the program keyed while its sound output was missing"

e2e_add_sink radio Radio
e2e_wait_grep 10 "$log" 'Sound output PULSE:radio is back' || e2e_fail "the output's coming was not told: $(cat "$log")"
e2e_wait_until 5 e2e_led_shows off || e2e_fail "the lamp shows $(e2e_led_look) once the output is there"
e2e_tone_bg 1000 1.5 -3 mic
e2e_wait_until 5 e2e_keyed_after 0 || e2e_fail "a tone did not key once the output was there"
e2e_wait_until 3 e2e_led_shows green || e2e_fail "the lamp shows $(e2e_led_look) while keyed"
e2e_wait_play
e2e_wait_until 5 e2e_released || e2e_fail "not released after the tone"
[ "$(grep -c 'not available' "$log")" -eq 1 ] || e2e_fail "the missing output was told more than once: $(cat "$log")"

e2e_close_alt_f4
e2e_expect_exit 0 15
for line in DEVICE=PULSE:mic.monitor OUTPUT=PULSE:radio LEAD=250 OUTLEVEL=-6; do
  grep -q "^$line"$'\r'"\$" "$E2E_WORKDIR/TALMO.INI" || e2e_fail "$line was not written back: $(tr '\r\n' ' |' <"$E2E_WORKDIR/TALMO.INI")"
done
e2e_note "PASS"
