#!/usr/bin/env bash
# Builds the Linux module and the stand-in host, then runs the stand-in's demo session.
# Arguments after the script's name go to the stand-in.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
"$repo/scripts/setup.sh"

cmake --preset default >&2
cmake --build --preset default -j "$(nproc)" >&2
exec "$repo/build/default/standin/standin" demo "$@"
