#!/usr/bin/env bash
# Renders the screenshots over a demo library kept as on a studio's computer: the photos in
# /home/studio/Pictures/Archive, the data folder in /home/studio/.local/share. For the run, /home is a
# private empty folder in memory (a mount namespace of its own), so no home folder of this machine is
# seen or written, and no temporary or build path shows in the pictures.
# Usage: tools/screenshots/take_screenshots.sh SCREENSHOTS_PROGRAM OUTPUT_FOLDER [--no-model] [SCENE...]
#   e.g. tools/screenshots/take_screenshots.sh build/test/bin/screenshots docs/screenshots
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 SCREENSHOTS_PROGRAM OUTPUT_FOLDER [--no-model] [SCENE...]" >&2; exit 2; }
program=$(realpath "$1")
output=$(realpath -m "$2")
shift 2
[[ $output != /home/* ]] || { echo "$0: the output folder may not be under /home, which the run hides" >&2; exit 2; }
mkdir -p "$output"
exec unshare --map-root-user --mount bash -c \
  'mount -t tmpfs tmpfs /home && mkdir -p /home/studio && exec "$0" --studio-home /home/studio "$@"' \
  "$program" "$output" "$@"
