#!/usr/bin/env bash
# A virtual X display with a window manager, for walking the program as a
# user does (see docs/DEVELOPMENT.md, "Walking the program on a real display").
#
#   scripts/screen.sh start [WIDTHxHEIGHT]   a new display (default 1600x1000); its name
#                                           goes into SCREEN_DIR/state/display
#   scripts/screen.sh run PROGRAM [ARGS...]   starts PROGRAM on it, in the background
#   scripts/screen.sh shot NAME               the whole screen as NAME.png
#   scripts/screen.sh window TITLE NAME       the first visible window titled TITLE as NAME.png
#   scripts/screen.sh stop                    ends what start and run began
#
# Everything lives in SCREEN_DIR (default: .screen in the current folder,
# always made absolute): the display number, the process ids, the logs, and
# a fresh HOME for the programs run on it. Programs run with
# LANG=ja_JP.UTF-8. Needs Xvfb, openbox, xdotool and import (ImageMagick),
# which scripts/setup.sh installs.
set -euo pipefail

dir="$(realpath -m "${SCREEN_DIR:-.screen}")"
state="$dir/state"

die() {
  echo "screen.sh: $*" >&2
  exit 1
}

need() {
  command -v "$1" >/dev/null 2>&1 || die "$1 is missing (run scripts/setup.sh)"
}

display_of() {
  [ -f "$state/display" ] || die "no display started in $dir (scripts/screen.sh start)"
  cat "$state/display"
}

# The first display number with neither a lock file nor a socket.
free_display() {
  local n=20
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do
    n=$((n + 1))
  done
  echo "$n"
}

remember_pid() {
  echo "$1" >>"$state/pids"
}

cmd_start() {
  local size="${1:-1600x1000}"
  [[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || die "size must read WIDTHxHEIGHT, not '$size'"
  need Xvfb
  need xdpyinfo
  if [ -f "$state/display" ]; then
    die "a display is already started in $dir ($(cat "$state/display")); stop it first"
  fi
  mkdir -p "$state" "$dir/home/.config"
  local n
  n="$(free_display)"
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp -dpi 96 >"$state/xvfb.log" 2>&1 &
  remember_pid $!
  local tries=0
  until xdpyinfo -display ":$n" >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
      cmd_stop >/dev/null 2>&1 || true
      die "Xvfb did not come up on :$n (see $state/xvfb.log)"
    fi
    sleep 0.1
  done
  echo ":$n" >"$state/display"
  if command -v openbox >/dev/null 2>&1; then
    DISPLAY=":$n" HOME="$dir/home" openbox >"$state/openbox.log" 2>&1 &
    remember_pid $!
  else
    echo "screen.sh: openbox is missing: windows get no frames (run scripts/setup.sh)" >&2
  fi
  echo "DISPLAY=:$n"
}

cmd_run() {
  [ $# -ge 1 ] || die "run needs a program"
  local d
  d="$(display_of)"
  local log="$state/run-$(date +%H%M%S)-$$.log"
  # A fresh user: settings, documents and backups under SCREEN_DIR/home.
  env DISPLAY="$d" HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" \
    LANG=ja_JP.UTF-8 LANGUAGE=ja LC_ALL= "$@" >"$log" 2>&1 &
  remember_pid $!
  echo "started $1 (pid $!, log $log)"
}

cmd_shot() {
  [ $# -eq 1 ] || die "shot needs a name"
  need import
  local d
  d="$(display_of)"
  import -display "$d" -window root "$1.png"
  echo "$1.png"
}

cmd_window() {
  [ $# -eq 2 ] || die "window needs a title and a name"
  need xdotool
  need import
  local d id
  d="$(display_of)"
  id="$(DISPLAY="$d" xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)"
  [ -n "$id" ] || die "no visible window titled '$1'"
  import -display "$d" -window "$id" "$2.png"
  echo "$2.png"
}

cmd_stop() {
  [ -f "$state/pids" ] || {
    rm -f "$state/display"
    return 0
  }
  # Newest first: the programs, then the window manager, the server last.
  local pid
  for pid in $(tac "$state/pids"); do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $(tac "$state/pids"); do
    local tries=0
    while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 50 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
  done
  rm -f "$state/pids" "$state/display"
  echo "stopped"
}

case "${1:-}" in
  start) shift; cmd_start "$@" ;;
  run) shift; cmd_run "$@" ;;
  shot) shift; cmd_shot "$@" ;;
  window) shift; cmd_window "$@" ;;
  stop) shift; cmd_stop ;;
  *) sed -n '2,/^set /{/^#/p}' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
