#!/usr/bin/env bash
# Runs the reader headless on random events and checks what it leaves.
# Usage: run_random.sh TAVREL RANDOM_EVENTS SEED EVENTS [EVENTS_PER_RUN]
#
# The events are split into runs on one registry file, each run a script of
# random_events: runs of EVENTS_PER_RUN (default 500) events and short ones
# of 10 in turn. A run that ends early
# (a random tap on Exit) is followed by more runs until EVENTS events have
# been handled; the log's dumps, one every 50 events, tell how far a run got.
# Every run must end with exit code 0 and nothing on stderr from the
# sanitizers, never open a dialog over another (the commands and messages
# sent while one is open are refused), and leave a registry file that reads back undamaged with sane
# values, the stored font size among them, and no temporary files beside it.
# On a failure the folder with the scripts, logs and registry is kept and
# named, so the failing run can be repeated by hand.
set -u
tavrel=$1
generator=$2
seed=$3
events=$4
per_run=${5:-500}
dump_every=50
main_dump='^window "Tavrel (Selvandor)"'

work=$(mktemp -d "${TMPDIR:-/tmp}/random-events.XXXXXX")
registry=$work/registry.reg

# Each seed starts from other stored settings: none at all (the first
# start, which opens the font chooser), or a stored font size, split, lesson
# and bookmarks that must come through, with a stored face (no chooser at
# start) or without. Both stored starts also hold metrics out of any sane
# range, which the reader must clamp where it reads them: a surrounding
# gutter of the shared key that doubles past INT_MAX, and positions beyond
# any lesson's end. Two more start from sizes no font can have (scaled for
# the styles without overflow), once with more bookmarks than the list
# holds (65535: the first ones are kept, each lesson may come many times)
# and once in mode 97. The font size and mode may only have become what the
# font chooser offers.
sizes='10|11|12|14|16|18|20|22|24|26|28|32|52|72'
expect=()
# A "Bookmarks" line of N entries, the lessons 1 to 36 over and over, and the 0.
long_bookmarks() {
  awk -v n="$1" 'BEGIN { printf "\"Bookmarks\"=hex:"; for (i = 0; i < n; i++) printf "%02x,00,", i % 36 + 1; print "00,00" }'
}
case $((seed % 5)) in
  1)
    printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
      '[HKEY_CURRENT_USER\Software\Quillmark\Tavrel (Selvandor)]' \
      '"FontName"="DejaVu Sans"' \
      '"FontSize"=dword:0000000e' '"BottomSection"=dword:0000000d' '"Lesson"=dword:00000009' \
      '"Bookmarks"=hex:09,00,02,00,00,00' '' \
      '[HKEY_CURRENT_USER\Software\Quillmark]' \
      '"SurroundingGutter"=dword:7fffffff' '"MenuBarOnBottom"=dword:00000001' > "$registry"
    expect=("FontSize=14|$sizes" "FontAsciiBase=1488|224")
    ;;
  2)
    printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
      '[HKEY_CURRENT_USER\Software\Quillmark\Tavrel (Selvandor)]' \
      '"FontSize"=dword:00000009' '"BottomSection"=dword:00000001' '"Lesson"=dword:00000024' \
      '"FontAsciiBase"=dword:000005d0' '"LastPosition"=dword:7fffffff' '"BottomSectionLastPosition"=dword:ffffffff' '' \
      '[HKEY_CURRENT_USER\Software\Quillmark]' \
      '"SurroundingGutter"=dword:3fffffff' '"FullScreen"=dword:00000001' > "$registry"
    expect=("FontSize=9|$sizes" "FontAsciiBase=1488|224")
    ;;
  3)
    { printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_CURRENT_USER\Software\Quillmark\Tavrel (Selvandor)]' \
        '"FontName"="DejaVu Sans"' \
        '"FontSize"=dword:7fffffff' '"BottomSection"=dword:00000022' '"Lesson"=dword:0000000b'
      long_bookmarks 70000; } > "$registry"
    expect=("FontSize=0x7fffffff|$sizes" "FontAsciiBase=1488|224" "Bookmarks=repeated")
    ;;
  4)
    { printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_CURRENT_USER\Software\Quillmark\Tavrel (Selvandor)]' \
        '"FontName"="Test Fixed"' \
        '"FontSize"=dword:17d78400' '"BottomSection"=dword:0000000c' '"Lesson"=dword:00000005' \
        '"FontAsciiBase"=dword:00000061' '"Bookmarks"=hex:05,00,0b,00,00,00'; } > "$registry"
    expect=("FontSize=400000000|$sizes" "FontAsciiBase=97|1488|224")
    ;;
esac

fail() {
  echo "FAIL: seed $seed, run $run: $*"
  echo "kept in $work (run$run.script, run$run.log, run$run.stderr, registry.reg)"
  exit 1
}

handled=0
run=0
max_runs=$(( events / 10 + 10 ))
while [ "$handled" -lt "$events" ]; do
  [ "$run" -lt "$max_runs" ] || fail "too many runs ended early ($handled of $events events handled)"
  # Every other run is short: what a run asks only once (a message box
  # that offers not to ask again) is still up at its end more often.
  size=$per_run
  [ $(( run % 2 )) -eq 1 ] && size=10
  count=$(( events - handled < size ? events - handled : size ))
  script=$work/run$run.script
  "$generator" script "$seed" "$run" "$count" > "$script" || fail "the generator failed"
  "$tavrel" --headless --registry "$registry" --script "$script" --log "$work/run$run.log" \
    2> "$work/run$run.stderr"
  code=$?
  [ "$code" -eq 0 ] || fail "exit code $code: $(head -c 2000 "$work/run$run.stderr")"
  if grep -qE 'Sanitizer|runtime error:' "$work/run$run.stderr"; then
    fail "sanitizer report: $(head -c 4000 "$work/run$run.stderr")"
  fi
  "$generator" check "$registry" "${expect[@]}" || fail "the settings are not sane"
  "$generator" log "$work/run$run.log" || fail "a dialog opened over another"
  leftovers=$(find "$work" -maxdepth 1 -name 'registry.reg*' ! -name registry.reg ! -name registry.reg.lock)
  [ -z "$leftovers" ] || fail "files left beside the registry: $leftovers"
  dumps=$(grep -c "$main_dump" "$work/run$run.log")
  if [ "$dumps" -ge $(( (count + dump_every - 1) / dump_every + 1 )) ]; then
    handled=$(( handled + count ))
  elif [ "$dumps" -gt 1 ]; then
    handled=$(( handled + (dumps - 1) * dump_every ))
  fi
  run=$(( run + 1 ))
done
echo "ok: seed $seed: $handled events in $run runs"
rm -rf "$work"
