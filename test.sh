#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in a normal build, the
# unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the tests of code that
# runs on more than one thread under ThreadSanitizer; then every fuzz target runs for a short
# while (tools/fuzz.sh; FUZZ_SECONDS per target, 15 by default).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
jobs=$(nproc)
# Tests on the OpenGL device fail, not skip, when no device can be made: a broken driver set-up
# must not pass as green.
export ZBVN_REQUIRE_GL=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 600)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZBVN_SANITIZE=ON -DZBVN_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs" --target game_tests game
# LeakSanitizer's exit-time tracer now and then crashes ("Tracer caught signal 11") while the GL
# driver's worker threads wind down; a real leak or fault fails every attempt, so a failed test
# gets two more tries here (the normal build above runs each test once).
(cd build-asan && ctest --output-on-failure -j "$jobs" --timeout 900 --repeat until-pass:3)

# The ThreadSanitizer build holds only the tests of threaded code (see ZBVN_TSAN in CMakeLists.txt);
# a data race fails the test that met it, in the test binary or in the game it started.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZBVN_TSAN=ON -DZBVN_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target game_tests
# This compiler's ThreadSanitizer cannot place its shadow memory under the widest address-space
# randomisation of newer kernels (vm.mmap_rnd_bits 32); the tests run without it where allowed.
norandom=()
setarch "$(uname -m)" -R true 2>/dev/null && norandom=(setarch "$(uname -m)" -R)
(cd build-tsan && "${norandom[@]}" ctest --output-on-failure -j "$jobs" --timeout 600)

# Every fuzz target from its seeds, a short smoke run each, several at once.
tools/fuzz.sh "${FUZZ_SECONDS:-15}"
