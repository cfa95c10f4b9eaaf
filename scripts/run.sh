#!/usr/bin/env bash
# Builds the release configuration and runs Kavren. Until the window exists this runs the
# command-line tool; arguments are passed on (for example: scripts/run.sh index ~/Pictures).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh" release
exec "$root/build/release/bin/kavren-cli" "$@"
