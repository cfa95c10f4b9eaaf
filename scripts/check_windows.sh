#!/usr/bin/env bash
# Checks the Windows-only code on Linux: every source that holds a Windows branch is compiled with
# mingw-w64 (syntax and types only; Qt's Linux headers stand in for the Windows ones) and the host's
# resource script is compiled with windres. Exit status 0 when all of it compiles.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
compiler=x86_64-w64-mingw32-g++-posix
windres=x86_64-w64-mingw32-windres
for tool in "$compiler" "$windres"; do
  command -v "$tool" >/dev/null || { echo "check_windows: $tool is missing (run scripts/setup.sh)" >&2; exit 1; }
done

qt=/usr/include/x86_64-linux-gnu/qt6
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Werror -Wno-attributes -DQT_NO_KEYWORDS -DUNICODE -D_UNICODE
       -DKAVREN_VERSION=\"check\" -Isrc/app -Isrc/runner -Ithird_party/onnxruntime/include
       -I$qt -I$qt/QtCore -I$qt/QtGui -I$qt/QtWidgets -I$qt/QtDBus -I$qt/QtConcurrent -I$qt/QtMultimedia
       -I/usr/include/qcoro6 -I/usr/include/qcoro6/qcoro)

failed=0
while IFS= read -r source; do
  if ! "$compiler" "${flags[@]}" "$source"; then
    echo "check_windows: $source does not compile for Windows" >&2
    failed=1
  fi
done < <(grep -rl --include='*.cpp' '_WIN32' src | sort)

out=$(mktemp)
trap 'rm -f "$out"' EXIT
if ! "$windres" -I assets/brand -I src/runner/windows src/runner/windows/tessaly.rc -O coff -o "$out"; then
  echo "check_windows: the resource script does not compile" >&2
  failed=1
fi
exit "$failed"
