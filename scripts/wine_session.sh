#!/usr/bin/env bash
# Runs a command with a Wine server of its own: WINEPREFIX (created when missing) gets a
# persistent server for the command's time, which is ended afterwards, however the command ends.
#   scripts/wine_session.sh PREFIX COMMAND [ARGUMENT]...
# Run it under the display the Wine programs are to use (xvfb-run -a scripts/wine_session.sh ...):
# a server started without a display makes every message box of its prefix fail.
set -euo pipefail

export WINEDEBUG=-all
export WINEPREFIX=$(realpath -m "$1")
shift
log=$WINEPREFIX.start.log
ready=$WINEPREFIX/.tallyscope-ready
mkdir -p "$WINEPREFIX"

wineserver -k 2>/dev/null || true # left over from an interrupted run
# A persistent server makes each Wine start take a twentieth of a second instead of half a second.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT

# The first Wine process of a server starts Wine's services, which live as long as the server and
# keep the output they inherited open: started here, they hold a log file and not the pipes that
# CTest reads a test's output from (CTest would wait on those for ever).
first=(wine cmd.exe /c exit)
if [[ ! -f $ready ]]; then
    # Mono and Gecko are not needed, and their installers would wait for a display.
    first=(env WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i)
fi
if ! "${first[@]}" </dev/null >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
touch "$ready"

"$@"
