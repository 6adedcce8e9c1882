#!/usr/bin/env bash
# The test command: installs what the build needs, builds the Debug preset (AddressSanitizer and
# UndefinedBehaviorSanitizer) with Ninja and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

cmake --preset debug
cmake --build --preset debug
ctest --preset debug "$@"
