#!/usr/bin/env bash
# No signal that ends a program leaves the transmitter keyed. "talmo
# --test-ptt 5" is sent SIGHUP, SIGINT, SIGQUIT or SIGTERM while it keys, in
# turn, through serial lines (a pseudo-terminal with the modem-line
# interposer), a rig over CAT (Hamlib's rig server with its dummy rig) and a
# CM108 pin (a made-up device tree, umockdev): it releases the output at once,
# the last change is a drop, the rig reads PTT off, and it ends with status 1
# as the test did not complete. With its standard output and error a pipe no
# one reads, the test still keys and releases the rig and ends with status 0.
# The VOX without a window, keyed by a tone, ends on SIGQUIT with status 0 and
# its lines dropped.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require socat perl umockdev-run od

signals=(HUP INT QUIT TERM)
out="$E2E_TMP/logs/talmo.log"

# interrupted SIGNAL: sends SIGNAL to PID, expects status 1 and the line that says why.
interrupted() {
  kill "-$1" "$2"
  e2e_expect_exit 1 20
  grep -q "SIG$1: the test did not complete" "$out" || e2e_fail "SIG$1 was not told: $(cat "$out")"
}

# ---- serial lines: both keying, on a fresh pseudo-terminal each time (the
# program leaves its port exclusive while socat holds the other side).
lines="$E2E_TMP/modemlines.log"
for signal in "${signals[@]}"; do
  e2e_note "--- serial, SIG$signal"
  if [ -n "${E2E_SOCAT_PID:-}" ]; then
    e2e_unplug_pty_port
    e2e_plug_pty_port
    : >"$lines"
  else
    e2e_start_pty_port "$lines"
  fi
  e2e_write_ini "COMPORT=$E2E_PORT" TRACE=NOT
  e2e_write_ptt METHOD=SERIAL DTR=PTT RTS=PTT
  e2e_start_nodisplay --test-ptt 5
  e2e_wait_until 10 grep -q 'DTR=1 RTS=1' "$lines" || e2e_fail "--test-ptt did not key the lines: $(cat "$out")"
  sent=$(e2e_monotonic)
  interrupted "$signal" "$TALMO_PID"
  e2e_expect_dropped_for_good "$sent"
done
e2e_stop "$E2E_SOCAT_PID"
unset E2E_PRELOAD

# ---- CAT.
e2e_start_rigctld
e2e_write_ini TRACE=NOT
e2e_write_ptt METHOD=CAT CATMODEL=2 "CATPORT=127.0.0.1:$E2E_RIG_PORT"
for signal in "${signals[@]}"; do
  e2e_note "--- CAT, SIG$signal"
  e2e_start_nodisplay --test-ptt 5
  e2e_wait_until 10 e2e_rig_ptt_is 1 || e2e_fail "--test-ptt did not key the rig: $(cat "$out")"
  interrupted "$signal" "$TALMO_PID"
  [ "$(e2e_rig_ptt)" = 0 ] || e2e_fail "the rig's PTT is on after SIG$signal"
done

e2e_note "--- CAT, output to a closed pipe"
# shellcheck disable=SC2016
E2E_WRAP=(perl -e 'pipe(my $r, my $w) or die; close $r; open(STDOUT, ">&", $w); open(STDERR, ">&", $w); exec @ARGV')
e2e_start_nodisplay --test-ptt 2
E2E_WRAP=()
e2e_wait_until 10 e2e_rig_ptt_is 1 || e2e_fail "--test-ptt writing to a closed pipe did not key the rig"
e2e_expect_exit 0 20
[ "$(e2e_rig_ptt)" = 0 ] || e2e_fail "the rig's PTT is on after --test-ptt wrote to a closed pipe"
e2e_stop "$E2E_RIGCTLD_PID"

# ---- CM108: a dongle found by itself, GPIO 3.
devices="$E2E_TMP/cm108.umockdev"
usb="/devices/pci0000:00/0000:00:14.0/usb1/1-1"
cat >"$devices" <<EOF
P: $usb/1-1:1.3/0003:0D8C:000C.0001/hidraw/hidraw3
N: hidraw3=00
E: DEVNAME=/dev/hidraw3
E: SUBSYSTEM=hidraw

P: $usb/1-1:1.3/0003:0D8C:000C.0001
E: SUBSYSTEM=hid

P: $usb/1-1:1.3
E: DEVTYPE=usb_interface
E: SUBSYSTEM=usb

P: $usb
E: DEVTYPE=usb_device
E: SUBSYSTEM=usb
A: idVendor=0d8c
A: idProduct=000c

EOF
last_report_is() { [ "$(e2e_hid_reports "$1" | tail -n 1)" = "$2" ]; }
idle3="00 00 00 04 00"
keyed3="00 00 04 04 00"
e2e_write_ini TRACE=NOT
e2e_write_ptt METHOD=CM108 CM108DEVICE=AUTO CM108GPIO=3
for signal in "${signals[@]}"; do
  e2e_note "--- CM108, SIG$signal"
  e2e_start_nodisplay_mocked "$devices" --test-ptt 5
  # Held open here, the node can still be read once the made-up tree is gone.
  exec 9<"$E2E_MOCK_DIR/dev/hidraw3"
  e2e_wait_until 10 last_report_is "/proc/$$/fd/9" "$keyed3" ||
    e2e_fail "--test-ptt did not key GPIO 3: $(e2e_hid_reports "/proc/$$/fd/9" | tr '\n' ';')"
  interrupted "$signal" "$E2E_MOCKED_PID"
  written=$(e2e_hid_reports "/proc/$$/fd/9" | uniq | tr '\n' ';')
  exec 9<&-
  [ "$written" = "$idle3;$keyed3;$idle3;" ] || e2e_fail "after SIG$signal the reports were $written"
done

# ---- the VOX without a window, keyed by a tone, on SIGQUIT.
e2e_note "--- headless, SIGQUIT"
e2e_start_pulse
e2e_start_pty_port "$lines"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
e2e_start_headless
e2e_wait_headless_port 15
e2e_wait_capture 15
e2e_key_with_tone 30
sent=$(e2e_monotonic)
kill -QUIT "$TALMO_PID"
e2e_expect_exit 0 15
e2e_expect_dropped_for_good "$sent"
e2e_note "PASS"
