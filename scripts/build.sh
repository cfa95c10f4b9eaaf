#!/usr/bin/env bash
# Configures and builds one of the project's build trees: release (default), test (sanitizers),
# bench (release with the benchmark programs) or fuzz (clang with libFuzzer).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kind=${1:-release}

case $kind in
  release) flags=(-DCMAKE_BUILD_TYPE=Release -DKAVREN_BUILD_TESTS=OFF) ;;
  test)    flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DKAVREN_SANITIZE=ON) ;;
  bench)   flags=(-DCMAKE_BUILD_TYPE=Release -DKAVREN_BUILD_BENCH=ON -DKAVREN_BUILD_TESTS=OFF) ;;
  fuzz)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DKAVREN_FUZZ=ON -DKAVREN_BUILD_TESTS=OFF) ;;
  *) echo "usage: $0 [release|test|bench|fuzz]" >&2; exit 1 ;;
esac

# Compile results are shared between checkouts in different folders (a CI clone reuses them).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/$kind" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$root/build/$kind"
