#!/usr/bin/env bash
# test-zip.sh PACKAGE.zip WINE_PREFIX: the Windows zip holds the two programs, the help
# page, the README and the licence in one folder; both programs are self-contained (no
# DLL beyond Windows' own) and carry the project's version; and tagloom-link.exe, run
# from the unpacked folder under Wine, links a file.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 2 ] || { echo "usage: $0 PACKAGE.zip WINE_PREFIX" >&2; exit 2; }
zip=$(realpath "$1") prefix=$2
failures=0
ok()   { echo "test-zip: ok: $*"; }
fail() { echo "test-zip: FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then ok "$what"; else fail "$what"; fi; }

[ -f "$zip" ] || { echo "test-zip: no package $1; run 'make package'" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
folder=$(basename "$zip" .zip)
version=${folder#tagloom-}
version=${version%-win32}

files=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
check "the zip holds one folder with the programs, help page, README and licence" [ "$files" = \
"$folder/LICENSE.txt
$folder/README.txt
$folder/help.htm
$folder/tagloom-link.exe
$folder/tagloom.exe" ]
(cd "$scratch" && cmake -E tar xf "$zip") || fail "unpacking the zip"
unpacked=$scratch/$folder

check "README.txt and LICENSE.txt have Windows line ends" \
    bash -c 'for f in "$@"; do [ "$(grep -c $'"'"'\r$'"'"' "$f")" -eq "$(wc -l <"$f")" ] || exit 1; done' _ \
    "$unpacked/README.txt" "$unpacked/LICENSE.txt"

# Each program: the subsystem it should have, and no DLL that Windows lacks.
for pair in "tagloom.exe:Windows GUI" "tagloom-link.exe:Windows CUI"; do
    exe=${pair%%:*} subsystem=${pair#*:}
    headers=$scratch/$exe.headers
    i686-w64-mingw32-objdump -p "$unpacked/$exe" >"$headers"
    check "$exe is a 32-bit $subsystem program" \
        bash -c 'grep -q "file format pei-i386" "$1" && grep -q "^Subsystem.*($2)" "$1"' _ "$headers" "$subsystem"
    foreign=$(sed -n 's/^\s*DLL Name: //p' "$headers" |
              grep -viE '^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|advapi32|ws2_32|wsock32|ole32|oleaut32|msvcrt|shlwapi)\.dll$')
    check "$exe needs no DLL beside it${foreign:+: $foreign}" [ -z "$foreign" ]
done

# The version resource of tagloom.exe carries the project's version.
resources=$scratch/tagloom.rc
i686-w64-mingw32-windres -J coff -O rc -i "$unpacked/tagloom.exe" -o "$resources" || fail "reading tagloom.exe's resources"
numbers=${version//./, *}
check "tagloom.exe's version resource says $version" \
    bash -c 'grep -Eq "^ *FILEVERSION +$2\$" "$1" && grep -Eq "^ *PRODUCTVERSION +$2\$" "$1" &&
             grep -q "VALUE \"FileVersion\", \"$3\"" "$1" && grep -q "VALUE \"ProductVersion\", \"$3\"" "$1"' \
    _ "$resources" "$numbers" "$version"

# tagloom-link.exe from the unpacked folder, as a Windows user would run it.
wine_run() { (cd "$unpacked" && "$here/wine-run.sh" --prefix "$prefix" "$@" 2>"$scratch/wine.err" | tr -d '\r'); }
check "tagloom-link.exe --version names version $version" \
    [ "$(wine_run tagloom-link.exe --version | head -n 1)" = "tagloom-link (Tagloom) $version" ]
printf 'CREATOR=TAGLOOM 1.0\r\nKEYWORD=New York\r\nLINK=/ny.html\r\n' >"$unpacked/tagloom.dat"
printf 'I love New York.\r\n' >"$unpacked/page.txt"
check "tagloom-link.exe links a file" [ "$(wine_run tagloom-link.exe page.txt)" = 'I love <a href="/ny.html">New York</a>.' ]

[ "$failures" -eq 0 ] || { echo "test-zip: $failures failed"; exit 1; }
echo "test-zip: all passed"
