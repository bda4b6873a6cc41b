#!/usr/bin/env bash
# The command line: help, version, refusals with exit code 2 and a message.
# Usage: cli_test.sh TAVREL
set -u
tavrel=$1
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
check help 0 "--headless" "$tavrel" --help
check version 0 "tavrel 1." "$tavrel" --version
check unknown-option 2 "unknown option --frobnicate" "$tavrel" --frobnicate
check bad-size 2 "--size needs WxH" "$tavrel" --headless --size 12 --registry "$reg/r.reg"
check missing-value 2 "--book needs a FILE" "$tavrel" --headless --book
check missing-book 2 "no-such-book.tvb" "$tavrel" --headless --registry "$reg/r.reg" --book "$reg/no-such-book.tvb"
check missing-script 2 "cannot read the script" "$tavrel" --headless --registry "$reg/r.reg" --script "$reg/none"
check no-display 2 "tavrel --headless" env -u DISPLAY "$tavrel" --registry "$reg/r.reg"
check bad-script-line 2 "script:2: unknown line: frob" sh -c "printf 'dump\nfrob\n' | '$tavrel' --headless --registry '$reg/r.reg' --script -"
check headless-without-script 0 "" "$tavrel" --headless --registry "$reg/r.reg"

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
exit $status
