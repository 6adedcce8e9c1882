#!/usr/bin/env bash
# The test command: installs what the build needs, checks that the sources follow .clang-format,
# builds the Debug preset (AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors) with
# Ninja, runs every test with CTest, builds the fuzz preset (clang, the sanitizers, the libFuzzer
# targets) and runs every fuzz target for a bounded time over its seed corpus (scripts/fuzz.sh),
# then builds the benchmarks in Release so that they keep compiling (they are run by hand).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/check-format.sh

# The compiler cache lives outside the checkout and is kept between runs; paths are taken relative
# to the checkout so that a fresh clone in another folder still finds its objects.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

cmake --preset debug
cmake --build --preset debug
ctest --preset debug "$@"

cmake --preset fuzz
cmake --build --preset fuzz
scripts/fuzz.sh

cmake --preset release
cmake --build --preset release
