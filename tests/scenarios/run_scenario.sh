#!/usr/bin/env bash
# Runs one scenario folder against the reader, headless, and compares what
# it left with what the folder expects. A folder holds:
#   registry.reg          the registry file to start from (optional)
#   args                  extra command-line words for every run (optional)
#   runN.args             extra command-line words for run N, after args
#                         (optional)
#   runN.script           the automation script of run N (1, 2, ...)
#   runN.log              the log run N must print (optional)
#   runN.exit             the exit code run N must end with (default 0)
#   runN.stderr           a text run N's error output must contain (optional)
#   expected.reg          the stored values the scenario is about: each line
#                         "NAME"=VALUE must be in the registry file after the
#                         last run as written, under the key line above it,
#                         each line -"NAME" says that value must be absent
#                         there; other lines (the header, the keys) must be
#                         there too; blank lines and ';' comments are skipped
#   expected-whole.reg    the whole registry file after the last run, without
#                         the "Program Path" line, which names the build
#                         folder, for a scenario about everything stored
#   expected-bad          present when the damaged registry must be kept aside
#   expected-files/NAME   a file run N must have written (clip-get, shot) as
#                         NAME; runs work in a copy of the folder
# With --write, the runs' output replaces the expected logs, whole registry
# and files that the folder already has (an empty file asks for one to be
# written) and the values expected.reg names; exit codes and error texts are
# still checked, never written, and nothing is written once a run has failed
# one of them.
# Read what changed (git diff) before keeping it: see README.md.
# Usage: run_scenario.sh [--write] TAVREL SCENARIO_DIR
set -u
write=0
if [ "${1:-}" = --write ]; then
  write=1
  shift
fi
tavrel=$1
dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() { echo "FAIL: $(basename "$dir"): $*"; status=1; }
# Expectations are written only from runs that passed every other check.
writing() { [ "$write" = 1 ] && [ "$status" = 0 ]; }

# The fonts come from the test tree's fontconfig file, which ctest names in
# FONTCONFIG_FILE, so that installing or removing a font package changes
# nothing.
if [ -z "${FONTCONFIG_FILE:-}" ]; then
  echo "FAIL: $(basename "$dir"): FONTCONFIG_FILE is not set (run through ctest)"
  exit 1
fi

[ -f "$dir/registry.reg" ] && cp "$dir/registry.reg" "$work/registry.reg"
mkdir -p "$work/files" && cp -r "$dir/." "$work/files/"
extra=()
[ -f "$dir/args" ] && read -r -a extra < "$dir/args"

n=1
while [ -f "$dir/run$n.script" ]; do
  runExtra=()
  [ -f "$dir/run$n.args" ] && read -r -a runExtra < "$dir/run$n.args"
  (cd "$work/files" && "$tavrel" --headless --registry "$work/registry.reg" --log "$work/run$n.log" \
      --script "$dir/run$n.script" "${extra[@]}" "${runExtra[@]}" 2> "$work/run$n.stderr")
  code=$?
  want=0
  [ -f "$dir/run$n.exit" ] && want=$(cat "$dir/run$n.exit")
  [ "$code" = "$want" ] || fail "run $n exited with $code, expected $want: $(cat "$work/run$n.stderr")"
  if [ -f "$dir/run$n.stderr" ]; then
    grep -qF -- "$(cat "$dir/run$n.stderr")" "$work/run$n.stderr" || fail "run $n stderr lacks: $(cat "$dir/run$n.stderr")"
  fi
  if [ -f "$dir/run$n.log" ]; then
    writing && cp "$work/run$n.log" "$dir/run$n.log"
    diff -u "$dir/run$n.log" "$work/run$n.log" || fail "run $n log differs"
  fi
  n=$((n + 1))
done
[ "$n" -gt 1 ] || fail "no run1.script"

grep -v '^"Program Path"=' "$work/registry.reg" > "$work/actual.reg" 2>/dev/null
if [ -f "$dir/expected-whole.reg" ]; then
  writing && cp "$work/actual.reg" "$dir/expected-whole.reg"
  diff -u "$dir/expected-whole.reg" "$work/actual.reg" || fail "registry differs"
fi

# Compares the values expected.reg names with the stored file (the first
# file read) and prints one line per difference, or with write=1 prints
# expected.reg with each named value's stored line. A value line belongs to
# the key line above it in expected.reg; one above every key line is a
# mistake (the stored file may order its keys any way).
subset_awk='
  function name(line) { return match(line, /^"([^"\\]|\\.)*"/) ? substr(line, 1, RLENGTH) : line }
  { sub(/\r$/, "") }
  FILENAME == ARGV[1] {
    if (/^\[/) key = $0
    else if (/^"/) stored[key SUBSEP name($0)] = $0
    present[$0] = 1
    next
  }
  FNR == 1 { key = "" }
  /^\[/ { key = $0 }
  {
    if (/^"/) id = key SUBSEP name($0)
    else if (/^-"/) id = key SUBSEP name(substr($0, 2))
  }
  write { print (/^"/ && id in stored) ? stored[id] : $0; next }
  $0 == "" || /^;/ { next }
  (/^"/ || /^-"/) && key == "" { named = 1; print "expected.reg names " $0 " above every key line"; next }
  /^-"/ { named = 1; if (id in stored) print "registry holds " substr($0, 2) ", which must be absent: " stored[id]; next }
  /^"/ { named = 1; if (!(id in stored) || stored[id] != $0) print "registry lacks " $0 " (stored: " (id in stored ? stored[id] : "nothing") ")"; next }
  !($0 in present) { print "registry lacks the line " $0 }
  END { if (!write && !named) print "expected.reg names no value" }'

if [ -f "$dir/expected.reg" ]; then
  if writing; then
    awk -v write=1 "$subset_awk" "$work/actual.reg" "$dir/expected.reg" > "$work/expected.reg"
    cp "$work/expected.reg" "$dir/expected.reg"
  fi
  while IFS= read -r problem; do
    fail "$problem"
  done < <(awk -v write=0 "$subset_awk" "$work/actual.reg" "$dir/expected.reg")
fi
for expected in "$dir"/expected-files/*; do
  [ -f "$expected" ] || continue
  writing && [ -f "$work/files/$(basename "$expected")" ] && cp "$work/files/$(basename "$expected")" "$expected"
  cmp -s "$expected" "$work/files/$(basename "$expected")" || fail "$(basename "$expected") differs from expected-files"
done
if [ -f "$dir/expected-bad" ]; then
  [ -f "$work/registry.reg.bad" ] || fail "the damaged registry was not kept aside"
fi
[ $status -eq 0 ] && echo "ok: $(basename "$dir")"
exit $status
