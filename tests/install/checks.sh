# shellcheck shell=bash
# Checks of an installed TALMO tree, shared by the install and package tests.
# Source it, then call check_installed_tree ROOT PREFIX, where ROOT/PREFIX is
# where the files landed (a DESTDIR or a dpkg -x root, never /).
APP_ID=org.talmo.Talmo
CHECK_FAILURES=0

check_fail() { printf 'FAIL: %s\n' "$*" >&2; CHECK_FAILURES=$((CHECK_FAILURES + 1)); }
check_note() { printf '  ok: %s\n' "$*"; }

# check_file PATH: the file exists and is not empty.
check_file() { if [ -s "$1" ]; then check_note "${1#"$CHECK_ROOT"}"; else check_fail "missing or empty: ${1#"$CHECK_ROOT"}"; fi; }

# desktop_key FILE KEY: the value of KEY in the [Desktop Entry] group.
desktop_key() { sed -n "/^\[Desktop Entry\]/,/^\[/ s/^$2=//p" "$1" | head -n 1; }

# check_png PATH SIZE: a PNG of SIZE x SIZE pixels.
check_png() {
  local info
  info=$(file -b "$1" 2>/dev/null) || true
  case "$info" in
    "PNG image data, $2 x $2,"*) check_note "${1#"$CHECK_ROOT"}: $2 x $2 PNG" ;;
    *) check_fail "${1#"$CHECK_ROOT"}: expected a $2 x $2 PNG, got: ${info:-nothing}" ;;
  esac
}

check_desktop_entry() {
  local f=$1 bindir=$2 out exec icon
  out=$(desktop-file-validate "$f" 2>&1) || { check_fail "desktop-file-validate: $out"; return; }
  # It reports warnings and hints without failing: treat them as failures too.
  if [ -n "$out" ]; then check_fail "desktop-file-validate: $out"; else check_note "desktop-file-validate"; fi
  exec=$(desktop_key "$f" Exec); icon=$(desktop_key "$f" Icon)
  [ -x "$bindir/${exec%% *}" ] || check_fail "Exec=$exec is not an installed program in ${bindir#"$CHECK_ROOT"}"
  [ "$icon" = "$APP_ID" ] || check_fail "Icon=$icon, expected $APP_ID"
  local categories category
  categories=";$(desktop_key "$f" Categories)"
  for category in AudioVideo Audio HamRadio; do
    [[ "$categories" == *";$category;"* ]] || check_fail "Categories=${categories#;} lacks $category"
  done
}

check_metainfo() {
  local f=$1 out
  out=$(appstreamcli validate --no-net --no-color "$f" 2>&1) || { check_fail "appstreamcli validate: $out"; return; }
  check_note "appstreamcli validate"
  grep -q "<id>$APP_ID</id>" "$f" || check_fail "metainfo id is not $APP_ID"
  grep -q "<launchable type=\"desktop-id\">$APP_ID.desktop</launchable>" "$f" ||
    check_fail "metainfo does not launch $APP_ID.desktop"
  grep -q '<binary>talmo</binary>' "$f" || check_fail "metainfo does not provide the binary talmo"
}

check_manpage() {
  local f=$1 out text
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$f" 2>&1 >/dev/null) || true
  if [ -n "$out" ]; then check_fail "man page warnings: $out"; else check_note "man page renders without warnings"; fi
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$f" 2>/dev/null | col -b) || true
  local want
  for want in NAME SYNOPSIS OPTIONS FILES 'SERIAL WIRING' 'EXIT STATUS' 'talmo [-F file]' TALMO.INI TALMO.Log dialout COMPORT BAUDRATE TRACE GAIN DELAY; do
    grep -qF -- "$want" <<<"$text" || check_fail "man page lacks \"$want\""
  done
}

# The udev rule hands CM108-family and AIOC HID nodes to group audio and to the
# desktop user.
check_udev_rule() {
  local f=$1 want
  for want in 'SUBSYSTEM!="hidraw"' 'ATTRS{idVendor}=="0d8c"' 'ATTRS{idVendor}=="1209", ATTRS{idProduct}=="7388"' \
              'GROUP="audio"' 'TAG+="uaccess"'; do
    grep -qF -- "$want" "$f" || check_fail "udev rule lacks $want"
  done
  for want in 0008 000c 000e 0012 0013 013a 013c; do
    grep -q "ATTRS{idProduct}==\"[0-9a-f|]*$want" "$f" || check_fail "udev rule lacks C-Media product $want"
  done
}

# check_service_unit UNIT --user|--system PROGRAM: systemd-analyze verify
# accepts the unit with its /usr/bin/talmo standing for PROGRAM (the copy
# under test), and the unit releases the transmitter after every stop and
# restarts the service after a failure. The system unit is confined to an
# exposure of at most 3.0 (systemd-analyze security, offline, on the file);
# the user unit has the confinement that needs no privileges.
check_service_unit() {
  local unit=$1 scope=$2 program=$3 tmpdir
  [ -f "$unit" ] || { check_fail "${unit#"$CHECK_ROOT"} is not installed"; return 0; }
  grep -qx 'ExecStart=/usr/bin/talmo --headless' "$unit" || check_fail "$(basename "$unit"): no headless ExecStart"
  grep -qx 'ExecStopPost=/usr/bin/talmo --release-ptt' "$unit" || check_fail "$(basename "$unit"): no --release-ptt after stop"
  grep -qx 'Restart=on-failure' "$unit" || check_fail "$(basename "$unit"): no Restart=on-failure"
  if [ "$scope" = --system ]; then
    grep -qE '^SupplementaryGroups=.*\baudio\b' "$unit" && grep -qE '^SupplementaryGroups=.*\bdialout\b' "$unit" ||
      check_fail "$(basename "$unit"): the service user is not in the groups audio and dialout"
  else
    local want
    for want in NoNewPrivileges=yes 'RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK' \
                SystemCallFilter=@system-service MemoryDenyWriteExecute=yes LockPersonality=yes UMask=0077; do
      grep -qx "$want" "$unit" || check_fail "$(basename "$unit"): no $want"
    done
  fi
  # Realtime scheduling stays allowed for the audio thread.
  ! grep -q '^RestrictRealtime=yes' "$unit" || check_fail "$(basename "$unit"): realtime scheduling is forbidden"
  tmpdir=$(mktemp -d "${TMPDIR:-/tmp}/talmo-unit.XXXXXX")
  mkdir -m 700 "$tmpdir/runtime"
  sed "s|/usr/bin/talmo|$program|g" "$unit" >"$tmpdir/talmo.service"
  # A user unit is verified against a user manager, which wants a runtime folder.
  if ! XDG_RUNTIME_DIR="$tmpdir/runtime" systemd-analyze verify --man=no "$scope" "$tmpdir/talmo.service" \
      >"$tmpdir/verify.log" 2>&1; then
    check_fail "systemd-analyze verify $(basename "$unit"): $(cat "$tmpdir/verify.log")"
  fi
  if [ "$scope" = --system ]; then
    # --threshold counts in tenths: 30 is an exposure of 3.0.
    if systemd-analyze security --offline=true --threshold=30 "$tmpdir/talmo.service" >"$tmpdir/security.log" 2>&1; then
      check_note "$(basename "$unit"): $(grep -o 'exposure level.*' "$tmpdir/security.log")"
    else
      check_fail "systemd-analyze security $(basename "$unit"): $(tail -n 1 "$tmpdir/security.log")"
    fi
  fi
  rm -rf "$tmpdir"
}

# check_web_module DIR PROGRAM: the web server module is an ELF shared object
# that links Qt's HTTP server and WebSockets, and neither the window nor
# Hamlib; the program links none of the three, so a station without the web
# page never loads them.
check_web_module() {
  local module=$1/talmo-web.so program=$2 needed
  [ -f "$module" ] || { check_fail "no web server module ${module#"$CHECK_ROOT"}"; return 0; }
  file -b "$module" | grep -q '^ELF.*shared object' || check_fail "${module#"$CHECK_ROOT"} is no shared object"
  needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  for lib in libQt6HttpServer.so.6 libQt6WebSockets.so.6 libQt6Network.so.6 libQt6Core.so.6; do
    grep -qxF "$lib" <<<"$needed" || check_fail "the web module does not link $lib"
  done
  ! grep -Eq 'libQt6Widgets|libQt6Gui|libhamlib|libportaudio' <<<"$needed" ||
    check_fail "the web module links more than it needs: $(tr '\n' ' ' <<<"$needed")"
  readelf --dyn-syms -W "$module" | awk '$5 == "GLOBAL" && $7 != "UND" { print $8 }' | grep -qx TalmoMakeWebServer ||
    check_fail "the web module does not export its entry point"
  ! readelf -d "$program" | grep -Eq 'NEEDED.*(libQt6HttpServer|libQt6WebSockets)' ||
    check_fail "the program links the web server itself"
  check_note "web module ${module#"$CHECK_ROOT"}: $(tr '\n' ' ' <<<"$needed")"
}

# check_installed_tree ROOT PREFIX
check_installed_tree() {
  CHECK_ROOT=$1
  local p="$1$2" share="$1$2/share"
  echo "checking the tree installed in $1 (prefix $2)"
  [ -x "$p/bin/talmo" ] || check_fail "no executable $2/bin/talmo"
  file -b "$p/bin/talmo" | grep -q '^ELF' || check_fail "$2/bin/talmo is not an ELF program"
  check_file "$share/applications/$APP_ID.desktop"
  check_file "$share/metainfo/$APP_ID.metainfo.xml"
  check_file "$share/icons/hicolor/scalable/apps/$APP_ID.svg"
  check_file "$share/man/man1/talmo.1.gz"
  check_file "$p/lib/udev/rules.d/60-talmo-cm108.rules"
  check_png "$share/icons/hicolor/32x32/apps/$APP_ID.png" 32
  check_png "$share/icons/hicolor/48x48/apps/$APP_ID.png" 48
  grep -q '<svg' "$share/icons/hicolor/scalable/apps/$APP_ID.svg" 2>/dev/null ||
    check_fail "the scalable icon is no SVG drawing"
  [ -f "$share/applications/$APP_ID.desktop" ] && check_desktop_entry "$share/applications/$APP_ID.desktop" "$p/bin"
  [ -f "$share/metainfo/$APP_ID.metainfo.xml" ] && check_metainfo "$share/metainfo/$APP_ID.metainfo.xml"
  [ -f "$share/man/man1/talmo.1.gz" ] && check_manpage "$share/man/man1/talmo.1.gz"
  [ -f "$p/lib/udev/rules.d/60-talmo-cm108.rules" ] && check_udev_rule "$p/lib/udev/rules.d/60-talmo-cm108.rules"
  check_web_module "$p/lib/talmo" "$p/bin/talmo"
  check_service_unit "$p/lib/systemd/user/talmo.service" --user "$p/bin/talmo"
  check_service_unit "$share/doc/talmo/examples/talmo-system.service" --system "$p/bin/talmo"
  # Nothing outside the prefix (no /usr/local, no build paths).
  local stray
  stray=$(cd "$1" && find . -type f | grep -v "^\.$2/" || true)
  [ -z "$stray" ] || check_fail "files outside $2: $stray"
  return 0
}

