#!/usr/bin/env bash
# Fails when a coroutine frame in the given binaries does not start with its resume pointer.
# g++ 12.2 puts the variable of an `if (co_await ...)` first in the frame when nothing else is
# declared at the coroutine body's top level; resuming such a coroutine jumps through that
# variable instead. Name the awaited value first: `const bool ok = co_await f(); if (ok) ...`.
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 BINARY..." >&2; exit 2; }
bad=$(printf '%s\0' "$@" | xargs -0 -P "$(nproc)" -I{} sh -c '
  readelf --debug-dump=info "$1" 2>/dev/null | awk -v file="$1" "
    /DW_TAG_/ { if (want && tag == \"member\") want = 0; tag = \"\" }
    /DW_TAG_structure_type/ { tag = \"struct\"; name = \"\"; next }
    /DW_TAG_member/ { tag = \"member\"; next }
    tag == \"struct\" && /DW_AT_name/ { name = \$NF; want = (name ~ /\\.Frame\$/); next }
    want && tag == \"member\" && /DW_AT_name/ {
      if (\$NF != \"_Coro_resume_fn\") print file \": \" name \" starts with \" \$NF
      want = 0
    }"' _ {})
if [ -n "$bad" ]; then
  echo "$bad"
  echo "Coroutine frames laid out wrongly: name the awaited value before testing it." >&2
  exit 1
fi
echo "coroutine frames: all start with their resume pointer"
