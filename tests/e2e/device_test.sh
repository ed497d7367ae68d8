#!/usr/bin/env bash
# The program records from the sound input its settings name: with
# [AUDIO] DEVICE=PULSE:radio.monitor it keys on a tone played into the sink
# "radio" and not on one played into "speakers" or into the default sink.
# "talmo --list-devices" offers every source of the server by name, with its
# description, on PulseAudio as on PipeWire. When the radio's sink goes, the
# program says so once and hears nothing from elsewhere (the sound server
# would move its stream to the default source); when the sink is back, it says
# so and keys again. The choice is written back at the end as it was written.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool socat
e2e_start_stack
e2e_add_sink radio Radio
e2e_add_sink speakers Speakers

# The list: one value a line, exactly as the settings take it.
list=$("$TALMO_BIN" --list-devices) || e2e_fail "--list-devices failed"
e2e_note "devices: $(tr '\n' '|' <<<"$list")"
[ "$(head -n 1 <<<"$list" | awk '{ print $1 }')" = DEFAULT ] || e2e_fail "DEFAULT is not listed first"
for value in PULSE:radio.monitor PULSE:speakers.monitor "PULSE:$E2E_SINK.monitor"; do
  awk -v v="$value" '$1 == v { found = 1 } END { exit !found }' <<<"$list" || e2e_fail "$value is not listed"
done
# On PulseAudio as on PipeWire: every source of the server by its name (never
# its number, which changes as devices come and go), with its description.
listed=$(awk '$1 ~ /^PULSE:/ { sub(/^PULSE:/, "", $1); print $1 }' <<<"$list" | sort)
named=$(pactl list short sources | awk '{ print $2 }' | sort)
[ "$listed" = "$named" ] || e2e_fail "the list's sources ($(tr "\n" " " <<<"$listed")) are not the server's ($(tr "\n" " " <<<"$named"))"
grep -qE '^PULSE:radio\.monitor +Monitor of Radio$' <<<"$list" || e2e_fail "the radio's monitor is not described"

e2e_start_pty_port "$E2E_TMP/modemlines.log"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
e2e_write_audio_device PULSE:radio.monitor
e2e_start_talmo
e2e_wait_window TALMO 20
e2e_wait_capture 15
output="$E2E_TMP/logs/talmo.log"
source=$(e2e_source_of_capture "$TALMO_PID") || e2e_fail "no capture stream of the program found"
[ "$source" = radio.monitor ] || e2e_fail "the program records from $source, not radio.monitor"

# Loud tones elsewhere never key.
e2e_tone 1000 1.5 -1 speakers
e2e_tone 1000 1.5 -1 "$E2E_SINK"
sleep 0.3
[ "$(e2e_raises)" -eq 0 ] || e2e_fail "a tone played into another sink keyed the transmitter"

# The radio keys.
e2e_tone_bg 1000 1.5 -1 radio
e2e_wait_until 5 e2e_keyed_after 0 || e2e_fail "a tone played into radio did not key the transmitter"
e2e_wait_play 10
e2e_wait_until 5 e2e_released || e2e_fail "the lines were not dropped after the tone"

# The radio's sink goes: told once, and the default sink is not heard instead.
e2e_remove_sink radio
e2e_wait_grep 5 "$output" '^TALMO: Sound device PULSE:radio\.monitor not available$' ||
  e2e_fail "the program did not say that its device is gone"
before=$(e2e_raises)
e2e_tone 1000 1.5 -1 "$E2E_SINK"
e2e_tone 1000 1.5 -1 speakers
sleep 0.3
[ "$(e2e_raises)" -eq "$before" ] || e2e_fail "with its device gone the program keyed on another sink"
sleep 2.5  # more attempts to find the device: still told once
[ "$(grep -c 'not available' "$output")" -eq 1 ] || e2e_fail "the missing device was told more than once"
e2e_assert_running "while its device was gone"

# Back: told, recorded from radio again, keys again.
e2e_add_sink radio Radio
e2e_wait_grep 6 "$output" '^TALMO: Sound device PULSE:radio\.monitor is back$' ||
  e2e_fail "the program did not say that its device is back"
e2e_wait_until 5 e2e_has_capture_stream "$TALMO_PID" || e2e_fail "no capture stream after the device came back"
source=$(e2e_source_of_capture "$TALMO_PID") || true
[ "$source" = radio.monitor ] || e2e_fail "after the return the program records from ${source:-nothing}"
before=$(e2e_raises)
e2e_tone_bg 1000 1.5 -1 radio
e2e_wait_until 5 e2e_keyed_after "$before" || e2e_fail "the returned device did not key the transmitter"
e2e_wait_play 10
e2e_wait_until 5 e2e_released || e2e_fail "the lines were not dropped after the tone"

e2e_close_alt_f4 "$TALMO_WIN"
e2e_expect_exit 0 15
ini=$(tr -d '\r' <"$E2E_WORKDIR/TALMO.INI")
awk '/^\[/ { section = $0 } section == "[AUDIO]" && $0 == "DEVICE=PULSE:radio.monitor" { found = 1 } END { exit !found }' \
  <<<"$ini" || e2e_fail "TALMO.INI lost the device: $ini"
e2e_note "PASS"
