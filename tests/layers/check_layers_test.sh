#!/usr/bin/env bash
# The layer check passes a tree whose includes point down and fails one with
# an include that points up or beside, or a room missing from src/LAYERS.
# Usage: check_layers_test.sh <check-layers script> <repository root>
set -uo pipefail
check=$1
repository=$2
failed=0

# case name, expected exit code, expected text in the output, then files as path=content
run_case() {
  local name=$1 expected=$2 text=$3; shift 3
  local tree; tree=$(mktemp -d)
  printf 'base\nmiddle\nleft right\n' >"$tree/LAYERS.in"
  mkdir -p "$tree/src/base" "$tree/src/middle" "$tree/src/left" "$tree/src/right"
  mv "$tree/LAYERS.in" "$tree/src/LAYERS"
  printf '#pragma once\n' >"$tree/src/base/a.h"
  for spec in "$@"; do
    mkdir -p "$(dirname "$tree/${spec%%=*}")"
    printf '%s\n' "${spec#*=}" >"$tree/${spec%%=*}"
  done
  local output code
  output=$(bash "$check" "$tree" 2>&1); code=$?
  if [ "$code" -ne "$expected" ] || ! grep -qF -- "$text" <<<"$output"; then
    echo "FAILED $name: exit $code (wanted $expected), output:"; echo "$output"
    failed=1
  else
    echo "ok $name"
  fi
  rm -rf "$tree"
}

run_case "includes downward pass" 0 "every include" \
  'src/middle/m.cpp=#include "src/base/a.h"' 'src/left/l.cpp=#include "src/middle/m.h"' \
  'src/left/sub/s.cpp=#include "src/left/l.h"'
run_case "an include upward fails" 1 "src/base/a.cpp:2: base includes middle, a room above it" \
  'src/base/a.cpp=#include "src/base/a.h"
#include "src/middle/m.h"'
run_case "an include beside fails" 1 "left includes right, a room beside it" \
  'src/left/l.cpp=#include "src/right/r.h"'
run_case "a room missing from the list fails" 1 "src/extra: room not named in src/LAYERS" \
  'src/extra/e.cpp=#include "src/base/a.h"'
run_case "a header counts as well as a source" 1 "src/middle/m.h:1: middle includes left" \
  'src/middle/m.h=#include "src/left/l.h"'

output=$(bash "$check" "$repository" 2>&1) || { echo "FAILED the repository: $output"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok the repository"
exit "$failed"
