#!/usr/bin/env bash
# Watch only (METHOD=NONE): the window opens without a word about a serial
# port, a tone makes the VOX decide to key, and nothing is keyed: the port the
# settings name is never touched, and the lamp shows the yellow look of "would
# key, but nothing does", never the green of a keyed transmitter. The VOX
# releases one hang time after the tone as usual.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool import socat
e2e_start_stack

lines="$E2E_TMP/modemlines.log"
e2e_start_window_keying "$lines" METHOD=NONE DTR=PTT RTS=PTT
look=$(e2e_led_look)
[ "$look" = off ] || e2e_fail "the lamp shows $look before anything played"

e2e_tone_bg 1000 3 -1
seen=$(e2e_led_looks 10 e2e_not_running "$E2E_PLAY_PID")
e2e_note "the lamp while the tone played: $seen"
case " $seen " in *" green "*) e2e_fail "the lamp showed green while nothing was keyed ($seen)" ;; esac
case " $seen " in *" yellow "*) ;; *) e2e_fail "the lamp did not show the would-key look ($seen)" ;; esac
e2e_wait_play 10
e2e_wait_until 5 e2e_led_shows off || e2e_fail "the lamp did not go dark after the tone"
e2e_assert_running

[ ! -s "$lines" ] || e2e_fail "watch only touched the serial port's lines: $(head -n 3 "$lines" | tr '\n' ' ')"

e2e_close_alt_f4 "$TALMO_WIN"
e2e_expect_exit 0 15
grep -q $'^METHOD=NONE\r$' "$E2E_WORKDIR/TALMO.INI" || e2e_fail "TALMO.INI lost METHOD=NONE"
e2e_note "PASS"
