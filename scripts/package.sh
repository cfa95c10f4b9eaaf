#!/usr/bin/env bash
# Builds the Debian package in a release tree of its own that holds only the installed programs:
# build/package/kavren_<version>_<arch>.deb.
# --check then treats it as a new machine would, and needs root for that: lintian without errors,
# dpkg -i, the libraries resolved from /usr/lib/kavren, kavren-cli --help and status from /usr/bin
# on a fresh home folder, the installed kavren on a virtual X display until its window "Kavren"
# shows, closed as a window manager does with exit status 0, then purge with no file of the package
# left behind. The package is purged on every way out, so the machine is left as it was.
# Usage: scripts/package.sh [--check]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tree=$root/build/package
started=$(date +%s)

case ${1:-} in
  --check) check=true ;;
  '') check=false ;;
  *) echo "usage: $0 [--check]" >&2; exit 1 ;;
esac
if $check; then
  [[ $(id -u) == 0 ]] || { echo "package: --check installs the package, run it as root" >&2; exit 1; }
  if dpkg-query -W -f='${Status}' kavren 2>/dev/null | grep -q 'ok installed'; then
    echo "package: kavren is installed already; purge it before the check (dpkg --purge kavren)" >&2
    exit 1
  fi
fi

# Compile results are shared with other checkouts in other folders (a CI clone reuses them).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
bash "$root/scripts/setup.sh"
# Debian's hardening flags (those of dpkg-buildflags) on top of the release build.
link_hardening="-Wl,-z,relro -Wl,-z,now"
cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVREN_BUILD_TESTS=OFF -DKAVREN_BUILD_BENCH=OFF \
  -DKAVREN_BUILD_TREE_MODEL_PLACES=OFF \
  -DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection" \
  -DCMAKE_EXE_LINKER_FLAGS="$link_hardening" -DCMAKE_SHARED_LINKER_FLAGS="$link_hardening" >/dev/null
cmake --build "$tree"
rm -f "$tree"/kavren_*.deb
(cd "$tree" && cpack >"$tree/cpack.log") || { cat "$tree/cpack.log" >&2; exit 1; }
deb=$(echo "$tree"/kavren_*.deb)
echo "package: $deb ($(du -h "$deb" | cut -f1))"
$check || exit 0

fail() { echo "package check: $*" >&2; exit 1; }

work=$(mktemp -d)
cleanup() {
  if dpkg-query -W -f='${Status}' kavren 2>/dev/null | grep -q 'ok installed\|config-files'; then
    dpkg --purge kavren >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "package check: lintian"
lint_status=0
lint=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1) || lint_status=$?
grep -v 'running with root privileges' <<<"$lint" || true
((lint_status == 0)) || fail "lintian found errors"

# The package's paths that are not on the machine yet: after the purge none may be left.
dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | sed 's|/$||' | grep -v '^$' >"$work/contents"
while read -r path; do [[ -e $path || -L $path ]] || echo "$path"; done <"$work/contents" >"$work/new-paths"

echo "package check: dpkg -i"
if ! dpkg -i "$deb"; then
  echo "package check: installing the missing dependencies"
  DEBIAN_FRONTEND=noninteractive apt-get install -f -y -q
fi
dpkg-query -W -f='${Status}' kavren | grep -q 'install ok installed' || fail "kavren is not installed"

for binary in /usr/bin/kavren /usr/bin/kavren-cli; do
  libraries=$(env -u LD_LIBRARY_PATH ldd "$binary")
  ! grep -q 'not found' <<<"$libraries" || fail "$binary misses libraries: $libraries"
  for library in libapp.so libonnxruntime.so.1; do
    found=$(awk -v name="$library" '$1 == name {print $3}' <<<"$libraries")
    [[ -n $found && $(realpath "$found") == /usr/lib/kavren/$library ]] ||
      fail "$binary does not take $library from /usr/lib/kavren: $libraries"
    echo "$binary: $library => $found"
  done
done

# A new user: an empty home folder and an empty working folder, so nothing of this checkout is found;
# model files where a build tree looks are ignored by the installed programs.
home=$work/home
for place in assets/models test/fixtures/models; do
  mkdir -p "$home/$place"
  cp "$root/test/fixtures/models/clip_vit_b32.onnx" "$home/$place/"
done
user_env=(env -u LD_LIBRARY_PATH -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$home")
(cd "$home" && "${user_env[@]}" kavren-cli --help) || fail "kavren-cli --help failed"
status=$(cd "$home" && "${user_env[@]}" kavren-cli status) || fail "kavren-cli status failed"
echo "$status"
if [[ ! -e /usr/share/kavren/models/clip_vit_b32.onnx ]]; then
  grep -q '^Model: *not loaded' <<<"$status" || fail "kavren-cli status does not say that no model is loaded"
fi

# Starts the installed program, waits for its window, closes it at once (as an impatient user or a
# window manager would, also while start-up work still runs) and returns the program's exit status.
open_and_close_window() {
  local home=$1 close_window=$2
  (cd "$home" && exec "${@:3}" kavren) >"$home/kavren.log" 2>&1 &
  local pid=$! id
  id=$(timeout 60 xdotool search --sync --onlyvisible --name '^Kavren$' | head -1) || true
  if [[ -z $id ]]; then
    kill "$pid" 2>/dev/null || true
    echo "no window titled Kavren within 60 seconds" >&2
    return 1
  fi
  echo "window $id shown"
  /usr/bin/python3 "$close_window" "$id"
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { kill "$pid"; echo "still running 30 seconds after closing" >&2; }
  wait "$pid"
}
echo "package check: kavren on a virtual display"
xvfb-run -a -s "-screen 0 1280x800x24" \
  bash -c "$(declare -f open_and_close_window); open_and_close_window \"\$@\"" _ \
  "$home" "$root/scripts/close_window.py" "${user_env[@]}" \
  || { cat "$home/kavren.log" >&2; fail "kavren did not show its window and exit with status 0"; }
echo "kavren exited with status 0"

echo "package check: dpkg --purge"
dpkg --purge kavren
left=$(while read -r path; do [[ -e $path || -L $path ]] && echo "$path"; done <"$work/new-paths" || true)
[[ -z $left ]] || fail "left after the purge: $left"
echo "none of the package's $(wc -l <"$work/new-paths") new paths is left"
echo "package check passed in $(($(date +%s) - started)) seconds"
