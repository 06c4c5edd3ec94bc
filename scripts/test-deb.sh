#!/usr/bin/env bash
# test-deb.sh PACKAGE.deb: the Debian package of tagloom-link holds what it should,
# installs with dpkg, works once installed, and removes without a trace.
#
# It installs into the real system, so it needs root and is skipped without it. It leaves
# the machine as it found it: it touches nothing when tagloom-link is installed already
# (by the package or by hand), removes its package however it ends (Ctrl-C included), and
# runs one at a time on the machine (a lock), because the package name is shared.
set -uo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
deb=$(realpath "$1")
failures=0
ok()   { echo "test-deb: ok: $*"; }
fail() { echo "test-deb: FAIL: $*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then ok "$what"; else fail "$what"; fi; }
skip() { echo "test-deb: skipped: $*"; exit 0; }

[ -f "$deb" ] || { echo "test-deb: no package $1; run 'make package'" >&2; exit 1; }

# What the package holds, checked without installing it.
contents=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
check "the package holds the program, manual page, completion, README and copyright" [ "$contents" = \
"./usr/bin/tagloom-link
./usr/share/bash-completion/completions/tagloom-link
./usr/share/doc/tagloom-link/README.md
./usr/share/doc/tagloom-link/copyright
./usr/share/man/man1/tagloom-link.1.gz" ]
depends=$(dpkg-deb -f "$deb" Depends)
check "it depends on the C and C++ runtimes ($depends)" \
    bash -c '[[ $1 == *"libc6 (>="* && $1 == *"libstdc++6 (>="* ]]' _ "$depends"
check "it is named tagloom-link" [ "$(dpkg-deb -f "$deb" Package)" = tagloom-link ]

[ "$(id -u)" -eq 0 ] || skip "installing the package needs root"

exec 9>/run/lock/tagloom-deb-test.lock && flock -w 600 9 || { fail "the test's lock"; exit 1; }
status() { dpkg-query -W -f='${db:Status-Status}' tagloom-link 2>/dev/null; }
case "$(status)" in
    ""|not-installed) ;;
    *) skip "tagloom-link is installed on this machine already, and left alone" ;;
esac
[ ! -e /usr/bin/tagloom-link ] || skip "/usr/bin/tagloom-link exists already, and is left alone"

# dpkg refuses at once while apt or another dpkg holds its lock: try again for a while.
run_dpkg() {
    local tries=0
    until dpkg "$@" >"$log" 2>&1; do
        if grep -q "lock" "$log" && [ $((tries += 1)) -lt 60 ]; then sleep 2; continue; fi
        cat "$log"
        return 1
    done
}
log=$(mktemp)
installed=
cleanup() {
    [ -n "$installed" ] && run_dpkg --purge tagloom-link
    rm -f "$log"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

installed=yes
check "dpkg installs the package" run_dpkg -i "$deb"
check "dpkg reports it installed" [ "$(status)" = installed ]
check "the installed tagloom-link runs" \
    bash -c '[ "$(printf "a cat\n" | /usr/bin/tagloom-link --table /dev/null)" = "a cat" ]'
check "its --version matches the package's" \
    [ "$(/usr/bin/tagloom-link --version | head -n 1)" = "tagloom-link (Tagloom) $(dpkg-deb -f "$deb" Version)" ]
if [ -e /usr/share/man/man1/tagloom-link.1.gz ]; then  # unless dpkg is set to skip manual pages
    warnings=$(MANWIDTH=80 man --warnings tagloom-link 2>&1 >/dev/null)
    check "man tagloom-link shows the page without warnings${warnings:+: $warnings}" [ -z "$warnings" ]
fi

check "dpkg removes the package" run_dpkg -r tagloom-link
installed=
check "dpkg reports it gone" bash -c 's=$(dpkg-query -W -f="\${db:Status-Status}" tagloom-link 2>/dev/null); [ -z "$s" ] || [ "$s" = not-installed ]'
left=$(for f in $contents; do [ -e "${f#.}" ] && echo "${f#.}"; done)
check "no file of it is left${left:+: $left}" [ -z "$left" ]
check "its documentation folder is gone" [ ! -e /usr/share/doc/tagloom-link ]

[ "$failures" -eq 0 ] || { echo "test-deb: $failures failed"; exit 1; }
echo "test-deb: all passed"
