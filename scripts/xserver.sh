# Sourced by every script that shows windows: makes sure an X display is there.
#   source scripts/xserver.sh; orvel_need_display
# With DISPLAY set, that display is used as it is; it must answer, or the script stops with a
# message. Without one, a private Xvfb (1280x1024, 24 bits) is started. Xvfb picks a free
# display number itself (-displayfd) and reports it once it accepts connections, so two runs
# at the same time never share a server. orvel_stop_display ends the private server; callers
# with an EXIT trap of their own call it from there, the others get one that does.

orvel_xvfb_pid=""
orvel_xvfb_dir=""

orvel_display_answers() { xdpyinfo -display "$1" >/dev/null 2>&1; }

orvel_stop_display() {
  if [ -n "$orvel_xvfb_pid" ]; then
    kill "$orvel_xvfb_pid" 2>/dev/null || true
    wait "$orvel_xvfb_pid" 2>/dev/null || true
    orvel_xvfb_pid=""
  fi
  if [ -n "$orvel_xvfb_dir" ]; then rm -rf "$orvel_xvfb_dir"; orvel_xvfb_dir=""; fi
}

# orvel_need_display [--no-trap]
orvel_need_display() {
  if [ -n "${DISPLAY:-}" ]; then
    orvel_display_answers "$DISPLAY" && return 0
    echo "error: the X display $DISPLAY does not answer (unset DISPLAY to get a private Xvfb)" >&2
    exit 1
  fi
  command -v Xvfb >/dev/null || { echo "error: Xvfb is not installed (run scripts/setup.sh)" >&2; exit 1; }
  orvel_xvfb_dir="$(mktemp -d /tmp/orvel-xvfb.XXXXXX)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$orvel_xvfb_dir/display" \
    >"$orvel_xvfb_dir/log" 2>&1 &
  orvel_xvfb_pid=$!
  [ "${1:-}" == "--no-trap" ] || trap orvel_stop_display EXIT
  local number=""
  for _ in $(seq 100); do
    # Xvfb writes the number and a newline when it is ready.
    if [ "$(wc -l <"$orvel_xvfb_dir/display")" -ge 1 ]; then
      number="$(head -n1 "$orvel_xvfb_dir/display")"
      break
    fi
    kill -0 "$orvel_xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ] || ! orvel_display_answers ":$number"; then
    echo "error: could not start a private Xvfb; its output:" >&2
    cat "$orvel_xvfb_dir/log" >&2 || true
    orvel_stop_display
    exit 1
  fi
  export DISPLAY=":$number"
}
