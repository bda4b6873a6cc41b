#!/usr/bin/env bash
# Prints the key combination of each entry of the reader's accelerator table
# as the help text and the manual page write it (Ctrl+F, Alt+F3, F11,
# Ctrl++), one a line, read from the table in the given source file; exits 1
# when the table cannot be found or holds a key this script cannot name.
# Usage: accelerator_names.sh SRC/RESOURCES/UI_RESOURCES.CPP
set -u
found=0
while IFS= read -r entry; do
  flags=${entry%%,*}
  key=$(sed -E 's/^[^,]*, *([^,]+),.*/\1/' <<< "$entry")
  case $key in
    \'?\') name=${key:1:1} ;;
    VK_F[0-9]*) name=${key#VK_} ;;
    VK_OEM_PLUS|VK_ADD) name=+ ;;
    VK_OEM_MINUS|VK_SUBTRACT) name=- ;;
    *) echo "accelerator_names.sh: cannot name the key $key" >&2; exit 1 ;;
  esac
  prefix=""
  [[ $flags == *FCONTROL* ]] && prefix+="Ctrl+"
  [[ $flags == *FALT* ]] && prefix+="Alt+"
  # Shift+= is how most keyboards type +: it is written Ctrl++.
  [[ $flags == *FSHIFT* && $name != + ]] && prefix+="Shift+"
  echo "$prefix$name"
  found=1
done < <(sed -n '/Accelerators\[\] = {/,/^};/p' "$1" | grep -E '^ *\{FVIRTKEY')
[ "$found" = 1 ] || { echo "accelerator_names.sh: no accelerator table in $1" >&2; exit 1; }
