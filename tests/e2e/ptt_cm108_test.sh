#!/usr/bin/env bash
# Keying a CM108 sound interface's GPIO pin (METHOD=CM108) in a made-up device
# tree (umockdev): a CM108 dongle whose hidraw node is a plain file that keeps
# every report, next to a keyboard's hidraw node. The headless VOX with
# CM108DEVICE=AUTO finds the dongle, not the keyboard, writes the idle report
# for GPIO 3 when it opens (00 00 00 04 00), the keyed one on a tone
# (00 00 04 04 00) and the idle one after the hang time and at exit.
# "--test-ptt 1" with the node named and GPIO 1 keys and releases that pin,
# "--release-ptt" writes only the idle report, and with no CM108 there both
# end with status 1 and say so.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require umockdev-run od
e2e_start_pulse

# A USB device with an HID interface and its hidraw node, the way the kernel
# lays out a CM108 dongle or a keyboard. The node starts as one byte, which
# the first report overwrites.
usb_hid() {  # USB-PATH VENDOR PRODUCT HIDRAW
  local usb="/devices/pci0000:00/0000:00:14.0/usb1/$1" vp
  vp=$(printf '%s:%s' "$2" "$3" | tr '[:lower:]' '[:upper:]')
  cat <<EOF
P: $usb/$1:1.3/0003:$vp.0001/hidraw/$4
N: $4=00
E: DEVNAME=/dev/$4
E: SUBSYSTEM=hidraw

P: $usb/$1:1.3/0003:$vp.0001
E: SUBSYSTEM=hid

P: $usb/$1:1.3
E: DEVTYPE=usb_interface
E: SUBSYSTEM=usb

P: $usb
E: DEVTYPE=usb_device
E: SUBSYSTEM=usb
A: idVendor=$2
A: idProduct=$3

EOF
}
devices="$E2E_TMP/cm108.umockdev"
{ usb_hid 1-4 413c 2010 hidraw0; usb_hid 1-1 0d8c 000c hidraw3; } >"$devices"
keyboard_only="$E2E_TMP/keyboard.umockdev"
usb_hid 1-4 413c 2010 hidraw0 >"$keyboard_only"

idle3="00 00 00 04 00"
keyed3="00 00 04 04 00"
# The reports in FILE, a report repeated at once counted once (opening and
# closing both make sure of idle).
reports() { e2e_hid_reports "$1" | uniq | tr '\n' ';'; }
last_report_is() { [ "$(e2e_hid_reports "$1" | tail -n 1)" = "$2" ]; }
has_report() { grep -qx "$2" <<<"$(e2e_hid_reports "$1")"; }

# The VOX, finding the dongle by itself.
e2e_write_ini GAIN=10 DELAY=25 TRACE=NOT
e2e_write_ptt METHOD=CM108 CM108DEVICE=AUTO CM108GPIO=3
out="$E2E_TMP/logs/talmo.log"
e2e_start_headless_mocked "$devices"
e2e_wait_grep 15 "$out" 'capture started' || e2e_fail "capture did not start"
grep -q 'keying output open: /dev/hidraw3: GPIO 3 keys' "$out" || e2e_fail "the dongle's node was not opened"
node="$E2E_MOCK_DIR/dev/hidraw3"
# Held open here, the node can still be read once the made-up tree is gone.
exec 9<"$node"
[ "$(reports "$node")" = "$idle3;" ] || e2e_fail "opening wrote $(reports "$node"), expected the idle report"
e2e_wait_capture 15 "$E2E_MOCKED_PID"

e2e_tone_bg 1000 2 -1
e2e_wait_until 5 has_report "$node" "$keyed3" || e2e_fail "the tone did not key GPIO 3: $(reports "$node")"
e2e_wait_grep 5 "$out" ' keyed$' || e2e_fail "no status line for the key"
e2e_wait_play 10
e2e_wait_until 5 last_report_is "$node" "$idle3" || e2e_fail "GPIO 3 was not released after the tone: $(reports "$node")"
e2e_assert_running
[ "$(e2e_hid_reports "$E2E_MOCK_DIR/dev/hidraw0")" = 00 ] || e2e_fail "the keyboard's node was written to"

kill -TERM "$TALMO_PID"
e2e_expect_exit 0 15
written=$(reports "/proc/$$/fd/9")
exec 9<&-
e2e_note "reports to hidraw3: $written"
[ "$written" = "$idle3;$keyed3;$idle3;" ] || e2e_fail "the reports were $written, expected idle, keyed, idle"

# --test-ptt 1 on the node named in the settings, GPIO 1.
e2e_write_ini TRACE=NOT
e2e_write_ptt METHOD=CM108 CM108DEVICE=/dev/hidraw3 CM108GPIO=1
copy="$E2E_TMP/hidraw3-test"
e2e_run_talmo_mocked "$devices" hidraw3 "$copy" 20 --test-ptt 1
[ "$TALMO_STATUS" -eq 0 ] || e2e_fail "--test-ptt ended with $TALMO_STATUS: $E2E_RUN_OUTPUT"
grep -q 'keyed for 1 s: /dev/hidraw3: GPIO 1 keys' <<<"$E2E_RUN_OUTPUT" || e2e_fail "--test-ptt did not say it keyed: $E2E_RUN_OUTPUT"
[ "$(reports "$copy")" = "00 00 00 01 00;00 00 01 01 00;00 00 00 01 00;" ] ||
  e2e_fail "--test-ptt wrote $(reports "$copy"), expected idle, keyed, idle for GPIO 1"

# --release-ptt: the idle report only.
e2e_write_ini TRACE=NOT
e2e_write_ptt METHOD=CM108 CM108DEVICE=AUTO CM108GPIO=3
e2e_run_talmo_mocked "$devices" hidraw3 "$copy" 20 --release-ptt
[ "$TALMO_STATUS" -eq 0 ] || e2e_fail "--release-ptt ended with $TALMO_STATUS: $E2E_RUN_OUTPUT"
[ "$(reports "$copy")" = "$idle3;" ] || e2e_fail "--release-ptt wrote $(reports "$copy"), expected the idle report only"

# No CM108 at all: status 1 and the reason; the keyboard is left alone.
for command in --release-ptt "--test-ptt 1"; do
  # shellcheck disable=SC2086
  e2e_run_talmo_mocked "$keyboard_only" hidraw0 "$copy" 20 $command
  [ "$TALMO_STATUS" -eq 1 ] || e2e_fail "$command without a CM108 ended with $TALMO_STATUS: $E2E_RUN_OUTPUT"
  grep -q 'keying output not available: No CM108 sound interface found' <<<"$E2E_RUN_OUTPUT" ||
    e2e_fail "$command without a CM108 did not say why: $E2E_RUN_OUTPUT"
  [ "$(e2e_hid_reports "$copy")" = 00 ] || e2e_fail "$command wrote to the keyboard's node"
done
e2e_note "PASS"
