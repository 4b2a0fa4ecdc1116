#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite in build/, then the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/, then the end-to-end suites
# where the client's threads meet (connections, display, modes, backups, log queries, recorder faults) under
# ThreadSanitizer in build-tsan/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
# Widget tests use the offscreen platform; the few that start the real program need an X server.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DUBO_SANITIZE=ON -DUBO_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs" --target tests-unit
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -L unit --output-on-failure --no-tests=error -j "$jobs"

# A race report makes a ThreadSanitizer process exit with status 66, which fails the run. Qt and
# GLib are not built for the detector; tsan.supp says which of their internals it cannot judge.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DUBO_TSAN=ON -DUBO_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target e2e_connection e2e_display e2e_modes e2e_backup e2e_logs e2e_faults ubo-recorder
for suite in e2e_connection e2e_display e2e_modes e2e_backup e2e_logs e2e_faults; do
  TSAN_OPTIONS="suppressions=$PWD/tsan.supp second_deadlock_stack=1" QT_QPA_PLATFORM=offscreen \
    xvfb-run -a -s "-screen 0 1280x1024x24" "build-tsan/bin/$suite"
done
