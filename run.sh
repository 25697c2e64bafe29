#!/usr/bin/env bash
# Installs what is missing, builds and starts Morvane (Stavrok).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake --preset dev >/dev/null
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
cmake --build --preset dev
exec ./build/dev/bin/Stavrok "$@"
