#!/usr/bin/env bash
# Installs what is missing, builds and starts Morvane (Stavrok): the `run`
# preset, optimised with debug information (the Debug build for development
# is the `dev` preset).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cmake --preset run >/dev/null
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR="$PWD"
# A checkout in another folder reuses what one elsewhere compiled: the build
# folder is not part of the key (paths under the checkout are made relative).
export CCACHE_NOHASHDIR=1
# The three programs and what they load at run time (Stavrok brings the
# project template ORG it writes beside itself); the test runners, the
# benchmarks and the gallery are left to ./test.sh.
cmake --build --preset run --target Stavrok Oxlund Pelvane
exec ./build/run/bin/Stavrok "$@"
