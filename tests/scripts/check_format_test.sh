#!/usr/bin/env bash
# scripts/check-format on a small git tree of its own: which files it checks
# (tracked C++ sources and headers of the code folders, nothing else), what
# it lists, what --fix rewrites, and the runs it refuses.
# Usage: check_format_test.sh CHECK_FORMAT_SCRIPT CLANG_FORMAT_FILE
set -u
script=$1
style=$2
if ! command -v clang-format-14 >/dev/null; then
  echo "SKIP: clang-format-14 is not installed"
  exit 77
fi
status=0
fail() { echo "FAIL: $*"; status=1; }

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cd "$tree"
# The run outside a git tree below must not find one around the scratch folder.
export GIT_CEILING_DIRECTORIES=$(dirname "$tree")
git init -q .
mkdir scripts
cp "$script" scripts/check-format
cp "$style" .clang-format

good='int f() { return 1; }'
bad='int  f( ){return 1;}'
# One file laid out right and one wrongly, as source and header, in every
# folder the check covers; a name with a space among them.
expected=()
for dir in src platform/src/user tests/view bench fuzz tools/bookc; do
  mkdir -p "$dir"
  for ext in cpp h; do
    echo "$good" > "$dir/good.$ext"
    echo "$bad" > "$dir/bad file.$ext"
    expected+=("$dir/bad file.$ext")
  done
done
# Wrongly laid out but not the check's business: another folder, another
# extension, and a file git does not track.
mkdir -p book
echo "$bad" > book/outside.cpp
echo "$bad" > src/other.c
git add -A
echo "$bad" > src/untracked.cpp
git -c user.name=t -c user.email=t@t commit -qm fixture
# A tracked file deleted from the work tree is nothing to check.
rm platform/src/user/good.h

if [ "$(clang-format-14 --style=file src/good.cpp)" != "$good" ]; then
  fail "the fixture's good file is not what the formatter writes; the test itself needs mending"
fi

out=$(scripts/check-format 2>/dev/null)
code=$?
[ "$code" = 1 ] || fail "check: exit $code, expected 1"
want=$(printf '%s\n' "${expected[@]}" | sort)
got=$(sort <<< "$out")
[ "$got" = "$want" ] || fail "check: listed
$got
expected
$want"

out=$(scripts/check-format --fix 2>&1)
code=$?
[ "$code" = 0 ] || fail "--fix: exit $code: $out"
for file in "${expected[@]}"; do
  [ "$(cat "$file")" = "$good" ] || fail "--fix left $file as: $(cat "$file")"
done
for file in book/outside.cpp src/other.c src/untracked.cpp; do
  [ "$(cat "$file")" = "$bad" ] || fail "--fix touched $file"
done
out=$(scripts/check-format 2>&1)
code=$?
[ "$code" = 0 ] && [ -z "$out" ] || fail "check after --fix: exit $code, output: $out"

# A file formatted by hand into a wrong layout again is found again.
echo "$bad" > tools/bookc/good.h
out=$(scripts/check-format 2>/dev/null)
[ "$out" = tools/bookc/good.h ] || fail "check after a new fault listed: $out"
git checkout -q -- tools/bookc/good.h

# Runs that cannot give a verdict exit 2 and list no file.
out=$(scripts/check-format --frobnicate 2>/dev/null)
code=$?
[ "$code" = 2 ] && [ -z "$out" ] || fail "unknown option: exit $code, output: $out"
echo "BasedOnStyle: [" > .clang-format
out=$(scripts/check-format 2>/dev/null)
code=$?
[ "$code" = 2 ] && [ -z "$out" ] || fail "unreadable .clang-format: exit $code, output: $out"
cp "$style" .clang-format
rm -rf .git
out=$(scripts/check-format 2>/dev/null)
code=$?
[ "$code" = 2 ] && [ -z "$out" ] || fail "outside a git tree: exit $code, output: $out"

[ "$status" = 0 ] && echo "ok: check-format"
exit $status
