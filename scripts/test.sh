#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test, then checks the
# installed package the way a user consumes it (CMake package and pkg-config, writer and reader, and
# the Python package's tests).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
bash "$root/scripts/setup.sh" build test

tests="$root/build/sanitize"
cmake -S "$root" -B "$tests" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKPDF_SANITIZE=ON -DKPDF_WERROR=ON
cmake --build "$tests" -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$tests" && ctest --output-on-failure -j"$jobs" --timeout 900)

# The installed package, used as hosts would use it: the examples built through the CMake package
# (find_package(KestrelPdf)) and again through pkg-config, the writer's and the reader library's, and
# the guide's examples (examples/guide).
prefix="$root/build/install"
bash "$root/scripts/build.sh" "$root/build/release" "$prefix"
examples="$root/build/examples"
cmake -S "$root/examples" -B "$examples" -DCMAKE_PREFIX_PATH="$prefix"
cmake --build "$examples"
for example in write-pages/write_pages.c:kestrelpdf read-info/read_info.c:kestrelpdfr; do
    source="${example%%:*}"
    cc -std=c99 -Wall -Wextra -Werror -o "$examples/$(dirname "$source")-pc" "$root/examples/$source" \
       $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs "${example#*:}") \
       -Wl,-rpath,"$prefix/lib"
done
"$examples/write-pages" "$examples/pages.pdf" 12
qpdf --check "$examples/pages.pdf"
"$examples/write-pages-pc" "$examples/pages-pc.pdf" 2
"$examples/read-info" "$examples/pages.pdf" | grep -x "pages: 12"
"$examples/read-info-pc" "$examples/pages-pc.pdf" | grep -x "pages: 2"
"$examples/guide/text-and-paths" "$examples/page.pdf"
qpdf --check "$examples/page.pdf"
# The Python package over the installed library (scripts/python.sh, run by build.sh): its tests.
"$root/build/venv/bin/python" -m pytest -q -p no:cacheprovider "$root/python/tests"
# The tool's manual page and completion, installed beside it.
test -f "$prefix/share/man/man1/kpdf.1" && test -f "$prefix/share/bash-completion/completions/kpdf"
echo "all tests passed"
