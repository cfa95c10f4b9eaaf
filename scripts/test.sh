#!/usr/bin/env bash
# Builds the sanitizer configuration and runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh" test
cd "$root/build/test"
ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@"
