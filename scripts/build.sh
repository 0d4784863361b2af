#!/usr/bin/env bash
# Configures and builds into build/ (Release, no debug info) with Ninja and ccache.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export CCACHE_BASEDIR="$(dirname "$root")"
export CCACHE_NOHASHDIR=true
# The precompiled headers would otherwise make most compilations uncacheable.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
jobs="${JOBS:-$(nproc)}"
# Qt's code generator can miss headers added to a folder glob after the first configure: when
# the set of headers changes, start its output afresh.
stamp="$root/build/.header-list"
headers="$(cd "$root" && find app tests tools -name '*.h' | sort | sha1sum)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" != "$headers" ]; then
  find "$root/build" -maxdepth 3 -type d -name '*_autogen' -prune -exec rm -rf {} +
fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
cmake --build "$root/build" -j "$jobs"
echo "$headers" >"$stamp"
