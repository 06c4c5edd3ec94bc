#!/usr/bin/env bash
# test-install.sh BUILD_DIR: `make install` and `make uninstall` into a scratch DESTDIR,
# tried as a user would: the files land where they should, the installed tagloom-link
# is the optimised build and works, its manual page renders cleanly and agrees with
# --help, its bash completion offers the options --help lists, and uninstall removes it.
set -uo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$1
prefix=/opt/tagloom
failures=0
ok()   { echo "test-install: ok: $*"; }
fail() { echo "test-install: FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then ok "$what"; else fail "$what"; fi; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root
installed=$root$prefix

make -s --no-print-directory install DESTDIR="$root" PREFIX="$prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "make install"; exit 1; }

# The files, and nothing else.
expected="bin/tagloom-link
share/bash-completion/completions/tagloom-link
share/doc/tagloom-link/README.md
share/doc/tagloom-link/copyright
share/man/man1/tagloom-link.1.gz"
actual=$(cd "$root" && find . -type f | sed "s|^\./${prefix#/}/||" | sort)
check "installs exactly its five files under PREFIX" [ "$actual" = "$expected" ]

# The optimised build: no sanitizer runtime linked in, and the project's version.
program=$installed/bin/tagloom-link
check "the installed program links no sanitizer runtime" \
    bash -c '! ldd "$1" | grep -Eq "lib(asan|ubsan|tsan|lsan)" && ! nm -D "$1" | grep -q "__asan\|__ubsan"' _ "$program"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
check "--version names the project's version $version" \
    [ "$("$program" --version | head -n 1)" = "tagloom-link (Tagloom) $version" ]

# It links a page as the README says.
printf 'CREATOR=TAGLOOM 1.0\r\nKEYWORD=York\r\nLINK=/york.html\r\n\r\nKEYWORD=New York\r\nLINK=/ny.html\r\n' >"$scratch/tagloom.dat"
printf '<h1 title="New York">New York</h1>\n<p>I love <a href="/home">York</a>.</p>\n' >"$scratch/page.html"
linked=$(cd "$scratch" && "$program" --html --whole-words page.html)
check "the installed program links a page" [ "$linked" = '<h1 title="New York"><a href="/ny.html">New York</a></h1>
<p>I love <a href="/home">York</a>.</p>' ]

# The manual page: renders without a warning, has its sections, names every option.
page=$installed/share/man/man1/tagloom-link.1.gz
warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >"$scratch/page.txt")
check "man renders the page without warnings${warnings:+: $warnings}" [ -z "$warnings" ]
for section in SYNOPSIS OPTIONS "EXIT STATUS" "TABLE FILE" EXAMPLES; do
    check "the page has $section" grep -qx "$section" "$scratch/page.txt"
done
options=$("$program" --help | grep -oE -- '(^|[ ,])-(-[a-z][a-z-]*|[a-z])\b' | tr -d ' ,' | sort -u)
source=$(zcat "$page" | sed 's/\\-/-/g')
for option in $options; do
    check "the page describes $option" grep -q -- "$option\b" <<<"$source"
done

# Bash completion offers exactly the options of --help, and the code pages.
complete_words() {  # the completions bash offers for the words given, the last one unfinished
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _tagloom_link
             printf "%s\n" "${COMPREPLY[@]}"' _ "$installed/share/bash-completion/completions/tagloom-link" "$@" | sort
}
check "completion offers the options of --help" [ "$(complete_words tagloom-link -)" = "$options" ]
check "completion offers the two-byte code pages after --codepage 9" \
    [ "$(complete_words tagloom-link --codepage 9 | tr '\n' ' ')" = "932 936 949 950 " ]
check "completion offers the code pages after --codepage=125" \
    [ "$(complete_words tagloom-link --codepage = 125 | tr '\n' ' ')" = "1250 1251 1252 1253 1254 1255 1256 1257 1258 " ]
check "completion offers files after --table" \
    [ "$(cd "$scratch" && complete_words tagloom-link --table tag)" = "tagloom.dat" ]

# make uninstall takes every file away again.
make -s --no-print-directory uninstall DESTDIR="$root" PREFIX="$prefix" >"$scratch/uninstall.log" 2>&1 ||
    { cat "$scratch/uninstall.log"; fail "make uninstall"; }
check "make uninstall leaves no file behind" [ -z "$(find "$root" -type f)" ]
check "make uninstall removes the program's own documentation folder" [ ! -e "$installed/share/doc/tagloom-link" ]

[ "$failures" -eq 0 ] || { echo "test-install: $failures failed"; exit 1; }
echo "test-install: all passed"
