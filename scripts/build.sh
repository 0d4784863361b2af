#!/usr/bin/env bash
# Configures and builds into build/ (Release, no debug info) with Ninja and ccache.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_BASEDIR="$(dirname "$root")"
export CCACHE_NOHASHDIR=true
jobs="${JOBS:-$(nproc)}"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
cmake --build "$root/build" -j "$jobs"
