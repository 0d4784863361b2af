#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
rt="$(mktemp -d)"; chmod 700 "$rt"; export XDG_RUNTIME_DIR="$rt"
cd "$root/build"
ctest --output-on-failure -j "${JOBS:-$(nproc)}" "$@"
