#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer, runs every test, then checks the
# installed package the way a user consumes it (CMake package and pkg-config).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"
bash "$root/scripts/setup.sh"

tests="$root/build/sanitize"
cmake -S "$root" -B "$tests" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKPDF_SANITIZE=ON -DKPDF_WERROR=ON
cmake --build "$tests" -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$tests" && ctest --output-on-failure -j"$jobs" --timeout 900)

# The installed package, used as a host would use it.
prefix="$root/build/install"
bash "$root/scripts/build.sh" "$root/build/release" "$prefix"
cmake -S "$root/examples/write-pages" -B "$root/build/example" -DCMAKE_PREFIX_PATH="$prefix"
cmake --build "$root/build/example"
"$root/build/example/write-pages" "$root/build/example/pages.pdf" 12
qpdf --check "$root/build/example/pages.pdf"
cc -o "$root/build/example/write-pages-pc" "$root/examples/write-pages/write_pages.c" \
   $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs kestrelpdf) -Wl,-rpath,"$prefix/lib"
"$root/build/example/write-pages-pc" "$root/build/example/pages-pc.pdf" 2
echo "all tests passed"
