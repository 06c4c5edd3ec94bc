#!/usr/bin/env bash
# uninstall.sh BUILD_DIR PREFIX: removes what `cmake --install BUILD_DIR --prefix PREFIX`
# installed, under $DESTDIR as the install did. The list of files comes from installing
# the same build into a scratch folder, so it holds whatever this build installs, even
# when the last install from it went elsewhere. Folders are left alone, apart from the
# program's own documentation folder once it is empty.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR PREFIX" >&2; exit 2; }
build=$1 prefix=$2
destdir=${DESTDIR:-}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
DESTDIR=$scratch cmake --install "$build" --prefix "$prefix" >/dev/null

removed=0
while IFS= read -r -d '' file; do
    target=$destdir$prefix/${file#"$scratch$prefix"/}
    if [ -e "$target" ] || [ -L "$target" ]; then
        rm -f -- "$target"
        echo "-- Removed: $target"
        removed=$((removed + 1))
    fi
done < <(find "$scratch$prefix" \( -type f -o -type l \) -print0)
while IFS= read -r -d '' dir; do
    rmdir -- "$destdir$prefix/${dir#"$scratch$prefix"/}" 2>/dev/null || true
done < <(find "$scratch$prefix" -type d -name tagloom-link -print0)
[ "$removed" -gt 0 ] || echo "-- Nothing of tagloom-link was installed under $destdir$prefix"
