#!/usr/bin/env bash
# The README's two commands build once: scripts/run and then scripts/test
# configure build/ alike, so the second recompiles nothing the first built.
# cmake and ctest are stood in for by recorders, so nothing is built here.
set -uo pipefail
source_dir=$1
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
for tool in cmake ctest; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$tool" "$stubs" > "$stubs/$tool"
  chmod +x "$stubs/$tool"
done
configured() { grep -E '^cmake -S ' "$stubs/calls"; }

PATH="$stubs:$PATH" "$source_dir/scripts/run" </dev/null >/dev/null 2>&1
run=$(configured)
: > "$stubs/calls"
PATH="$stubs:$PATH" TST_JOBS=1 "$source_dir/scripts/test" </dev/null >/dev/null 2>&1
test=$(configured)

if [ -z "$run" ] || [ "$run" != "$test" ]; then
  echo "scripts/run configures:  $run"
  echo "scripts/test configures: $test"
  exit 1
fi
echo "both configure: $run"
