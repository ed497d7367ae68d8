#!/usr/bin/env bash
# The AIOC cable's wiring (DTR=PTT, RTS=LOW) in the window program, on a
# pseudo-terminal watched by the modem-line interposer: the port opens with
# both lines low, a tone keys it as DTR=1 RTS=0 and never as both high, the
# lamp is green while the lines key, and one hang time after the tone, and
# again when the window is closed, both lines are low.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool import socat
e2e_start_stack

lines="$E2E_TMP/modemlines.log"
e2e_start_window_keying "$lines" METHOD=SERIAL DTR=PTT RTS=LOW
[ "$(head -n 1 "$lines" | cut -d' ' -f2-)" = "DTR=0 RTS=0" ] ||
  e2e_fail "the port did not open with both lines low: $(head -n 3 "$lines" | tr '\n' ' ')"
e2e_led_shows off || e2e_fail "the lamp is lit before anything played"

e2e_tone_bg 1000 3 -1
e2e_wait_until 5 e2e__keyed_now || e2e_fail "the tone did not key the transmitter"
seen=$(e2e_led_looks 1.5)
e2e_note "the lamp while the lines key: $seen"
[ "$seen" = green ] || e2e_fail "the lamp was not green throughout while the port keyed ($seen)"
e2e_wait_play 10
e2e_wait_until 5 e2e_released || e2e_fail "the lines were not dropped after the tone"
e2e_wait_until 5 e2e_led_shows off || e2e_fail "the lamp did not go dark after the release"
e2e_assert_running

e2e_close_alt_f4 "$TALMO_WIN"
e2e_expect_exit 0 15
e2e_released || e2e_fail "the lines were not both low at exit: $(tail -n 3 "$lines" | tr '\n' ' ')"

# Every request the program made, counted by pattern: keyed is DTR=1 RTS=0,
# idle DTR=0 RTS=0, and RTS, held low, is never raised at all.
patterns=$(cut -d' ' -f2- "$lines" | sort | uniq -c | awk '{ printf "%s %s x%d; ", $2, $3, $1 }')
e2e_note "line requests: $patterns"
grep -q 'DTR=1 RTS=0' "$lines" || e2e_fail "never keyed as DTR=1 RTS=0"
! grep -q 'RTS=1' "$lines" || e2e_fail "RTS was raised although the AIOC wiring holds it low: $patterns"
! grep -q -v -e 'DTR=1 RTS=0' -e 'DTR=0 RTS=0' "$lines" || e2e_fail "a line pattern other than keyed and idle: $patterns"
grep -qi $'^RTS=LOW\r$' "$E2E_WORKDIR/TALMO.INI" || e2e_fail "TALMO.INI lost RTS=LOW"
e2e_note "PASS"
