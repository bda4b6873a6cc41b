#!/bin/sh
# Checks that hold for every file under platform/:
#   names DIR   no file names the program, its book or its maker (the layer
#               gets every such name from the program's description)
#   lengths DIR no file is longer than 700 lines
# Prints each offending line or file and fails when there is one.
set -u
check=$1
dir=$2
[ -d "$dir" ] || { echo "no folder $dir" >&2; exit 2; }
case $check in
names)
    if grep -rniE 'tavrel|tvrl|selvandor|quillmark' "$dir"; then
        echo "the platform layer names the program; take the name from its description instead" >&2
        exit 1
    fi
    ;;
lengths)
    long=$(find "$dir" -type f -exec wc -l {} + | awk '$2 != "total" && $1 > 700')
    if [ -n "$long" ]; then
        echo "$long"
        echo "files over 700 lines: split them by purpose" >&2
        exit 1
    fi
    ;;
*)
    echo "usage: $0 names|lengths DIR" >&2
    exit 2
    ;;
esac
