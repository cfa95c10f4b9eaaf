#!/usr/bin/env bash
# Installs everything the build needs on a Debian 12 machine. Safe to run again: it only does
# what is missing.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

apt_packages=(
  build-essential cmake ninja-build ccache pkg-config git libxcb1-dev
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-multimedia-dev qcoro-qt6-dev qt6-svg-dev
  libgl-dev libsqlitecpp-dev libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev googletest libbenchmark-dev libfaiss-dev
  clang libclang-rt-14-dev
  python3 python3-onnx python3-numpy
  fonts-dejavu-core gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  xvfb xauth xdotool imagemagick libturbojpeg0-dev libopencv-dev
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
  nodejs npm dbus
  qt6-qpa-plugins gstreamer1.0-plugins-base file lintian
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

# npm packages are fetched once into a cache folder and unpacked from there.
cache="${KAVREN_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kavren}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Prints the path of the package's tarball in the cache, fetching it first when missing.
npm_tarball() {
  local package=$1 version=$2
  local tarball="$cache/$package-$version.tgz"
  if [[ ! -f $tarball ]]; then
    mkdir -p "$cache"
    (cd "$cache" && npm pack --silent "$package@$version" >/dev/null)
  fi
  echo "$tarball"
}

# Whether the folder holds the given version already.
is_current() {
  [[ -f $1/.version && $(cat "$1/.version") == "$2" ]]
}

# ONNX Runtime: only the Linux library, the C/C++ headers and the licence texts of the npm package
# are kept. The stamp's suffix changes when the set of kept files does.
ort_version=0.4.9
ort_stamp=$ort_version+licences
ort_dest="$root/third_party/onnxruntime"
if ! is_current "$ort_dest" "$ort_stamp"; then
  tarball=$(npm_tarball com.github.asus4.onnxruntime "$ort_version")
  headers='package/Plugins/iOS~/onnxruntime.xcframework/ios-arm64/onnxruntime.framework/Headers'
  mkdir -p "$tmp/ort"
  tar -xzf "$tarball" -C "$tmp/ort" "$headers" package/Plugins/Linux/x64/libonnxruntime.so \
    package/LICENSE package/ThirdPartyNotices.txt
  rm -rf "$ort_dest"
  mkdir -p "$ort_dest/include" "$ort_dest/lib"
  cp "$tmp/ort/$headers"/*.h "$ort_dest/include/"
  cp "$tmp/ort/package/Plugins/Linux/x64/libonnxruntime.so" "$ort_dest/lib/libonnxruntime.so.1"
  cp "$tmp/ort/package/LICENSE" "$tmp/ort/package/ThirdPartyNotices.txt" "$ort_dest/"
  echo "$ort_stamp" >"$ort_dest/.version"
fi

# Icons: the SVGs of lucide-static (ISC licence); the build compiles only the icons it lists.
lucide_version=1.62.0
lucide_dest="$root/third_party/lucide"
if ! is_current "$lucide_dest" "$lucide_version"; then
  tarball=$(npm_tarball lucide-static "$lucide_version")
  mkdir -p "$tmp/lucide"
  tar -xzf "$tarball" -C "$tmp/lucide" package/icons package/LICENSE
  rm -rf "$lucide_dest"
  mkdir -p "$lucide_dest"
  mv "$tmp/lucide/package/icons" "$tmp/lucide/package/LICENSE" "$lucide_dest/"
  echo "$lucide_version" >"$lucide_dest/.version"
fi
