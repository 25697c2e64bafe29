#!/usr/bin/env bash
# Installs what is missing, builds with sanitizers and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
cmake --preset ci >/dev/null
cmake --build --preset ci
cd build/ci
ctest --output-on-failure -j"$(nproc)" "$@"
