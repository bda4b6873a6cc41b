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
#   expected.reg          the registry file after the last run, without the
#                         "Program Path" line, which names the build folder
#   expected-bad          present when the damaged registry must be kept aside
#   expected-files/NAME   a file run N must have written (clip-get, shot) as
#                         NAME; runs work in a copy of the folder
# With --write, the runs' output replaces the expected logs, registry and
# files that the folder already has (an empty file asks for one to be
# written); exit codes and error texts are still checked, never written, and
# nothing is written once a run has failed one of them.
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

if [ -f "$dir/expected.reg" ]; then
  grep -v '^"Program Path"=' "$work/registry.reg" > "$work/actual.reg" 2>/dev/null
  writing && cp "$work/actual.reg" "$dir/expected.reg"
  diff -u "$dir/expected.reg" "$work/actual.reg" || fail "registry differs"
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
