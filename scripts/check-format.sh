#!/usr/bin/env bash
# Checks that every C++ source of the tree follows .clang-format; names the files that do not.
set -euo pipefail
cd "$(dirname "$0")/.."

report=$(git ls-files -z '*.cpp' '*.h' |
         xargs -0 -P "$(nproc)" -n 25 clang-format --dry-run --Werror 2>&1 >/dev/null) || true
if [ -n "$report" ]; then
  echo "Not formatted by .clang-format (run clang-format -i on them):" >&2
  printf '%s\n' "$report" | grep -oE '^[^:]+\.(cpp|h)' | sort -u | sed 's/^/  /' >&2
  exit 1
fi
