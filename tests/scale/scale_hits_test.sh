#!/usr/bin/env bash
# The reader at a scale factor, headless: the same scripts, their taps moved
# to the device pixels of the same logical points (the last device pixel of
# each, the one farthest from where the point begins), reach the same
# targets as at scale 1 (keys of the search dialog's keyboard, an Index row,
# the wheel over the Index, a menu of the bar and its item, a scroll bar's
# arrow), so the logs, the settings left (the lesson chosen) and the copied
# text are the same. A shot is the
# device-pixel picture: 2 x 240 x 320 at 2.
# Usage: scale_hits_test.sh TAVREL SCENARIOS_DIR
set -u
tavrel=$1
scenarios=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
if [ -z "${FONTCONFIG_FILE:-}" ]; then
  echo "FAIL: FONTCONFIG_FILE is not set (run through ctest)"
  exit 1
fi

# The script with every point of a pointer line moved to the device pixels
# of the scale: logical x becomes the last device pixel of logical pixel x,
# round((x + 1) * s) - 1.
to_device() {  # to_device SCALE < script
  awk -v s="$1" '
    function dev(v) { return int((v + 1) * s + 0.5) - 1 }
    $1 ~ /^(tap|double-tap|triple-tap|right-tap|middle-tap|shift-tap|drag|drag-path|press|move|release)$/ {
      for (i = 2; i <= NF; i++) $i = dev($i)
    }
    $1 == "wheel" { $2 = dev($2); $3 = dev($3) }
    { print }'
}

# Runs a script at a scale in a folder of its own, from the registry given
# (or none); the log without what only a scaled run says.
run() {  # run NAME SCALE REGISTRY SCRIPT
  local dir="$work/$1-$2"
  mkdir -p "$dir"
  [ -f "$3" ] && cp "$3" "$dir/registry.reg"
  local args=()
  [ "$2" != 1 ] && args=(--scale "$2")
  if [ "$2" = 1 ]; then cp "$4" "$dir/script"; else to_device "$2" < "$4" > "$dir/script"; fi
  (cd "$dir" && "$tavrel" --headless --registry "$dir/registry.reg" --script "$dir/script" --log "$dir/raw.log" "${args[@]}") \
    2> "$dir/stderr" || { echo "FAIL: $1 at $2 exited with $?: $(cat "$dir/stderr")"; status=1; }
  grep -v '^scale \|^screen ' "$dir/raw.log" | sed 's/ device=([-0-9,]*)//' > "$dir/log"
  grep -v '"Program Path"' "$dir/registry.reg" > "$dir/settings" 2> /dev/null
}

same() {  # same NAME FILE
  local one="$work/$1-1/$2"
  for s in 2 1.5 1.25; do
    local other="$work/$1-$s/$2"
    if cmp -s "$one" "$other"; then
      echo "ok: $1 at $s: $2 as at 1"
    else
      echo "FAIL: $1 at $s: $2 differs from the run at 1:"; diff "$one" "$other" | head -20; status=1
    fi
  done
}

check_case() {  # check_case NAME REGISTRY SCRIPT FILE...
  local name=$1 registry=$2 script=$3
  shift 3
  for s in 1 2 1.5 1.25; do run "$name" "$s" "$registry" "$script"; done
  same "$name" log
  same "$name" settings
  for f in "$@"; do same "$name" "$f"; done
}

# The search dialog's keyboard: keys, the space bar, misses beside keys.
check_case keyboard "$scenarios/search-dialog/registry.reg" "$scenarios/search-dialog/run1.script"
# An Index row, and the wheel over the Index before a row.
check_case index none "$scenarios/index-choose/run1.script"
check_case wheel "$scenarios/wheel/registry.reg" "$scenarios/wheel/run1.script"

# The bar's Go menu and its second item, and the dump in between.
cat > "$work/menu.script" <<'SCRIPT'
key ESCAPE
tap 10 8
dump
tap 30 50
dump
SCRIPT
check_case menu none "$work/menu.script"

# The top pane's down arrow, three taps; the word then under the same
# point is copied. Without the taps another word is there.
cat > "$work/arrow.script" <<'SCRIPT'
key ESCAPE
tap 233 166
tap 233 170
tap 227 168
double-tap 120 100
command 40007
clip-get "Rich Text Format" word.rtf
SCRIPT
grep -v '^tap' "$work/arrow.script" > "$work/still.script"
check_case arrow none "$work/arrow.script" word.rtf
run still 1 none "$work/still.script"
if cmp -s "$work/arrow-1/word.rtf" "$work/still-1/word.rtf"; then
  echo "FAIL: the arrow's taps did not scroll: the word under the point is the same"; status=1
elif [ ! -s "$work/arrow-1/word.rtf" ]; then
  echo "FAIL: nothing was copied"; status=1
else
  echo "ok: the arrow's taps scrolled the pane"
fi

# The shot is the device-pixel picture.
printf 'key ESCAPE\nshot %s\n' "$work/two.png" > "$work/shot.script"
"$tavrel" --headless --scale 2 --registry "$work/shot.reg" --script "$work/shot.script" 2> /dev/null
if [ "$(od -An -tu1 -j16 -N8 "$work/two.png" | tr -s ' ')" = " 0 0 1 224 0 0 2 128" ]; then
  echo "ok: the shot at 2 is 480 x 640"
else
  echo "FAIL: the shot at 2 is not 480 x 640: $(od -An -tu1 -j16 -N8 "$work/two.png")"; status=1
fi
exit $status
