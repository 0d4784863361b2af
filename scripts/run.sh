#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. Without CALVORA_API_BASE set, a
# local stand-in of the online service is started first with one owner account, whose e-mail
# and password are printed, so that a fresh machine can sign in. CALVORA_DEV_SHOP_MODE=online
# makes that account's shop an online one, which syncs with the stand-in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
if [ -z "${CALVORA_API_BASE:-}" ]; then
  info="$(mktemp)"
  "$root/build/tools/calvora-devservice" --mode "${CALVORA_DEV_SHOP_MODE:-offline}" >"$info" &
  svc=$!
  trap 'kill $svc 2>/dev/null || true; rm -f "$info"' EXIT
  for _ in $(seq 1 50); do grep -q '^password ' "$info" && break; sleep 0.1; done
  export CALVORA_API_BASE="$(sed -n 's/^base //p' "$info")"
  echo "Local development service at $CALVORA_API_BASE"
  echo "Sign in with:  email $(sed -n 's/^email //p' "$info")   password $(sed -n 's/^password //p' "$info")"
fi
"$root/build/app/host/Calvora" "$@"
