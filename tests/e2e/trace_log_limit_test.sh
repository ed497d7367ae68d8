#!/usr/bin/env bash
# The trace log is bounded: "talmo --headless" with tracing on and a limit of
# 8000 bytes (TALMO_LOG_LIMIT_BYTES, for tests; 10 MB otherwise) moves a full
# TALMO.Log to TALMO.Log.1, one generation only, and starts the next file with
# the parameter block; every line keeps its format.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_pulse
e2e_write_ini GAIN=10 DELAY=25 TRACE=YES
e2e_write_ptt METHOD=NONE
log="$E2E_WORKDIR/TALMO.Log"
limit=8000
E2E_WRAP=(env "TALMO_LOG_LIMIT_BYTES=$limit")
e2e_start_headless
E2E_WRAP=()
e2e_wait_grep 15 "$E2E_TMP/logs/talmo.log" 'capture started' || e2e_fail "it did not start"

# A tick line every 10 ms: the limit is reached within seconds. The second
# move puts a new file in the place of the first one moved.
e2e_wait_until 20 test -f "$log.1" || e2e_fail "the log did not move aside: $(ls -l "$E2E_WORKDIR")"
first=$(stat -c %i "$log.1")
moved_again() { [ "$(stat -c %i "$log.1")" != "$first" ]; }
e2e_wait_until 20 moved_again || e2e_fail "the log did not move aside a second time"
kill -TERM "$TALMO_PID"
e2e_expect_exit 0 15

logs=("$E2E_WORKDIR"/TALMO.Log*)
[ "${#logs[@]}" -eq 2 ] || e2e_fail "not one generation: ${logs[*]}"
size=$(stat -c %s "$log.1")
[ "$size" -ge "$limit" ] && [ "$size" -lt $((limit + 200)) ] || e2e_fail "TALMO.Log.1 holds $size bytes, limit $limit"
for file in "$log.1" "$log"; do
  # Every line: date, time, text, CR LF.
  bad=$(grep -cvE $'^[0-9]+/[0-9]+/[0-9]{4} [0-9]+:[0-9]{2}:[0-9]{2}( [AP]M)? .*\r$' "$file" || true)
  [ "$bad" -eq 0 ] || e2e_fail "$(basename "$file"): $bad lines out of format"
  head -n 8 "$file" | sed -E $'s/^[^ ]+ [^ ]+ //; s/\r$//' >"$E2E_TMP/block"
  printf '%s\n' '--------------Parameters ----------------' "Configuration File $E2E_WORKDIR/TALMO.INI" \
    LOGGING=TRUE PORTNRO=COM1 COMBAUD=4800 GAIN=10 DELAY=25 '-----------------------------------------' |
    diff - "$E2E_TMP/block" >&2 || e2e_fail "$(basename "$file") does not start with the parameter block"
done
e2e_note "PASS"
