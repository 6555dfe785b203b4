#!/usr/bin/env bash
# Runs the Windows test programs under Wine, in a prefix of the test run's own, with a persistent
# server for the run so that each program starts at once.
#
#   wine.sh up                  makes the prefix (wineboot) with its serial ports
#                               ($TAVLO_WINE_PORTS, default COM5) and starts its server
#   wine.sh run PROGRAM ARGS    runs a program in it; its exit code passes on
#   wine.sh prefix              prints the prefix's folder
#   wine.sh port NAME           prints the link that port NAME leads to
#   wine.sh down                stops the prefix's server, waits for it and removes the prefix
#
# The prefix is $TAVLO_WINEPREFIX, else $TAVLO_WINEPREFIX_DEFAULT (the test build's own).
set -euo pipefail
export WINEPREFIX="${TAVLO_WINEPREFIX:-${TAVLO_WINEPREFIX_DEFAULT:?no Wine prefix given}}"
export WINEDEBUG=-all
# Wine keeps nothing of its own in the home folder once the prefix is given, but wants one.
export HOME="${HOME:-$WINEPREFIX}"
# No Mono or Gecko: nothing here needs them, and their install would ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY

find_tool() {
  for candidate in "$@"; do
    if command -v "$candidate" >/dev/null 2>&1; then
      command -v "$candidate"
      return 0
    fi
    if [ -x "$candidate" ]; then
      echo "$candidate"
      return 0
    fi
  done
  echo "wine.sh: none of $* found" >&2
  return 1
}
wine="$(find_tool wine64 /usr/lib/wine/wine64 wine)"
server="$(find_tool wineserver /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver)"
export WINESERVER="$server"

case "${1:-}" in
  up)
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # Persistent until `down`: the programs of the run share the server and its services.
    # Neither the server nor the services wineboot starts may hold the caller's output open.
    "$server" -p </dev/null >/dev/null 2>&1
    boot() {
      "$wine" wineboot "$@" </dev/null >>"$WINEPREFIX.boot.log" 2>&1 || {
        cat "$WINEPREFIX.boot.log" >&2
        exit 1
      }
    }
    boot --init
    # The serial ports of the tests: each a link under serial/ that the test points at its
    # pseudo-terminal. The system lists a port only when it is in the registry as the prefix's
    # services start, and takes the graphics driver as they start, so they start again.
    mkdir -p "$WINEPREFIX/serial"
    for port in ${TAVLO_WINE_PORTS:-COM5}; do
      link="$WINEPREFIX/serial/${port,,}"
      ln -sfn /dev/null "$link"
      "$wine" reg add 'HKLM\Software\Wine\Ports' /v "$port" /t REG_SZ /d "$link" /f \
        </dev/null >>"$WINEPREFIX.boot.log" 2>&1
    done
    # Windows without a display: the null graphics driver.
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f \
      </dev/null >>"$WINEPREFIX.boot.log" 2>&1
    "$server" -k
    "$server" -w
    "$server" -p </dev/null >/dev/null 2>&1
    boot --restart
    ;;
  run)
    shift
    exec "$wine" "$@"
    ;;
  prefix)
    echo "$WINEPREFIX"
    ;;
  port)
    echo "$WINEPREFIX/serial/${2,,}"
    ;;
  down)
    if [ -d "$WINEPREFIX" ]; then
      "$server" -k || true
      "$server" -w || true
      rm -rf "$WINEPREFIX" "$WINEPREFIX.boot.log"
    fi
    ;;
  *)
    echo "usage: wine.sh up|run PROGRAM...|prefix|down" >&2
    exit 2
    ;;
esac
