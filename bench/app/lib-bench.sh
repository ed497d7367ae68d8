# shellcheck shell=bash
# Helpers of the whole-program benchmarks (bench-app, bench-frames): programs
# started side by side on one private stack of the whole-program tests, their
# CPU and wake-ups read from /proc over the same windows, and the onset
# latency of keying, read from the modem-line interposer's log.
# Source tests/e2e/lib.sh first.

BENCH_NAMES=()      # the measured processes, in start order
declare -A BENCH_PID BENCH_DIR BENCH_KIND

# bench_start NAME KIND PROGRAM [SETTING...]: starts PROGRAM in a working folder
# of its own with a TALMO.INI of the settings (KEY=VALUE). KIND is window (on
# the display; a start-up box is answered), headless (--headless, no display)
# or floor (the capture floor, no settings). Output goes to logs/NAME.log.
# BENCH_PRELOAD and BENCH_LINES set LD_PRELOAD and the interposer's log.
bench_start() {
  local name=$1 kind=$2 program dir="$E2E_TMP/run-$1"
  program=$(realpath "$3")
  shift 3
  mkdir -p "$dir"
  { printf '[SETTINGS]\r\n'; printf '%s\r\n' "$@"; } >"$dir/TALMO.INI"
  local env=() args=()
  [ "$kind" = headless ] && env=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM) args=(--headless)
  [ -n "${BENCH_PRELOAD:-}" ] && env+=("LD_PRELOAD=$BENCH_PRELOAD" "TALMO_MODEMLINES_LOG=$BENCH_LINES")
  [ -x "$program" ] || e2e_fail "not built: $program"
  ( cd "$dir" && exec env "${env[@]}" "$program" "${args[@]}" ) >"$E2E_TMP/logs/$name.log" 2>&1 &
  BENCH_PID[$name]=$!
  BENCH_DIR[$name]=$dir
  BENCH_KIND[$name]=$kind
  BENCH_NAMES+=("$name")
  e2e_track "${BENCH_PID[$name]}"
  e2e_note "started $name: $program ${args[*]} (pid ${BENCH_PID[$name]})"
}

# bench_wait_ready NAME [BOX]: waits until NAME records; a window program's
# main window must be up first, after answering its start-up box when BOX=box.
bench_wait_ready() {
  local name=$1 TALMO_PID=${BENCH_PID[$1]} TALMO_WIN='' box try
  if [ "${BENCH_KIND[$name]}" = window ]; then
    if [ "${2:-}" = box ]; then
      # Other programs' windows come and go: a Return may go astray, so try again.
      e2e_wait_window TALMO 30
      box=$TALMO_WIN
      for try in 1 2 3 4 5; do
        timeout 10 xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
        timeout 10 xdotool key --clearmodifiers Return >/dev/null 2>&1 || true
        e2e_wait_until 3 e2e__window_gone "$box" && break
        [ "$try" -lt 5 ] || e2e_fail "the start-up box of $name did not close"
      done
    fi
    e2e_wait_window TALMO 30
  fi
  e2e_wait_capture 20 "$TALMO_PID"
}

# bench_stop NAME: ends one process (TERM, then KILL after a bounded wait).
bench_stop() { e2e_stop "${BENCH_PID[$1]}" 10; }

# bench_snapshot FILE: for every thread of every measured process, one line
# "name tid pid thread-name run-ns wake-ups": the time it has run on a CPU in
# nanoseconds (/proc/<pid>/task/<tid>/schedstat) and how often it gave up the
# CPU to wait (voluntary_ctxt_switches: each is one wake-up later); and the time.
bench_snapshot() {
  local name pid task run wakeups
  {
    echo "time $(date +%s%N)"
    for name in "${BENCH_NAMES[@]}"; do
      pid=${BENCH_PID[$name]}
      e2e_running "$pid" || e2e_fail "$name ended during the measurement"
      for task in /proc/"$pid"/task/*; do
        read -r run _ <"$task/schedstat" 2>/dev/null || continue
        wakeups=$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "$task/status" 2>/dev/null) || continue
        echo "$name ${task##*/} $pid $(tr ' ' '_' <"$task/comm") $run $wakeups"
      done
      echo "ticks $name $(bench_ticks "$name")"
    done
  } >"$1"
}

# bench_ticks NAME: sound ticks so far, from the trace log ("-------" lines).
bench_ticks() {
  local log="${BENCH_DIR[$1]}/TALMO.Log"
  if [ -f "$log" ]; then grep -c -E -- $' -{7}\r?$' "$log" || true; else echo 0; fi
}

# bench_hwm_mib NAME: peak resident memory so far (VmHWM), MiB.
bench_hwm_mib() { awk '/^VmHWM:/ { printf "%.1f", $2 / 1024 }' "/proc/${BENCH_PID[$1]}/status"; }

# bench_windows SNAPSHOT...: one line per window between consecutive
# snapshots: "window seconds name=cpu:ticks ..." with every measured process's
# CPU share of one core (its threads present at both ends) and its sound ticks
# a second, in the order of BENCH_NAMES.
bench_windows() {
  awk -v names="${BENCH_NAMES[*]}" '
    FNR == 1 { file++; t[file] = $2; next }
    $1 == "ticks" { ticks[file, $2] = $3; next }
    { run[file, $1, $2] = $5 }
    END {
      n = split(names, name, " ")
      for (w = 1; w < file; w++) {
        s = (t[w + 1] - t[w]) / 1e9
        for (key in run) {
          split(key, k, SUBSEP)
          if (k[1] != w + 1 || !((w, k[2], k[3]) in run)) continue
          cpu[k[2]] += (run[key] - run[w, k[2], k[3]]) / 1e9 / s * 100
        }
        line = sprintf("%d %.2f", w, s)
        for (i = 1; i <= n; i++)
          line = line sprintf(" %s=%.3f:%.1f", name[i], cpu[name[i]], (ticks[w + 1, name[i]] - ticks[w, name[i]]) / s)
        print line
        delete cpu
      }
    }' "$@"
}

# bench_threads FIRST LAST: per process and thread name, CPU share of one core
# and wake-ups per second between two snapshots; the main thread is marked.
bench_threads() {
  awk '
    FNR == 1 { file++; if (file == 1) t0 = $2; else t1 = $2; next }
    $1 == "ticks" { next }
    file == 1 { run0[$1, $2] = $5; slices0[$1, $2] = $6; next }
    ($1, $2) in run0 {
      s = (t1 - t0) / 1e9
      thread = ($2 == $3) ? "main" : $4
      cpu[$1, thread] += ($5 - run0[$1, $2]) / 1e9 / s * 100
      wakeups[$1, thread] += ($6 - slices0[$1, $2]) / s
    }
    END {
      for (key in cpu) {
        if (cpu[key] < 0.005) continue
        split(key, k, SUBSEP)
        printf "  %-10s %-16s %6.3f %% %6.0f /s\n", k[1], k[2], cpu[key], wakeups[key]
      }
    }' "$1" "$2" | sort
}

# bench_ratios FLOOR NAME WINDOWS: the median over the windows of NAME's CPU
# divided by the floor's, from bench_windows' lines.
bench_ratios() {
  local floor=$1 name=$2
  awk -v floor="$floor" -v name="$name" '
    { for (i = 3; i <= NF; i++) { split($i, a, "[=:]"); v[a[1]] = a[2] }
      r[NR] = v[floor] > 0 ? v[name] / v[floor] : 1e9 }
    END {
      for (i = 1; i <= NR; i++) for (j = i + 1; j <= NR; j++) if (r[j] < r[i]) { x = r[i]; r[i] = r[j]; r[j] = x }
      printf "%.2f", NR % 2 ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
    }' <<<"$3"
}

# bench_pty NAME: a pseudo-terminal for NAME's port (socat holds its master
# side, with a pipe at the far end that never ends, so the terminal never
# hangs up); sets BENCH_PORT to the port's name as the settings file holds it
# (upper case). Not in a command substitution: socat would be tracked in the
# subshell only, and outlive the run.
bench_pty() {
  local link="$E2E_TMP/dev/tty$1"
  mkdir -p "$E2E_TMP/dev"
  socat PTY,link="$link",rawer PIPE >"$E2E_TMP/logs/socat-$1.log" 2>&1 &
  e2e_track $!
  e2e_wait_until 10 test -e "$link" || e2e_fail "socat made no pseudo-terminal"
  BENCH_PORT=$(printf '%s' "$link" | tr '[:lower:]' '[:upper:]')
}

# bench_play_stamped STAMPS FILE: plays FILE into the sink and appends the
# CLOCK_MONOTONIC time at which the player starts (the interposer's clock) to
# STAMPS; returns when it has played.
bench_play_stamped() {
  perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC -e '
    open(my $f, ">>", shift) or die; printf $f "%.4f\n", clock_gettime(CLOCK_MONOTONIC); close $f;
    exec @ARGV or die' "$1" paplay --device="$E2E_SINK" "$2" 2>>"$E2E_TMP/logs/paplay.log" ||
    e2e_fail "paplay could not play $2"
}

# bench_onsets STAMPS LINES: for every tone start in STAMPS, the milliseconds
# until the first DTR raise in the interposer's log LINES after it and before
# the next start ("-" when none came).
bench_onsets() {
  awk '
    FNR == NR { start[++n] = $1; next }
    $2 == "DTR=1" { raise[++m] = $1 }
    END {
      j = 1
      for (i = 1; i <= n; i++) {
        while (j <= m && raise[j] < start[i]) j++
        if (j <= m && (i == n || raise[j] < start[i + 1])) printf "%.0f\n", (raise[j] - start[i]) * 1000
        else print "-"
      }
    }' "$1" "$2"
}

# bench_median: the median of the numbers on standard input ("-" left out).
bench_median() {
  grep -v -- '^-$' | sort -n | awk '{ v[NR] = $1 } END {
    if (!NR) { print "-"; exit } printf "%.1f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# bench_releases STARTS LINES SECONDS HANG_MS: for every tone start in STARTS
# (each tone SECONDS long), the milliseconds from the tone's end to the first
# DTR drop in the interposer's log LINES after its first raise (and before
# the next start), less the hang time ("-" when the tone keyed nothing or was
# not released).
bench_releases() {
  awk -v length_s="$3" -v hang_ms="$4" '
    FNR == NR { start[++n] = $1; next }
    { t[++m] = $1; dtr[m] = $2 }
    END {
      j = 1
      for (i = 1; i <= n; i++) {
        next_start = i < n ? start[i + 1] : 1e18
        while (j <= m && t[j] < start[i]) j++
        while (j <= m && t[j] < next_start && dtr[j] != "DTR=1") j++
        k = j
        while (k <= m && dtr[k] != "DTR=0") k++
        if (j <= m && t[j] < next_start && k <= m && t[k] < next_start)
          printf "%.0f\n", (t[k] - start[i] - length_s) * 1000 - hang_ms
        else print "-"
      }
    }' "$1" "$2"
}

# bench_arrivals STARTS ARRIVALS WHAT SECONDS: for every tone start in STARTS,
# the milliseconds from the tone's start (WHAT=start) or end (WHAT=end, the
# start and SECONDS) to the first line "<time> WHAT" of tone_arrivals' output
# ARRIVALS after it and before the next start ("-" when none).
bench_arrivals() {
  awk -v what="$3" -v length_s="$4" '
    FNR == NR { start[++n] = $1; next }
    $2 == what { t[++m] = $1 }
    END {
      j = 1
      for (i = 1; i <= n; i++) {
        from = start[i] + (what == "end" ? length_s : 0)
        next_start = i < n ? start[i + 1] : 1e18
        while (j <= m && t[j] < start[i]) j++
        if (j <= m && t[j] < next_start) printf "%.0f\n", (t[j] - from) * 1000
        else print "-"
      }
    }' "$1" "$2"
}
