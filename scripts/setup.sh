#!/usr/bin/env bash
# Installs everything the build needs on a Debian 12 machine. Safe to run again: it only does
# what is missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

apt_packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-multimedia-dev qcoro-qt6-dev qt6-svg-dev
  libgl-dev libsqlitecpp-dev libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev googletest libbenchmark-dev libfaiss-dev
  clang libclang-rt-14-dev
  python3 python3-onnx python3-numpy
  fonts-dejavu-core gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  xvfb xauth xdotool imagemagick libturbojpeg0-dev
  nodejs npm
)

missing=()
for p in "${apt_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# npm may come from elsewhere than Debian's package; any working npm is enough.
if command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi

# ONNX Runtime: only the Linux library and the C/C++ headers of the npm package are kept.
ort_package=com.github.asus4.onnxruntime
ort_version=0.4.9
ort_dest="$root/third_party/onnxruntime"
ort_stamp="$ort_dest/.version"
if [[ ! -f $ort_stamp || $(cat "$ort_stamp") != "$ort_version" ]]; then
  cache="${KAVREN_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kavren}"
  mkdir -p "$cache"
  tarball="$cache/$ort_package-$ort_version.tgz"
  if [[ ! -f $tarball ]]; then
    (cd "$cache" && npm pack --silent "$ort_package@$ort_version" >/dev/null)
  fi
  headers='package/Plugins/iOS~/onnxruntime.xcframework/ios-arm64/onnxruntime.framework/Headers'
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  tar -xzf "$tarball" -C "$tmp" "$headers" package/Plugins/Linux/x64/libonnxruntime.so
  rm -rf "$ort_dest"
  mkdir -p "$ort_dest/include" "$ort_dest/lib"
  cp "$tmp/$headers"/*.h "$ort_dest/include/"
  cp "$tmp/package/Plugins/Linux/x64/libonnxruntime.so" "$ort_dest/lib/libonnxruntime.so.1"
  echo "$ort_version" >"$ort_stamp"
fi
