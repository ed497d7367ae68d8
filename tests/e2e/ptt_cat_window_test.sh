#!/usr/bin/env bash
# The window program keying a rig over CAT (Hamlib's rig server with its dummy
# rig, on loopback): the lamp is green once the rig has taken PTT. With the
# server frozen (SIGSTOP) a tone makes the VOX want to key, the lamp shows
# yellow, not green, as nothing is keyed, the sound tick keeps its rate, and
# one box says "CAT not responding"; Return closes it and no second one follows.
# Once the server runs again (SIGCONT) a tone keys the rig again, and Alt+F4
# ends the program with status 0 and PTT off.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool import
e2e_start_stack
e2e_start_rigctld

e2e_write_ini GAIN=10 DELAY=25 TRACE=YES
e2e_write_ptt METHOD=CAT CATMODEL=2 "CATPORT=127.0.0.1:$E2E_RIG_PORT"
trace="$E2E_WORKDIR/TALMO.Log"
e2e_start_talmo
e2e_wait_window TALMO 20
e2e_wait_capture 15
sleep 1
! e2e__box_shown || e2e_fail "a message box came up although the rig answers"
[ "$(e2e_rig_ptt)" = 0 ] || e2e_fail "the rig's PTT is not off after the output opened"

e2e_tone_bg 1000 3 -1
e2e_wait_until 5 e2e_rig_ptt_is 1 || e2e_fail "the tone did not put the rig's PTT on"
seen=$(e2e_led_looks 1)
e2e_note "the lamp while the rig is keyed: $seen"
[ "$seen" = green ] || e2e_fail "the lamp was not green while the rig was keyed ($seen)"
e2e_wait_play 10
e2e_wait_until 5 e2e_rig_ptt_is 0 || e2e_fail "the rig's PTT stayed on after the tone"

ticks() { grep -c -- $' -------\r$' "$trace" || true; }
before=$(ticks); sleep 2; normal=$(( ($(ticks) - before) / 2 ))
e2e_note "sound ticks with the rig answering: $normal per second"

# Frozen: nothing takes PTT, and the lamp says so before the failure is told.
kill -STOP "$E2E_RIGCTLD_PID"
e2e_note "rigctld stopped"
e2e_tone_bg 1000 6 -1
before=$(ticks)
seen=$(e2e_led_looks 10 e2e__box_shown)
e2e_note "the lamp from the tone to the box: $seen"
case " $seen " in *" green "*) e2e_fail "the lamp showed green while the rig did not take PTT ($seen)" ;; esac
case " $seen " in *" yellow "*) ;; *) e2e_fail "the lamp did not show yellow while the frozen rig was asked to key ($seen)" ;; esac
e2e__box_shown || e2e_fail "no box told that the rig does not answer"
frozen_ticks=$(( $(ticks) - before ))
e2e_note "the box came up; $frozen_ticks sound ticks since the tone started"
e2e_assert_running "while the rig did not answer"
box=$E2E_BOX
grep -qx 'TALMO: CAT not responding' "$E2E_TMP/logs/talmo.log" ||
  e2e_fail "the box does not say that CAT does not respond: $(tail -n 5 "$E2E_TMP/logs/talmo.log")"
e2e_key "$box" Return
e2e_wait_until 10 e2e__window_gone "$box" || e2e_fail "the box did not close on Return"
before=$(ticks); sleep 2; frozen=$(( ($(ticks) - before) / 2 ))
e2e_note "sound ticks with the rig frozen: $frozen per second"
[ "$frozen" -ge $(( normal / 2 )) ] || e2e_fail "the sound tick slowed to $frozen a second while the rig did not answer"
e2e_wait_play 15
! e2e__box_shown || e2e_fail "a second box came up for the same outage"
[ "$(grep -c 'CAT not responding' "$E2E_TMP/logs/talmo.log")" -eq 1 ] ||
  e2e_fail "\"CAT not responding\" was told more than once: $(grep CAT "$E2E_TMP/logs/talmo.log" | tr '\n' ' ')"

kill -CONT "$E2E_RIGCTLD_PID"
e2e_note "rigctld continued"
e2e_wait_until 20 e2e_rig_ptt_is 0 || e2e_fail "the rig's PTT stayed on after the outage"
e2e_wait_grep 20 "$trace" 'Keying output back: CAT' || e2e_fail "the CAT output did not come back"
e2e_tone_bg 1000 2 -1
e2e_wait_until 5 e2e_rig_ptt_is 1 || e2e_fail "a tone after the outage did not put the rig's PTT on"
e2e_wait_until 5 e2e_led_shows green || e2e_fail "the lamp did not turn green once the rig took PTT again"
e2e_wait_play 10
e2e_wait_until 5 e2e_rig_ptt_is 0 || e2e_fail "the rig's PTT stayed on after the last tone"
! e2e__box_shown || e2e_fail "a box came up after the rig came back"

e2e_close_alt_f4 "$TALMO_WIN"
e2e_expect_exit 0 15
[ "$(e2e_rig_ptt)" = 0 ] || e2e_fail "the rig's PTT is on after the program ended"
e2e_note "PASS"
