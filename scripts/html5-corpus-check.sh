#!/usr/bin/env bash
# tagloom-link --html on a large corpus of real pages: Debian's HTML manuals (Python,
# PostgreSQL, Git, the Debian reference), each page linked under several sets of options and
# checked against a real HTML5 parser (tests/html5/compare_trees.py), then the cost of --html
# against plain linking on the same pages (tests/html5/html_cost.py).
#
#   scripts/html5-corpus-check.sh [--max-pages N] [FOLDER...]     (default: /usr/share/doc)
#
# Installs the manuals and html5lib when missing (as root). Exits with 1 on any violation.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(python3-html5lib python3-doc postgresql-doc-15 git-doc debian-reference-en)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "html5-corpus-check: missing packages: ${missing[*]}; run as root" >&2
        exit 2
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

limit=()
if [ "${1:-}" = "--max-pages" ]; then
    limit=(--max-pages "$2")
    shift 2
fi
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(/usr/share/doc)

cmake --preset bench >/dev/null
cmake --build build/bench --target tagloom-link >/dev/null
program=build/bench/src/cli/tagloom-link

status=0
/usr/bin/python3 tests/html5/compare_trees.py --program "$program" --jobs 2 "${limit[@]}" "${folders[@]}" || status=$?
/usr/bin/python3 tests/html5/html_cost.py --program "$program" "${folders[@]}"
exit $status
