#!/usr/bin/env bash
# The sound output to the radio goes away and comes back while the program
# runs: "talmo --headless" passes what the sink "mic" hears to the sink
# "radio". When "radio" is removed, the program says so once and does not
# key on a loud tone (a keyed radio without audio sends dead carrier), and
# the sound server's default sink hears nothing of the mic; when "radio" is
# back, it says so once, by itself, keys again and the radio hears the tone.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require socat sox
e2e_start_pulse
e2e_add_sink mic Microphone
e2e_add_sink radio Radio

lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=10 TRACE=NOT
printf '[AUDIO]\r\nDEVICE=PULSE:mic.monitor\r\nOUTPUT=PULSE:radio\r\nLEAD=200\r\n' >>"$E2E_WORKDIR/TALMO.INI"
e2e_start_headless
e2e_wait_headless_port 15
log="$E2E_TMP/logs/talmo.log"
e2e_wait_grep 10 "$log" 'sound output started' || e2e_fail "the sound output did not start: $(cat "$log")"

# Working: a tone keys.
e2e_tone 1000 0.6 -3 mic
e2e_wait_until 5 e2e_keyed_after 0 || e2e_fail "the tone did not key with the radio's sink there"
e2e_wait_until 5 e2e_released || e2e_fail "not released after the first tone"

# Gone: told once, and nothing keys; what the program plays goes nowhere.
e2e_remove_sink radio
e2e_wait_grep 10 "$log" 'Sound output PULSE:radio not available' || e2e_fail "the lost sink was not told: $(cat "$log")"
raises=$(e2e_raises)
e2e_start_sink_recording "$E2E_WORKDIR/default.wav"
e2e_tone 1000 1.5 -3 mic
sleep 3  # the output is looked for every two seconds: a few looks
e2e_stop_sink_recording "$E2E_WORKDIR/default.wav"
[ "$(e2e_raises)" -eq "$raises" ] || e2e_fail "the program keyed while its sound output was gone"
peak=$(e2e_peak "$E2E_WORKDIR/default.wav")
awk -v p="${peak:-1}" 'BEGIN { exit !(p < 0.01) }' ||
  e2e_fail "the mic's audio went to the default sink (peak $peak) while the radio's sink was gone"
[ "$(grep -c 'not available' "$log")" -eq 1 ] || e2e_fail "the loss was told more than once: $(cat "$log")"

# Back: told once, by itself, and the tone keys and reaches the radio.
e2e_add_sink radio Radio
e2e_wait_grep 10 "$log" 'Sound output PULSE:radio is back' || e2e_fail "the sink's return was not told: $(cat "$log")"
e2e_start_sink_recording "$E2E_WORKDIR/radio.wav" radio
e2e_tone 1000 0.6 -3 mic
e2e_wait_until 5 e2e_keyed_after "$raises" || e2e_fail "the tone did not key once the sink was back"
e2e_wait_until 5 e2e_released || e2e_fail "not released after the last tone"
e2e_stop_sink_recording "$E2E_WORKDIR/radio.wav" radio
peak=$(e2e_peak "$E2E_WORKDIR/radio.wav")
awk -v p="${peak:-0}" 'BEGIN { exit !(p > 0.3) }' || e2e_fail "the radio did not hear the tone after its return (peak $peak)"
[ "$(grep -c 'is back' "$log")" -eq 1 ] || e2e_fail "the return was told more than once: $(cat "$log")"

kill -TERM "$TALMO_PID"
e2e_expect_exit 0 15
e2e_note "PASS"
