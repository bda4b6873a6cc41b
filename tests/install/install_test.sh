#!/usr/bin/env bash
# The installed tree: cmake --install into a temporary prefix, then check
# that a desktop would accept what it finds there. The desktop entry and the
# AppStream metadata must pass their validators, the shared MIME type must
# make a file manager see a book pack as a book (by its name, and by its
# first bytes when renamed) and open it with the reader, the entry's StartupWMClass
# must be the WM_CLASS the installed reader really gives its window (read
# from a run on a private Xvfb server), every icon must have the size its
# folder names, the manual pages must render without a warning and cover
# every option of --help and every script line, and the installed programs
# must run.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
source=$2
failures=0
checked=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# ok NAME: says NAME passed when nothing failed since the last ok.
ok() {
  [ "$failures" = "$checked" ] && echo "ok: $*"
  checked=$failures
}

work=$(mktemp -d)
prefix=$work/prefix
# cmake --install writes the build tree's install_manifest.txt, which lists
# what a real install put where (README: uninstalling); keep it as it was.
manifest=$build/install_manifest.txt
[ -f "$manifest" ] && cp -p "$manifest" "$work/manifest.saved"
xvfb=
reader=
cleanup() {
  [ -n "$reader" ] && kill -9 "$reader" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  if [ -f "$work/manifest.saved" ]; then mv -f "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$work"
}
trap cleanup EXIT

if ! cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi

# The files.
desktop=$(ls "$prefix"/share/applications/*.desktop 2>/dev/null)
[ "$(wc -w <<< "$desktop")" = 1 ] || { echo "FAIL: expected one desktop entry, found: $desktop"; exit 1; }
app_id=$(basename "$desktop" .desktop)
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
sizes="16 32 48 64 128 256"
expected=(bin/tavrel bin/bookc "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
          "share/mime/packages/$app_id.xml" share/man/man1/tavrel.1 share/man/man1/bookc.1)
for size in $sizes; do expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png"); done
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
[ -x "$prefix/bin/tavrel" ] && [ -x "$prefix/bin/bookc" ] || fail "the programs are not executable"
ok "installed files (${#expected[@]})"

# The desktop entry: valid, with no warning, and saying what it must.
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then ok "desktop-file-validate"; else fail "desktop-file-validate: $out"; fi
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Type)" = Application ] || fail "Type is '$(key Type)'"
[ "$(key Exec)" = "tavrel %f" ] || fail "Exec is '$(key Exec)', not 'tavrel %f' (a file manager passes the book)"
[ "$(key Icon)" = "$app_id" ] || fail "Icon '$(key Icon)' is not the icons' name $app_id"
for k in 'Name\[he\]' 'Comment\[he\]' Name Comment Keywords Categories; do
  [ -n "$(key "$k")" ] || fail "the desktop entry has no $k"
done
# The Hebrew texts are in Hebrew letters: U+05D0 to U+05EA are D7 90 to
# D7 AA in UTF-8 (matched as bytes, whatever the locale).
for k in 'Name\[he\]' 'Comment\[he\]'; do
  LC_ALL=C grep -q $'\xd7[\x90-\xaa]' <<< "$(key "$k")" || fail "${k//\\/} has no Hebrew letter: $(key "$k")"
done
ok "desktop entry keys"

# The MIME type of book packs: the database built from the installed
# package alone (no type of the machine's, no user's) tells a pack by its
# name and, renamed, by its first bytes; a file that only looks like one
# is not taken. The desktop entry lists the type, so a file manager offers
# the reader for it.
mime_package=$prefix/share/mime/packages/$app_id.xml
book_type=$(sed -n 's/^ *<mime-type type="\([^"]*\)".*/\1/p' "$mime_package" 2>/dev/null)
if [ -z "$book_type" ]; then
  fail "no MIME type in $mime_package"
else
  if ! out=$(update-mime-database "$prefix/share/mime" 2>&1); then fail "update-mime-database: $out"; fi
  [ -f "$prefix/share/mime/mime.cache" ] || fail "update-mime-database made no mime.cache"
  mkdir -p "$work/files" "$work/data-home"
  cp "$build/default_book.tvb" "$work/files/book.tvb"
  cp "$build/default_book.tvb" "$work/files/renamed-book"
  printf 'TVRLBOO\n%s\n' "not a book" > "$work/files/almost"
  content_type() {
    XDG_DATA_DIRS=$prefix/share XDG_DATA_HOME=$work/data-home GIO_USE_VFS=local \
      gio info -a standard::content-type "$1" 2>/dev/null | sed -n 's/^ *standard::content-type: //p'
  }
  for file in book.tvb renamed-book; do
    type=$(content_type "$work/files/$file")
    [ "$type" = "$book_type" ] || fail "gio sees $file (a book pack) as '$type', not $book_type"
  done
  type=$(content_type "$work/files/almost")
  [ -n "$type" ] && [ "$type" != "$book_type" ] || fail "gio sees a file that is not a book pack as '$type'"
  grep -qx "MimeType=\(.*;\)\?$book_type;\(.*\)\?" "$desktop" || fail "the desktop entry does not list $book_type: $(key MimeType)"
  grep -qF "<mediatype>$book_type</mediatype>" "$metainfo" || fail "the metainfo does not provide $book_type"
  ok "MIME type $book_type: by name, by magic, in the desktop entry"
fi

# The AppStream metadata: no error, warning or remark (pedantic notes
# aside: the id's capital letter is the usual form), naming the desktop entry,
# the programs, and the version the installed reader reports.
if out=$(appstreamcli validate --no-net "$metainfo" 2>&1) && ! grep -qE '^(E|W|I):' <<< "$out"; then
  ok "appstreamcli validate"
else
  fail "appstreamcli validate: $out"
fi
grep -qF "<id>$app_id</id>" "$metainfo" || fail "the component id is not $app_id"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" || fail "the launchable is not $app_id.desktop"
for binary in tavrel bookc; do grep -qF "<binary>$binary</binary>" "$metainfo" || fail "metainfo does not provide $binary"; done
version=$("$prefix/bin/tavrel" --version) || fail "the installed tavrel --version failed"
version=${version#tavrel }
grep -qF "<release version=\"$version\"" "$metainfo" || fail "no release $version in the metainfo"
[ -n "$version" ] && ok "installed tavrel --version: $version, a release in the metainfo"
"$prefix/bin/bookc" --help > /dev/null || fail "the installed bookc --help failed"

# Every icon is a PNG of the size its folder names.
for size in $sizes; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
  [ -f "$png" ] || continue
  read -r -a header <<< "$(od -An -v -tu1 -w24 -N24 "$png")"
  signature="${header[*]:0:8}"
  width=$(( (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19] ))
  height=$(( (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23] ))
  if [ "$signature" != "137 80 78 71 13 10 26 10" ] || [ "${header[*]:12:4}" != "73 72 68 82" ]; then
    fail "icon ${size}x${size} is not a PNG"
  elif [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
    fail "icon in ${size}x${size} is ${width}x${height}"
  fi
done
ok "icon sizes"

# The manual pages render without a warning, and cover every option of the
# programs' help and every line a script may hold.
for page in tavrel bookc; do
  file=$prefix/share/man/man1/$page.1
  [ -f "$file" ] || continue
  MANWIDTH=80 man --warnings -E UTF-8 -l "$file" > "$work/$page.txt" 2> "$work/$page.err"
  [ -s "$work/$page.err" ] && fail "man warns on $page.1: $(cat "$work/$page.err")"
  out=$(groff -ww -z -man "$file" 2>&1)
  [ -n "$out" ] && fail "groff warns on $page.1: $out"
  [ -s "$work/$page.txt" ] || fail "$page.1 renders empty"
done
for option in $("$prefix/bin/tavrel" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "$option" "$work/tavrel.txt" || fail "tavrel.1 does not describe $option"
done
for command in $("$prefix/bin/bookc" --help | sed -n 's/^.*bookc \([a-z-]*\).*$/\1/p' | sort -u); do
  grep -qE -- "^ +$command([ ,]|$)" "$work/bookc.txt" || fail "bookc.1 does not describe bookc $command"
done
for line in $(grep -oE 'verb == "[a-z-]+"' "$source/platform/src/automation/script.cpp" | cut -d'"' -f2 | sort -u); do
  grep -qE -- "^ +$line( |$)" "$work/tavrel.txt" || fail "tavrel.1 does not describe the script line $line"
done
# The installed manual page renders its key list (the command table's test
# holds the page's source to the table): a few keys of it, each as a word of
# its own (rendered in ASCII, where Ctrl+\- is a plain hyphen).
man_words=$(MANWIDTH=80 man -E ascii -l "$prefix/share/man/man1/tavrel.1" 2>/dev/null | grep -oE -- '[A-Za-z0-9+-]+' | sort -u)
for key in F1 F11 Ctrl+D Alt+F3 Ctrl+Q Ctrl++ Ctrl+- Ctrl+0 Space Shift+Space Tab Shift+Tab Left Right Up Down \
  Home End Escape Enter Shift+F10; do
  grep -qxF -- "$key" <<< "$man_words" || fail "tavrel.1 does not name the key $key"
done
ok "manual pages"

# StartupWMClass is the class of the window the installed reader opens.
wm_class=$(key StartupWMClass)
mkdir -m 700 "$work/run"
Xvfb -displayfd 5 -nolisten tcp -screen 0 800x800x24 5> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
else
  display=:$(head -n1 "$work/display")
  DISPLAY=$display XDG_RUNTIME_DIR=$work/run TAVREL_REGISTRY=$work/registry.reg "$prefix/bin/tavrel" > "$work/reader.log" 2>&1 &
  reader=$!
  window=$(DISPLAY=$display timeout 20 xdotool search --sync --pid "$reader" 2>/dev/null | head -n1)
  if [ -z "$window" ]; then
    fail "the installed reader opened no window: $(cat "$work/reader.log")"
  else
    # WM_CLASS(STRING) = "instance", "class"
    class=$(DISPLAY=$display xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/\1/p')
    if [ -n "$class" ] && [ "$class" = "$wm_class" ]; then ok "StartupWMClass is the window's class \"$class\""
    else fail "StartupWMClass '$wm_class', but the window's WM_CLASS class is '$class'"; fi
  fi
  kill "$reader" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$reader" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$reader" 2>/dev/null
  wait "$reader" 2>/dev/null
  reader=
fi

[ "$failures" = 0 ]
