#!/usr/bin/env bash
# "talmo --replay" as a user runs it from a terminal, on a table of generated
# recordings: tone bursts at known times and levels key where the level
# rules say, the same bursts at 48000 Hz in stereo key the same, silence and
# a tone far below the threshold key nothing, a tone that lasts past the
# transmit time-out (180 s, or [PTT] TIMEOUT) ends by it; a whistle that
# keys the level meter at a low threshold is the speech detector's floor, and
# only the voice over it keys, by [VOX] DETECTOR or --detector; an empty file, a
# text file named .wav, a folder, a named pipe (without hanging), a missing
# file, a settings file that cannot be read and options out of range end with
# status 2 and a message; a recording shorter than its header claims (a data
# chunk cut short, a header claiming 2^31 frames) gives the spans of what was
# read and one warning. The CSV holds every tick, the PNG plot is 1000x400
# with the keyed spans shaded, the SVG plot is one too, and no replay touches
# the settings files. No sound server or display is needed.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require sox convert identify awk md5sum

audio="$E2E_TMP/audio"
silence() { sox -q -n -r 44100 -c 1 -b 16 "$audio/$1.wav" trim 0 "$2"; }
silence s1 1
silence s2 2
silence s3 3
e2e_make_tone "$audio/mid.wav" 1000 1 -6      # tick level 20
e2e_make_tone "$audio/loud.wav" 1000 0.5 -1   # tick level 37
e2e_make_tone "$audio/quiet.wav" 1000 1 -20   # tick level 3
e2e_make_tone "$audio/long.wav" 1000 185 -6
# Bursts: level 20 from 1.0 to 2.0 s, level 37 from 4.0 to 4.5 s, level 3 from 6.5 to 7.5 s.
sox -q "$audio/s1.wav" "$audio/mid.wav" "$audio/s2.wav" "$audio/loud.wav" "$audio/s2.wav" \
  "$audio/quiet.wav" "$audio/s1.wav" "$E2E_WORKDIR/bursts.wav"
sox -q "$E2E_WORKDIR/bursts.wav" -r 48000 -c 2 "$E2E_WORKDIR/bursts48k-stereo.wav"
# A steady 1 kHz whistle (-20 dBFS, tick level 3) for 6 s, and from 2.0 to 3.0 s
# a 700 Hz voice 17 dB above it in the speech band.
e2e_make_tone "$audio/whistle.wav" 1000 6 -20
e2e_make_tone "$audio/voice.wav" 700 1 -3
sox -q "$audio/voice.wav" "$audio/voice-at-2s.wav" pad 2
sox -q -m -v 1 "$audio/whistle.wav" -v 1 "$audio/voice-at-2s.wav" "$E2E_WORKDIR/whistle.wav"
cp "$audio/s3.wav" "$E2E_WORKDIR/silence.wav"
sox -q "$audio/s1.wav" "$audio/long.wav" "$audio/s3.wav" "$E2E_WORKDIR/stuck.wav"
: >"$E2E_WORKDIR/empty.wav"
sox -q -n -r 44100 -c 1 -b 16 "$E2E_WORKDIR/no-samples.wav" trim 0 0
printf 'This is a shopping list, not a recording.\n' >"$E2E_WORKDIR/notes.wav"
mkdir "$E2E_WORKDIR/folder.wav"
mkfifo "$E2E_WORKDIR/pipe.wav"  # no writer: opened the usual way, it would never return
# Recordings shorter than their headers claim: the bursts cut after 3 s of
# samples, and the bursts in 8 bits with a header that claims 2^31 frames.
data_at=$(grep -obUa data "$E2E_WORKDIR/bursts.wav" | head -n 1 | cut -d: -f1)
head -c $(( data_at + 8 + 3 * 88200 )) "$E2E_WORKDIR/bursts.wav" >"$E2E_WORKDIR/short.wav"
sox -q "$E2E_WORKDIR/bursts.wav" -b 8 -e unsigned-integer "$E2E_WORKDIR/huge.wav"
perl -0777 -pi -e 'my $at = index($_, "data"); my $claim = 2**31;
  substr($_, 4, 4) = pack("V", $at + $claim); substr($_, $at + 4, 4) = pack("V", $claim);' "$E2E_WORKDIR/huge.wav"

# Threshold 10 and hang time 500 ms from the settings file.
e2e_write_ini GAIN=10 DELAY=25 TRACE=NOT
printf '[SETTINGS]\r\nGAIN=25\r\nDELAY=50\r\n' >"$E2E_WORKDIR/OTHER.INI"
printf '[SETTINGS]\r\nGAIN=10\r\nDELAY=25\r\n[VOX]\r\nDETECTOR=SPEECH\r\n' >"$E2E_WORKDIR/SPEECH.INI"
# The transmit time-out as the live program takes it, from section [PTT].
printf '[SETTINGS]\r\nGAIN=10\r\nDELAY=25\r\n[PTT]\r\nTIMEOUT=%s\r\n' 10 >"$E2E_WORKDIR/SHORT.INI"
printf '[SETTINGS]\r\nGAIN=10\r\nDELAY=25\r\n[PTT]\r\nTIMEOUT=%s\r\n' 0 >"$E2E_WORKDIR/ENDLESS.INI"
settings=("$E2E_WORKDIR"/*.INI)
settings_before=$(md5sum "${settings[@]}")

# Where a steady tone of tick level L keys with threshold T: the smoothed level
# (the mean of the last 16 tick levels) rises by L/16 a tick from the onset
# and reaches T on tick ceil(16 T / L); after the tone it falls by L/16 a
# tick, the last tick at or above T being tick floor(16 (L - T) / L), and the
# lines drop one hang time later. The 1024-sample spectrum window lags by up
# to two ticks at each edge. Level 20, T 10: 8 ticks each way; level 37, T 10:
# 5 up, 11 down; level 37, T 25: 11 up, 5 down. Hence the spans below,
# checked to within 30 ms.
#
# The speech detector takes the whistle for its floor at once and keys on
# the voice: its first frame 10 ms after 2.0 s, opened on the fourth step in
# a row, 2.04 s; the last step above half the margin at 3.01 s, and the
# lines drop one hang time (500 ms) later. The level meter at threshold 3
# keys on the whistle from its sixteenth tick.
#
# name | arguments | exit status | spans "start-end ..." (status 0) or message (status 2) | warning (status 0)
cases=(
  "bursts, settings file|bursts.wav|0|1.08-2.59 4.05-5.13"
  "48000 Hz stereo|bursts48k-stereo.wav|0|1.08-2.59 4.05-5.13"
  "--gain above the level-20 burst|bursts.wav --gain 25|0|4.11-5.06"
  "--delay 50, hang time 1000 ms|bursts.wav --delay 50|0|1.08-3.09 4.05-5.63"
  "-F another settings file|bursts.wav -F other.ini|0|4.11-5.56"
  "level meter on the whistle|whistle.wav --gain 3|0|0.16-6.00"
  "speech detector from the settings file|whistle.wav -F speech.ini|0|2.04-3.51"
  "--detector speech|whistle.wav --detector speech|0|2.04-3.51"
  "--detector level over the settings file|whistle.wav -F speech.ini --detector level --gain 3|0|0.16-6.00"
  "--margin above the voice|whistle.wav --detector speech --margin 20|0|"
  "silence|silence.wav|0|"
  "a tone past the time-out|stuck.wav|0|1.08-181.08"
  "[PTT] TIMEOUT=10|stuck.wav -F short.ini|0|1.08-11.08"
  "[PTT] TIMEOUT=0, no time-out|stuck.wav -F endless.ini|0|1.08-186.59"
  "empty file|empty.wav|2|empty.wav holds no audio"
  "WAV without samples|no-samples.wav|2|no-samples.wav holds no audio"
  "text file named .wav|notes.wav|2|Cannot read notes.wav: not a sound file"
  "folder|folder.wav|2|Cannot read folder.wav: Is a directory"
  "named pipe without a writer|pipe.wav|2|Cannot read pipe.wav: not a regular file (a named pipe)"
  "data chunk cut short|short.wav|0|1.08-2.59|short.wav ends after 3.000 s, though its header claims 8.500 s: the spans are of what was read"
  "header claiming 2^31 frames|huge.wav|0|1.08-2.59 4.05-5.13|huge.wav ends after 8.500 s, though its header claims 48695.774 s: the spans are of what was read"
  "missing file|missing.wav|2|Cannot read missing.wav: No such file or directory"
  "settings file a folder|bursts.wav -F folder.wav|2|Cannot read the settings file $E2E_WORKDIR/folder.wav: it is a folder"
  "--gain above 100|bursts.wav --gain 101|2|--gain takes a whole number from 0 to 100, not \"101\""
  "--gain below 0|bursts.wav --gain -1|2|--gain takes a whole number from 0 to 100, not \"-1\""
  "--gain not a number|bursts.wav --gain ten|2|--gain takes a whole number from 0 to 100, not \"ten\""
  "--delay above 100|bursts.wav --delay 101|2|--delay takes a whole number of 20 ms steps from 0 to 100, not \"101\""
  "--delay without a value|bursts.wav --delay|2|--delay needs a value"
  "--detector not a detector|bursts.wav --detector vad|2|--detector takes level or speech, not \"vad\""
  "--margin above 100|bursts.wav --detector speech --margin 101|2|--margin takes a whole number of dB from 0 to 100, not \"101\""
  "plot neither PNG nor SVG|bursts.wav --plot plot.jpg|2|plot.jpg: a plot is written as PNG or SVG"
  "CSV into a missing folder|bursts.wav --csv nowhere/t.csv|2|Cannot write nowhere/t.csv: No such file or directory"
)

# spans_match EXPECTED: the last replay's spans are EXPECTED, each edge within 30 ms.
spans_match() {
  awk -v expected="$1" '
    BEGIN { n = split(expected, want, /[ -]/) }
    { got[++m] = $1; got[++m] = $2 }
    END {
      if (m != n) { printf "%d spans, expected %d\n", m / 2, n / 2; exit 1 }
      for (i = 1; i <= n; i++)
        if (got[i] - want[i] > 0.03 || want[i] - got[i] > 0.03) {
          printf "%s at %.3f s, expected %.2f s\n", i % 2 ? "start" : "end", got[i], want[i]; exit 1
        }
    }' < <(e2e_replay_spans)
}

for row in "${cases[@]}"; do
  IFS='|' read -r name args status expected warning <<<"$row"
  read -r -a argv <<<"$args"
  e2e_replay "${argv[@]}"
  out=$(cat "$E2E_TMP/logs/replay.out")
  err=$(cat "$E2E_TMP/logs/replay.err")
  [ "$E2E_REPLAY_STATUS" -eq "$status" ] ||
    e2e_fail "$name: status $E2E_REPLAY_STATUS, expected $status; output: $out $err"
  if [ "$status" -eq 0 ]; then
    why=$(spans_match "$expected") || e2e_fail "$name: $why; report: $out"
    if [ -n "$warning" ]; then
      [ "$err" = "talmo: warning: $warning" ] || e2e_fail "$name: not one warning \"$warning\": $err"
    else
      [ -z "$err" ] || e2e_fail "$name: messages on standard error: $err"
    fi
  else
    grep -qF -- "talmo: $expected" <<<"$err" || e2e_fail "$name: no message \"$expected\"; got: $err"
    [ -z "$out" ] || [ "${argv[1]:-}" = --csv ] || e2e_fail "$name: a report for input it refused: $out"
  fi
  e2e_note "$name: status $status${expected:+, $expected}"
done

# The report's words, for the bursts, the silence and the time-out.
e2e_replay bursts.wav
grep -qx 'keyed 1\.0[5-9]0 s to 2\.[56][0-9]0 s (1\.[45][0-9]0 s)' "$E2E_TMP/logs/replay.out" ||
  e2e_fail "no span line for the first burst: $(cat "$E2E_TMP/logs/replay.out")"
grep -qx '2 keyed spans, [0-9.]* s keyed of 8\.500 s ([0-9.]* %)' "$E2E_TMP/logs/replay.out" ||
  e2e_fail "no summary line: $(cat "$E2E_TMP/logs/replay.out")"
e2e_replay silence.wav
grep -qx '0 keyed spans, 0\.000 s keyed of 3\.000 s (0\.0 %)' "$E2E_TMP/logs/replay.out" ||
  e2e_fail "silence: $(cat "$E2E_TMP/logs/replay.out")"
e2e_replay stuck.wav --plot stuck.png
grep -q '^keyed .* s (180\.000 s) — time-out$' "$E2E_TMP/logs/replay.out" ||
  e2e_fail "the time-out is not named: $(cat "$E2E_TMP/logs/replay.out")"
grep -q ', 1 time-out$' "$E2E_TMP/logs/replay.out" || e2e_fail "the summary does not count the time-out"

# The CSV: a header, one row per tick, keyed exactly inside the spans.
e2e_replay bursts.wav --csv ticks.csv
csv="$E2E_WORKDIR/ticks.csv"
[ "$(head -n 1 "$csv")" = "time_s,level,threshold,keyed" ] || e2e_fail "CSV header: $(head -n 1 "$csv")"
awk -F, -v spans="$(e2e_replay_spans | tr '\n' ' ')" '
  BEGIN { n = split(spans, edge, " ") }
  NR == 1 { next }
  {
    rows++
    if ($1 !~ /^[0-9]+\.[0-9][0-9][0-9]$/ || $2 !~ /^[0-9]+$/ || $3 != 10 || ($4 != 0 && $4 != 1)) { print "bad row " NR ": " $0; exit 1 }
    inside = 0
    for (i = 1; i < n; i += 2) if ($1 + 0 >= edge[i] - 1e-6 && $1 + 0 < edge[i + 1] - 1e-6) inside = 1
    if ($4 != inside) { print "row " NR " (" $1 " s) keyed " $4 ", the report says " inside; exit 1 }
    if ($2 > top) top = $2
  }
  END {
    if (rows != 850) { print rows " rows for 8.5 s, expected 850"; exit 1 }
    if (top < 36 || top > 38) { print "highest level " top ", expected 37"; exit 1 }
  }' "$csv" >&2 || e2e_fail "the CSV does not match the report"

# The speech detector's CSV: the band, its floor and the margin each tick.
e2e_replay whistle.wav --detector speech --csv speech.csv
[ "$(head -n 1 "$E2E_WORKDIR/speech.csv")" = "time_s,band_db,floor_db,margin_db,keyed" ] ||
  e2e_fail "speech CSV header: $(head -n 1 "$E2E_WORKDIR/speech.csv")"
awk -F, 'NR > 1 && ($1 + 0 > 1 && $1 + 0 < 1.9) && ($3 < -21 || $3 > -19) { print "floor " $3 " at " $1 " s"; exit 1 }' \
  "$E2E_WORKDIR/speech.csv" >&2 || e2e_fail "the floor is not the -20 dBFS whistle"

# The PNG: 1000x400, the plot area (64..976 across, 58..352 down) shaded
# amber in the columns of the keyed spans and nowhere else.
e2e_replay bursts.wav --plot plot.png
png="$E2E_WORKDIR/plot.png"
[ -s "$png" ] || e2e_fail "no PNG written"
[ "$(identify -format '%m %wx%h' "$png")" = "PNG 1000x400" ] ||
  e2e_fail "the plot is $(identify -format '%m %wx%h' "$png"), expected PNG 1000x400"
shade=FFD580
column_x() { awk -v t="$1" -v end=8.5 'BEGIN { printf "%d", 64 + 912 * t / end }'; }
shaded_in_column() { e2e_count_colour_in "$png" "1x294+$(column_x "$1")+58" "$shade"; }
for t in 1.5 2.4 4.3 5.0; do
  n=$(shaded_in_column "$t")
  [ "$n" -ge 200 ] || e2e_fail "the plot's column at $t s (keyed) has $n shaded pixels of 294"
done
for t in 0.5 2.8 3.5 5.5 7.0 8.2; do
  n=$(shaded_in_column "$t")
  [ "$n" -eq 0 ] || e2e_fail "the plot's column at $t s (not keyed) has $n shaded pixels"
done
# The threshold's dashed line crosses an unkeyed column at level 10.
red=$(e2e_count_colour_in "$png" "20x300+$(column_x 3.2)+50" C81414)
[ "$red" -gt 0 ] || e2e_fail "no threshold line in the plot"
e2e_replay stuck.wav --plot stuck.png
[ "$(e2e_count_colour_in "$E2E_WORKDIR/stuck.png" "912x294+64+58" 8200AA)" -gt 100 ] ||
  e2e_fail "no time-out mark in the plot of stuck.wav"

# The SVG: a vector drawing of the same size with the same shade.
e2e_replay bursts.wav --plot plot.svg
svg="$E2E_WORKDIR/plot.svg"
head -c 200 "$svg" | grep -q '<?xml' || e2e_fail "the SVG plot is no XML: $(head -c 100 "$svg")"
grep -q 'viewBox="0 0 1000 400"' "$svg" || e2e_fail "the SVG plot is not 1000x400"
grep -qi "fill=\"#$shade\"" "$svg" || e2e_fail "the SVG plot shades no keyed span"

# Replays only read the settings files, and make none where there is none.
[ "$(md5sum "${settings[@]}")" = "$settings_before" ] ||
  e2e_fail "a replay changed a settings file"
mkdir "$E2E_TMP/bare"
work=$E2E_WORKDIR
E2E_WORKDIR="$E2E_TMP/bare"
e2e_replay "$work/bursts.wav"
E2E_WORKDIR=$work
[ "$E2E_REPLAY_STATUS" -eq 0 ] || e2e_fail "a replay without a settings file failed: $(cat "$E2E_TMP/logs/replay.err")"
why=$(spans_match "1.08-3.09 4.05-5.63") ||
  e2e_fail "without a settings file, not threshold 10 and hang time 1000 ms: $why"
[ -z "$(ls -A "$E2E_TMP/bare")" ] || e2e_fail "a replay made files: $(ls -A "$E2E_TMP/bare")"
e2e_note "PASS"
