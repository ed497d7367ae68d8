#!/usr/bin/env bash
# The one-instance lock never stops a start. With the place for the lock taken
# as another local user could take it (~/.cache/talmo a file, a folder open to
# all, a symbolic link) or a runtime folder where nothing can be made, "talmo
# --headless" starts, keys a rig over CAT on a tone and ends normally on
# SIGTERM, and one line says which folder it could not use and why.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_pulse
e2e_start_rigctld
e2e_write_ini GAIN=10 DELAY=25 TRACE=NOT
e2e_write_ptt METHOD=CAT CATMODEL=2 "CATPORT=127.0.0.1:$E2E_RIG_PORT"
out="$E2E_TMP/logs/talmo.log"
home="$E2E_TMP/user"
runtime="$E2E_TMP/user-runtime"
cache="$home/.cache/talmo"

# Root may write into any folder: the program runs as nobody then, who must
# reach the sound server's socket and own the folders it is given.
as_user=()
owner=$(id -u)
if [ "$owner" -eq 0 ]; then
  owner=nobody
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  chmod 711 "$E2E_TMP" "$E2E_TMP/runtime"
  chown -R nobody "$E2E_WORKDIR"
fi

without="running without the one-instance lock (a second start on the same settings file is not refused)"
# name | set-up (in $home, with $runtime) | XDG_RUNTIME_DIR | the line
cases=(
  "the lock folder is a file|printf x >$cache||$without: $cache (it is not a folder) cannot be used"
  "the lock folder is open to all|mkdir -m 777 $cache||$without: $cache (others may use it, mode 0777) cannot be used"
  "the lock folder is a link|mkdir -m 700 $home/elsewhere; ln -s $home/elsewhere $cache||$without: $cache (it is a symbolic link) cannot be used"
  "the runtime folder is unwritable|mkdir -m 500 $runtime|$runtime|the one-instance lock is kept in $cache, as $runtime (Permission denied) cannot be used"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name setup xdg expected <<<"$row"
  e2e_note "--- $name"
  rm -rf "$home" "$runtime"
  mkdir -m 700 "$home" "$home/.cache"
  eval "$setup"
  chown -hR "$owner" "$home"
  [ -e "$runtime" ] && chown "$owner" "$runtime"
  if [ -n "$xdg" ]; then xdg_env=("XDG_RUNTIME_DIR=$xdg"); else xdg_env=(-u XDG_RUNTIME_DIR); fi
  E2E_WRAP=(env "${xdg_env[@]}" "HOME=$home" "${as_user[@]+"${as_user[@]}"}")
  e2e_start_headless
  E2E_WRAP=()
  e2e_wait_grep 15 "$out" 'capture started' || e2e_fail "$name: it did not start: $(cat "$out")"
  grep -qF "$expected" "$out" || e2e_fail "$name: not said: $(cat "$out")"
  [ "$(grep -c 'one-instance lock' "$out")" -eq 1 ] || e2e_fail "$name: not one line: $(cat "$out")"
  e2e_wait_capture 15
  e2e_tone_bg 1000 2 -1
  e2e_wait_until 5 e2e_rig_ptt_is 1 || e2e_fail "$name: the tone did not key the rig"
  e2e_wait_play 10
  e2e_wait_until 5 e2e_rig_ptt_is 0 || e2e_fail "$name: the rig stayed keyed after the tone"
  kill -TERM "$TALMO_PID"
  e2e_expect_exit 0 15
done
e2e_note "PASS"
