#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest: in the
# normal build (build/, or $BUILD_DIR), again in a build where everything runs
# under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/, or
# $ASAN_BUILD_DIR), the engine's tests under ThreadSanitizer (build-tsan/, or
# $TSAN_BUILD_DIR), then every fuzz target for a short while
# ($FUZZ_SECONDS each, default 30; 0 leaves the fuzzing out), and last the
# Windows release under Wine (scripts/test-windows.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
asan_build=${ASAN_BUILD_DIR:-$root/build-asan}
fuzz_seconds=${FUZZ_SECONDS:-30}
started=$SECONDS
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
# Run as root, the tests that need an unprivileged user skipped: again as nobody.
"$root/scripts/unprivileged-tests.sh" "$build"

echo "== Sanitizer build: $asan_build"
BUILD_DIR=$asan_build "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNUMBROOK_SANITIZE=ON -DNUMBROOK_BUILD_BENCH=OFF
# Every finding ends the program with a report, leaks included. Qt, fontconfig
# and the offscreen platform leave nothing unreachable behind in these tests,
# so no leak needs a suppression.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$asan_build" --output-on-failure --parallel "$(nproc)"
"$root/scripts/unprivileged-tests.sh" "$asan_build"
unset ASAN_OPTIONS UBSAN_OPTIONS

# ThreadSanitizer: the engine writes its outputs from a second thread and
# makes a long shuffle's draws on another. Only the engine's tests run here
# (ThreadSanitizer does not mix with the address sanitizer, and the windows
# add nothing threaded).
tsan_build=${TSAN_BUILD_DIR:-$root/build-tsan}
echo "== ThreadSanitizer build of the engine tests: $tsan_build"
cmake -S "$root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNUMBROOK_BUILD_GUI=OFF -DNUMBROOK_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
  -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
cmake --build "$tsan_build" --parallel "$(nproc)" --target engine_tests
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
  ctest --test-dir "$tsan_build" --output-on-failure --parallel "$(nproc)" -R '^engine\.' \
  -E 'LongLists'

if ((fuzz_seconds > 0)); then
  echo "== Fuzzing, $fuzz_seconds s per target"
  "$root/scripts/fuzz.sh" -t "$fuzz_seconds" -j "$(nproc)"
fi
echo "== Windows release, tested under Wine"
BUILD_DIR=$build "$root/scripts/test-windows.sh"

echo "scripts/test.sh finished in $((SECONDS - started)) s"
