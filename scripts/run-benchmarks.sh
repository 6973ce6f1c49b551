#!/usr/bin/env bash
# Runs every benchmark program built under <build>/bench.
set -euo pipefail
build=${1:-build}
for bench in "$build"/bench/*; do
  [ -x "$bench" ] && [ -f "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
