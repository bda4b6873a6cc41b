#!/usr/bin/env bash
# The command line: help, version, refusals with exit code 2 and a message,
# a book file named alone, where the event log goes.
# Usage: cli_test.sh TAVREL MAKE_FIXTURE_BOOK
set -u
tavrel=$1
make_fixture_book=$2
status=0
check() {  # check NAME EXPECTED_CODE EXPECTED_TEXT COMMAND...
  local name=$1 want=$2 text=$3
  shift 3
  out=$("$@" 2>&1)
  code=$?
  if [ "$code" != "$want" ]; then echo "FAIL: $name: exit $code, expected $want: $out"; status=1; return; fi
  if ! grep -qF -- "$text" <<< "$out"; then echo "FAIL: $name: output lacks '$text': $out"; status=1; return; fi
  echo "ok: $name"
}
reg=$(mktemp -d)
trap 'rm -rf "$reg"' EXIT
# The desktop session running the tests must not choose the reader's screen.
unset WAYLAND_DISPLAY
check help 0 "--headless" "$tavrel" --help
# --help names the keys, each as a word of its own (F1 is not found inside
# F11): its key lines come from the command table, whose own test holds
# them to the table; these are a few of its first, middle and last rows.
help_words=$("$tavrel" --help | grep -oE -- '[A-Za-z0-9+-]+' | sort -u)
missing=""
for key in F1 Ctrl+Shift+N Ctrl+D Alt+F3 Ctrl+Q Ctrl++ Ctrl+- Ctrl+0 Space Shift+Space Tab Left Right Up Down \
  Home End Escape Enter Shift+F10; do
  grep -qxF -- "$key" <<< "$help_words" || missing+=" $key"
done
if [ -z "$missing" ]; then
  echo "ok: --help names the keys of the command table"
else
  echo "FAIL: --help lacks:$missing"; status=1
fi
check version 0 "tavrel 1." "$tavrel" --version
check unknown-option 2 "unknown option --frobnicate" "$tavrel" --frobnicate
check bad-size 2 "--size needs WxH" "$tavrel" --headless --size 12 --registry "$reg/r.reg"
# Numbers that overflow or carry anything but digits are refused, not wrapped.
for size in 4294967536x320 240x4294967616 0x320 240x8193 -240x320 +240x320 " 240x320" 240x320x 240.5x320 x320 240x; do
  check "size $size" 2 "--size needs WxH" "$tavrel" --headless --size "$size" --registry "$reg/r.reg"
done
for zoom in 4294967297 0 9 -1 2x ""; do
  check "zoom '$zoom'" 2 "--zoom needs a number from 1 to 8" "$tavrel" --zoom "$zoom" --registry "$reg/r.reg"
done
# A scale is a plain decimal from 1 to 4; nothing else is taken.
for scale in 0 -1 nan inf 1e3 4.5 1000000000000000000000 0.5 1.5x "" " 2"; do
  check "scale '$scale'" 2 "--scale needs a number from 1 to 4" "$tavrel" --headless --scale "$scale" --registry "$reg/r.reg"
done
check scale-with-zoom 2 "--scale and --zoom cannot be combined" "$tavrel" --scale 2 --zoom 2 --registry "$reg/r.reg"
check zoom-with-scale 2 "--scale and --zoom cannot be combined" "$tavrel" --zoom 1 --scale 1.5 --registry "$reg/r.reg"
# A scaled headless run says its scale in the log and its shot is in device
# pixels; the desktop's variables never scale a headless run.
printf 'shot %s\n' "$reg/scaled.png" > "$reg/shot.script"
check scale-logged 0 "scale 1.5 from --scale: screen 240x320 device 360x480" \
  "$tavrel" --headless --scale 1.5 --registry "$reg/r.reg" --script "$reg/shot.script" --log -
if [ "$(od -An -tu1 -j16 -N8 "$reg/scaled.png" | tr -s ' ')" = " 0 0 1 104 0 0 1 224" ]; then
  echo "ok: the shot at 1.5 is 360 x 480"
else
  echo "FAIL: the shot at 1.5 is not 360 x 480: $(od -An -tu1 -j16 -N8 "$reg/scaled.png")"; status=1
fi
out=$(GDK_SCALE=2 QT_SCALE_FACTOR=3 "$tavrel" --headless --registry "$reg/r.reg" --script /dev/null --log - 2>&1)
if grep -q "scale" <<< "$out"; then echo "FAIL: the environment scaled a headless run: $out"; status=1; else echo "ok: headless ignores GDK_SCALE"; fi
check size-edge 0 "" "$tavrel" --headless --size 8192X1 --registry "$reg/r.reg" --script /dev/null
check script-folder 2 "cannot read the script $reg: it is a folder" "$tavrel" --headless --registry "$reg/r.reg" --script "$reg"
# A book file larger than any pack, or one that never ends, is refused at
# once; the timeout turns a hang into a failure.
truncate -s 300M "$reg/huge.tvb"
check endless-book 2 "book pack /dev/zero: more than 4194304 bytes, more than a book pack can hold" \
  timeout 20 "$tavrel" --headless --registry "$reg/r.reg" --book /dev/zero
check huge-book 2 "huge.tvb: 314572800 bytes, more than a book pack can hold" \
  timeout 20 "$tavrel" --headless --registry "$reg/r.reg" --book "$reg/huge.tvb"
check endless-script 2 "script:1: line longer than 65536 characters" \
  timeout 20 "$tavrel" --headless --registry "$reg/r.reg" --script /dev/zero
check folder-book 2 "Is a directory" "$tavrel" --headless --registry "$reg/r.reg" --book "$reg"
check missing-value 2 "--book needs a FILE" "$tavrel" --headless --book
check missing-book 2 "no-such-book.tvb" "$tavrel" --headless --registry "$reg/r.reg" --book "$reg/no-such-book.tvb"
check missing-script 2 "cannot read the script" "$tavrel" --headless --registry "$reg/r.reg" --script "$reg/none"
check no-display 2 "tavrel --headless" env -u DISPLAY "$tavrel" --registry "$reg/r.reg"
check bad-script-line 2 "script:2: unknown line: frob" sh -c "printf 'dump\nfrob\n' | '$tavrel' --headless --registry '$reg/r.reg' --script -"
check headless-without-script 0 "" "$tavrel" --headless --registry "$reg/r.reg"
# A script's send takes what --send takes: WM_CREATE, WM_CLOSE or a pointer
# as LPARAM fail the run on their line; the messages other programs may
# send go through.
for args in "1 0 0" "16 0 0" "2 0 0" "0x112 0 0" "273 109 1" "83 0 0x10" "273 4294967296 0" "273 -1 0"; do
  check "script send refused $args" 2 "script:2: send " \
    sh -c "printf 'dump\nsend $args\n' | '$tavrel' --headless --registry '$reg/r.reg' --script -"
done
check "script send accepted" 0 "" \
  sh -c "printf 'send 273 9999 0\nsend 83 0 0\nkey ESCAPE\nsend 0x3FF 0 0\n' | '$tavrel' --headless --registry '$reg/r.reg' --script -"

# --send: only the messages other programs may send, lParam 0, numbers that
# read whole, and never with a headless run; with nobody to send to, exit 1.
check send-help 0 "--send MSG WPARAM LPARAM" "$tavrel" --help
# Its exit codes, the busy reader's 3 among them (tests/x11_desktop/instance_test.cpp
# sends under a dialog).
check send-help-busy 0 "3 the reader is busy" "$tavrel" --help
for args in "12 0 0" "16 0 0" "2 0 0" "1024 0 0" "0x112 0 0"; do
  check "send refused $args" 2 "--send accepts only the messages 1023" "$tavrel" --send $args
done
for args in "273 109 1" "83 0 0x10"; do
  check "send lparam $args" 2 "--send needs LPARAM 0" "$tavrel" --send $args
done
for args in "273 109" "273" "-1 0 0" "273 +109 0" "273 109 0x" "273 1e2 0" "4294967296 0 0" "273 0x100000000 0" "1023 0 ''"; do
  check "send numbers '$args'" 2 "--send needs MSG WPARAM LPARAM" "$tavrel" --send $args
done
check send-headless 2 "cannot be combined" "$tavrel" --headless --send 273 109 0
check send-script 2 "cannot be combined" "$tavrel" --send 1023 0 0 --script /dev/null
check send-no-display 1 "no display" env -u DISPLAY "$tavrel" --send 273 109 0
# A Wayland display that nobody serves: the start falls back to X11, and
# says what it lacks when there is no X display either; --x11 asks for X11
# alone; --send looks on the Wayland display, then on DISPLAY.
check x11-help 0 "--x11" "$tavrel" --help
check wayland-silent 2 "the Wayland compositor does not answer and DISPLAY is not set" env -u DISPLAY \
  WAYLAND_DISPLAY=nobody-here XDG_RUNTIME_DIR="$reg" "$tavrel" --registry "$reg/r.reg"
check wayland-x11-option 2 "no display to open (DISPLAY is not set)" env -u DISPLAY WAYLAND_DISPLAY=nobody-here \
  XDG_RUNTIME_DIR="$reg" "$tavrel" --x11 --registry "$reg/r.reg"
check send-wayland-nobody 1 "no reader runs on display :99" env DISPLAY=:99 WAYLAND_DISPLAY=nobody-here \
  XDG_RUNTIME_DIR="$reg" "$tavrel" --send 0x3ff 0 0
check send-wayland-only 1 "no reader runs on display nobody-here" env -u DISPLAY WAYLAND_DISPLAY=nobody-here \
  XDG_RUNTIME_DIR="$reg" "$tavrel" --send 0x3ff 0 0
check send-nobody 1 "no reader runs on display :99" env DISPLAY=:99 XDG_RUNTIME_DIR="$reg" "$tavrel" --send 0x3ff 0 0

# Settings that cannot be written: one line on stderr naming the file and the
# reason, however many values the run saves, and exit code 0. Root may write
# into a read-only folder, so that case runs only for other users; /proc
# refuses new files to root too.
mkdir "$reg/folder.reg"
touch "$reg/plain"
unwritable=("$reg/folder.reg|cannot write $reg/folder.reg: Is a directory"
            "$reg/plain/registry.reg|cannot write $reg/plain/registry.reg: Not a directory")
[ -d /proc/self ] && unwritable+=("/proc/registry.reg|cannot write /proc/registry.reg: No such file or directory")
if [ "$(id -u)" != 0 ]; then
  mkdir "$reg/read-only" && chmod 555 "$reg/read-only"
  unwritable+=("$reg/read-only/registry.reg|cannot write $reg/read-only/registry.reg: Permission denied")
fi
for case in "${unwritable[@]}"; do
  file=${case%%|*} text=${case#*|}
  err=$(printf 'command 109
key DOWN
' | "$tavrel" --headless --registry "$file" --script - 2>&1 >/dev/null)
  code=$?
  if [ "$code" != 0 ] || [ "$(grep -c registry: <<< "$err")" != 1 ] || ! grep -qF -- "$text" <<< "$err"; then
    echo "FAIL: unwritable $file: exit $code, expected 0 and one line '$text': $err"; status=1
  else
    echo "ok: unwritable $file"
  fi
done

# A damaged registry file is reported once and kept aside.
printf 'not a registry\n"Lesson"=dword:00000003\n' > "$reg/damaged.reg"
err=$("$tavrel" --headless --registry "$reg/damaged.reg" --script /dev/null 2>&1 >/dev/null)
if [ "$(grep -c "is damaged" <<< "$err")" = 1 ] && [ -f "$reg/damaged.reg.bad" ]; then
  echo "ok: damaged registry reported once"
else
  echo "FAIL: damaged registry: expected one notice and a .bad copy: $err"; status=1
fi

# Temporary files of runs killed while saving are removed at the next start;
# files that only look like them stay.
touch "$reg/left.reg.tmp-Ab12Cd" "$reg/left.reg.bad.tmp-XYZ789" "$reg/left.reg.tmp-Ab12" "$reg/left.reg.keep"
"$tavrel" --headless --registry "$reg/left.reg" --script /dev/null 2>/dev/null
if [ ! -e "$reg/left.reg.tmp-Ab12Cd" ] && [ ! -e "$reg/left.reg.bad.tmp-XYZ789" ] &&
   [ -e "$reg/left.reg.tmp-Ab12" ] && [ -e "$reg/left.reg.keep" ] && [ -s "$reg/left.reg" ]; then
  echo "ok: leftover temporary files removed"
else
  echo "FAIL: leftover temporary files: $(ls "$reg" | grep left.reg | tr '\n' ' ')"; status=1
fi

# The same script gives the same screenshot and log.
for run in 1 2; do
  printf 'dump\nshot %s/shot%s.png\n' "$reg" "$run" |
    "$tavrel" --headless --registry "$reg/same.reg" --log "$reg/log$run" --script - 2>/dev/null
done
if cmp -s "$reg/shot1.png" "$reg/shot2.png" && cmp -s "$reg/log1" "$reg/log2" && [ -s "$reg/shot1.png" ]; then
  echo "ok: deterministic"
else
  echo "FAIL: deterministic: two runs of one script differ"; status=1
fi
# A registry with a face, so that no font chooser opens at the start.
stored() {
  printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quillmark\\Tavrel (Selvandor)]\n"FontName"="Test Fixed"\n"FontSize"=dword:0000000c\n' > "$1"
}

# One version: --version, the About box and the update check's query name
# the same one.
version=$("$tavrel" --version 2>&1)
version=${version#tavrel }
stored "$reg/version.reg"
about=$(printf 'command 40004\ndump\nkey ESCAPE\ncommand 129\n' |
  "$tavrel" --headless --registry "$reg/version.reg" --log - --script - 2>&1)
if [ -n "$version" ] && grep -qF "\"Version $version\"" <<< "$about" && grep -qE "^open .*&v=$version\$" <<< "$about"; then
  echo "ok: one version ($version) in --version, the About box and the update check"
else
  echo "FAIL: version: --version says '$version'; About and the update check say: $(grep -E 'Version|^open' <<< "$about")"; status=1
fi

# The event log goes only where --log says: nothing on standard output
# without it, standard output with "-", the file otherwise.
stored "$reg/log.reg"
logged() { printf 'command 40004\nkey ESCAPE\n' | "$tavrel" --headless --registry "$reg/log.reg" --script - "$@" 2>/dev/null; }
without=$(logged)
dash=$(logged --log -)
to_file=$(logged --log "$reg/events.log")
if [ -z "$without" ] && grep -q '^dialog "' <<< "$dash" && [ -z "$to_file" ] && grep -q '^dialog "' "$reg/events.log"; then
  echo "ok: the log goes only where --log says"
else
  echo "FAIL: log: without --log '$without', with --log - '$dash', with a file '$to_file' and $(cat "$reg/events.log")"; status=1
fi

# A file named alone is the book, as with --book: the same screen for a
# pack, and for anything else the same message and exit code. /today stays
# the reader's own word, in any case.
"$make_fixture_book" "$reg/fixture.tvb" || { echo "FAIL: cannot write the fixture book"; status=1; }
stored "$reg/book.reg"
for way in alone option builtin; do
  case $way in
    alone) book=("$reg/fixture.tvb") ;;
    option) book=(--book "$reg/fixture.tvb") ;;
    builtin) book=() ;;
  esac
  cp "$reg/book.reg" "$reg/book-$way.reg"
  printf 'shot %s/book-%s.png\n' "$reg" "$way" |
    "$tavrel" --headless --registry "$reg/book-$way.reg" --script - "${book[@]}" 2>"$reg/book-$way.err"
  echo $? > "$reg/book-$way.code"
done
if [ "$(cat "$reg/book-alone.code")" = 0 ] && cmp -s "$reg/book-alone.png" "$reg/book-option.png" &&
   ! cmp -s "$reg/book-alone.png" "$reg/book-builtin.png"; then
  echo "ok: a file named alone is read as the book"
else
  echo "FAIL: a file named alone: exit $(cat "$reg/book-alone.code") $(cat "$reg/book-alone.err"), or not the book --book reads"; status=1
fi
printf 'not a book pack at all\n' > "$reg/notes.txt"
for file in "$reg/notes.txt" "$reg/no-such.tvb" "$reg"; do
  alone=$("$tavrel" --headless --registry "$reg/r.reg" "$file" 2>&1); alone_code=$?
  option=$("$tavrel" --headless --registry "$reg/r.reg" --book "$file" 2>&1); option_code=$?
  if [ "$alone_code" = 2 ] && [ "$alone_code" = "$option_code" ] && [ "$alone" = "$option" ] && [ -n "$alone" ]; then
    echo "ok: not a book: $file refused as --book refuses it"
  else
    echo "FAIL: not a book: $file alone gave $alone_code '$alone', with --book $option_code '$option'"; status=1
  fi
done
check two-books 2 "only one book can be opened" "$tavrel" --headless --registry "$reg/r.reg" "$reg/fixture.tvb" --book "$reg/fixture.tvb"
check two-files 2 "only one book can be opened" "$tavrel" --headless --registry "$reg/r.reg" "$reg/fixture.tvb" "$reg/fixture.tvb"
for word in /today /TODAY /Today; do
  check "word $word" 0 "" "$tavrel" --headless --registry "$reg/r.reg" --script /dev/null "$word"
done
exit $status
