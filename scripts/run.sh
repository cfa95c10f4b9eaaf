#!/usr/bin/env bash
# Builds the release configuration and opens the Kavren window. Arguments are passed on to the
# program. The command-line tool is beside it: build/release/bin/kavren-cli --help
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh" release
exec "$root/build/release/bin/tessaly" "$@"
