#!/usr/bin/env bash
# The program's start loads no store engine's libraries: those are the engine
# module's (docs/results.md). Fails when tst itself needs one of them.
set -euo pipefail
program=$1
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "no NEEDED entries read from $program" >&2; exit 1; }
heavy=$(grep -E '^lib(sqlite3|crypto|ssl|uuid|pq|gssapi|ldap|gnutls|p11-kit)' <<<"$needed" || true)
if [ -n "$heavy" ]; then
  echo "$program needs the store's libraries:" $heavy >&2
  exit 1
fi
