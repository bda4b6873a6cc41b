#!/usr/bin/env bash
# The reader on the machine's own font configuration, on purpose: with the
# fonts scripts/deps installs (Noto, DejaVu and Culmus among them), every
# lesson in both panes and every dialog (Index, search with its keyboard and
# "Not Found!", the font chooser with a pick, About, the bookmark question)
# must draw without a single missing-glyph box, at a handheld's size and a
# desktop's, for the default face, for "Noto Sans Hebrew" (no Latin letters
# or digits of its own) and for a stored face that is not installed.
# Every other test runs on the test tree's fixed fonts instead.
# Usage: check.sh TAVREL
set -u
tavrel=$1
unset FONTCONFIG_FILE FONTCONFIG_PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# One run's script: W H and whether the first-start chooser opens.
script() {
  local w=$1 h=$2 first=$3
  # The first start opens the font chooser; OK keeps the face it selected.
  [ "$first" = 1 ] && echo "key RETURN"
  for lesson in $(seq 1 36); do
    for page in 1 2 3 4 5 6; do
      echo "key NEXT"
      echo "tap $((w / 2)) $((h - 12))"
    done
    echo "command 109"
  done
  echo "command 119"
  echo "key ESCAPE"
  echo "command 116"
  echo "text qqq"
  echo "key RETURN"   # "Not Found!", shown and answered with a key
  echo "key RETURN"
  echo "key ESCAPE"
  echo "command 40004"
  echo "key ESCAPE"
  echo "command 123"
  echo "command 123"  # the question before a bookmark goes
  echo "key ESCAPE"
  echo "command 40006"
  echo "key DOWN"     # a pick: the next face, shown in the preview
  echo "key RETURN"
  echo "dump"
}

for size in 240x320 1024x768; do
  w=${size%x*} h=${size#*x}
  for face in "" "Noto Sans Hebrew" "No Such Face"; do
    reg="$work/registry.reg"
    rm -f "$reg"
    first=1
    if [ -n "$face" ]; then
      printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n"FontName"="%s"\n' "$face" > "$reg"
      first=0
    fi
    script "$w" "$h" "$first" > "$work/run.script"
    name="${face:-default face} at $size"
    if ! "$tavrel" --headless --size "$size" --registry "$reg" --script "$work/run.script" --log "$work/run.log" 2> "$work/run.stderr"; then
      echo "FAIL: $name: the run failed: $(cat "$work/run.stderr")"
      status=1
      continue
    fi
    missing=$(grep '^missing-glyphs ' "$work/run.log" | tail -n 1)
    dialogs=$(grep -c '^dialog "' "$work/run.log")
    boxes=$(grep -c '^messagebox ' "$work/run.log")
    if [ "$missing" != "missing-glyphs 0" ]; then
      echo "FAIL: $name: ${missing:-no dump}"
      status=1
    elif [ "$dialogs" -lt 8 ] || [ "$boxes" -lt 2 ]; then
      echo "FAIL: $name: the dialogs did not all open ($dialogs dialog lines, $boxes message boxes)"
      status=1
    else
      echo "ok: $name: missing-glyphs 0, $((dialogs / 2)) dialogs and $boxes message boxes drawn"
    fi
  done
done
exit $status
