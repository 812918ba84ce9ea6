#!/usr/bin/env bash
# Installs the Debian packages of the named lists in scripts/packages/ ('#' starts a comment):
#   scripts/setup.sh [LIST...]      e.g. scripts/setup.sh build test
#   build  building the library, its sibling libraries and kpdf
#   test   what the tests need besides: GoogleTest, the independent checkers, fonts, sample images
#   demo   what scripts/demo.sh needs besides the build
#   bench  what the benchmarks need besides the build
#   fuzz   clang for libFuzzer builds
#   python the Python package (scripts/python.sh)
# Without a list, every list is installed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
lists=("$@")
if [ ${#lists[@]} -eq 0 ]; then
    for file in "$here"/packages/*.txt; do lists+=("$(basename "$file" .txt)"); done
fi
files=()
for list in "${lists[@]}"; do
    file="$here/packages/$list.txt"
    if [ ! -f "$file" ]; then
        echo "setup.sh: no package list '$list' (scripts/packages/$list.txt)" >&2
        exit 2
    fi
    files+=("$file")
done
packages=$(sed -e 's/#.*//' "${files[@]}" | tr -s ' \n' ' ')
sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
missing=$(echo $missing | tr ' ' '\n' | sort -u | tr '\n' ' ')
if [ -n "${missing// /}" ]; then
    $sudo_cmd apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends $missing
fi

# A locale with a decimal comma, so the number-formatting tests can prove they ignore the locale.
if [[ " ${lists[*]} " == *" test "* ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $sudo_cmd localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: could not generate de_DE.UTF-8" >&2
fi
