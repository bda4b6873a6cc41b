#!/usr/bin/env bash
# The scenario runner itself, on a scenario folder made here: it fails when a
# log, the whole registry or a written file differs from the folder's, or a
# value expected.reg names is stored otherwise, and --write rewrites exactly
# the expectations the folder has, from passing runs only.
# Usage: run_scenario_test.sh TAVREL RUN_SCENARIO
set -u
tavrel=$1
runner=$2
status=0
fail() { echo "FAIL: $*"; status=1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# runs NAME WANT_CODE ARGS...: runs the runner, keeps its output in $out.
runs() {
  local name=$1 want=$2
  shift 2
  out=$("$runner" "$@" 2>&1)
  local code=$?
  [ "$code" = "$want" ] || fail "$name: exit $code, expected $want: $out"
}

dir=$scratch/made-up
mkdir -p "$dir/expected-files"
# A key the reader does not know, stored before its own, holds a value of
# the same name.
printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CURRENT_USER\Software\Quillmark\Tavrel (Selvandor)]' '"FontName"="Test Fixed"' '' \
  '[HKEY_CURRENT_USER\Software\Quillmark\Other]' '"FontName"="Other Face"' > "$dir/registry.reg"
printf '%s\n' 'clip-set-text abc' 'clip-get CF_UNICODETEXT clip.txt' 'command 122' 'dump' > "$dir/run1.script"
printf '%s\n' 'command 122' > "$dir/run2.script"
# Empty expectations: run 1's log, the whole registry and the clipboard file;
# run 2 has no log to compare.
: > "$dir/run1.log"
: > "$dir/expected-whole.reg"
: > "$dir/expected-files/clip.txt"

runs "empty expectations" 1 "$tavrel" "$dir"
for message in "run 1 log differs" "registry differs" "clip.txt differs from expected-files"; do
  grep -qF "$message" <<< "$out" || fail "empty expectations: no '$message' in: $out"
done

runs "--write" 0 --write "$tavrel" "$dir"
grep -qF 'window "Tavrel (Selvandor)"' "$dir/run1.log" || fail "--write: run 1's log has no dump: $(cat "$dir/run1.log")"
grep -qF '[HKEY_CURRENT_USER\Software\Quillmark\Tavrel (Selvandor)]' "$dir/expected-whole.reg" ||
  fail "--write: expected-whole.reg: $(cat "$dir/expected-whole.reg")"
grep -q '^"Program Path"=' "$dir/expected-whole.reg" && fail "--write: expected-whole.reg names the build folder"
[ "$(iconv -f UTF-16LE -t UTF-8 "$dir/expected-files/clip.txt" | tr -d '\0')" = abc ] ||
  fail "--write: clip.txt: $(od -c "$dir/expected-files/clip.txt" | head -3)"
[ -e "$dir/run2.log" ] && fail "--write made run 2's log, which the folder did not ask for"
[ -e "$dir/clip.txt" ] && fail "--write left the run's own file in the folder"

runs "written expectations" 0 "$tavrel" "$dir"

# Each kind of expectation, once wrong, fails the check again.
for case in "run1.log|run 1 log differs" "expected-whole.reg|registry differs" \
            "expected-files/clip.txt|clip.txt differs from expected-files"; do
  file=${case%%|*} message=${case#*|}
  cp "$dir/$file" "$scratch/kept"
  echo wrong >> "$dir/$file"
  runs "wrong $file" 1 "$tavrel" "$dir"
  grep -qF "$message" <<< "$out" || fail "wrong $file: no '$message' in: $out"
  cp "$scratch/kept" "$dir/$file"
done

# expected.reg names values: each must be stored as written under the key
# line above it, a -"NAME" line must find no value of that name there, and
# the header and key lines must be there; a file that names no value checks
# nothing, and a value above every key line names no key: both fail. Lines
# are separated by | here.
key='[HKEY_CURRENT_USER\Software\Quillmark\Tavrel (Selvandor)]'
other='[HKEY_CURRENT_USER\Software\Quillmark\Other]'
for case in "0|$key|\"FontName\"=\"Test Fixed\"|" \
            "0|Windows Registry Editor Version 5.00||$key|\"FontName\"=\"Test Fixed\"|-\"NoSuchValue\"|" \
            "0|; the other key's own value|$other|\"FontName\"=\"Other Face\"|-\"Lesson\"|" \
            "1|$key|\"FontName\"=\"Other\"|registry lacks \"FontName\"=\"Other\" (stored: \"FontName\"=\"Test Fixed\")" \
            "1|$key|\"FontName\"=\"Other Face\"|registry lacks \"FontName\"=\"Other Face\" (stored: \"FontName\"=\"Test Fixed\")" \
            "1|$key|-\"FontName\"|registry holds \"FontName\", which must be absent" \
            "1|$other|-\"FontName\"|registry holds \"FontName\", which must be absent: \"FontName\"=\"Other Face\"" \
            "1|[HKEY_CURRENT_USER\Software\Other]|\"FontName\"=\"Test Fixed\"|registry lacks the line [HKEY_CURRENT_USER" \
            "1|\"FontName\"=\"Test Fixed\"|names \"FontName\"=\"Test Fixed\" above every key line" \
            "1|; nothing but a comment|names no value"; do
  want=${case%%|*} lines=${case#*|}
  message=${lines##*|} lines=${lines%|*}
  tr '|' '\n' <<< "$lines" > "$dir/expected.reg"
  runs "expected.reg $lines" "$want" "$tavrel" "$dir"
  [ -z "$message" ] || grep -qF -- "$message" <<< "$out" || fail "expected.reg $lines: no '$message' in: $out"
done
# --write gives each named value its stored line, and names no other.
printf '%s\n' "$key" '"FontName"="Other"' '-"NoSuchValue"' > "$dir/expected.reg"
runs "--write of named values" 0 --write "$tavrel" "$dir"
[ "$(cat "$dir/expected.reg")" = "$(printf '%s\n' "$key" '"FontName"="Test Fixed"' '-"NoSuchValue"')" ] ||
  fail "--write: expected.reg: $(cat "$dir/expected.reg")"

# A run that ends with another exit code fails, and --write keeps every
# expectation as it was.
cp -r "$dir" "$scratch/before"
echo 3 > "$dir/run1.exit"
echo wrong >> "$dir/run1.log"
runs "--write after a wrong exit code" 1 --write "$tavrel" "$dir"
grep -qF "run 1 exited with 0, expected 3" <<< "$out" || fail "wrong exit code: $out"
rm "$dir/run1.exit"
# Only the line added to run1.log may differ.
[ "$(tail -n 1 "$dir/run1.log")" = wrong ] || fail "--write rewrote run1.log after a failed run"
head -n -1 "$dir/run1.log" | cmp -s - "$scratch/before/run1.log" || fail "run1.log changed beyond the added line"
cmp -s "$dir/expected-whole.reg" "$scratch/before/expected-whole.reg" ||
  fail "--write rewrote expected-whole.reg after a failed run"

[ "$status" = 0 ] && echo "ok: run_scenario.sh"
exit $status
