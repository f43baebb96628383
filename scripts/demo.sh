#!/usr/bin/env bash
# Builds the Linux module and the stand-in host, then runs the stand-in's demo session. Installs
# only what that needs (scripts/setup.sh build standin), builds only the program and the module
# (in build/demo, without the tests), and leaves any other build tree as it was. Arguments after
# the script's name go to the stand-in: scripts/demo.sh --quiet leaves out the narration.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
"$repo/scripts/setup.sh" build standin

cmake --preset default -B "$repo/build/demo" -DTALLYSCOPE_TESTS=OFF >&2
cmake --build "$repo/build/demo" --target standin -j "$(nproc)" >&2
exec "$repo/build/demo/standin/standin" demo "$@"
