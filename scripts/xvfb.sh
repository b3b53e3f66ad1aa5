# Sourced by scripts and tests that need an X display of their own:
#   start_xvfb WORKDIR SIZE   starts Xvfb with -displayfd, exports DISPLAY and
#                             QT_QPA_PLATFORM=xcb, and kills Xvfb when the shell exits.
start_xvfb() {
  xvfb_fdfile="$1/displayfd"
  Xvfb -displayfd 3 -screen 0 "$2" -nolisten tcp 3>"$xvfb_fdfile" 2>"$1/xvfb.log" &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  # A minute: a busy machine starts it late.
  for _ in $(seq 1 600); do
    [ -s "$xvfb_fdfile" ] && break
    sleep 0.1
  done
  xvfb_display=$(head -n1 "$xvfb_fdfile")
  if [ -z "$xvfb_display" ]; then
    echo "Xvfb did not start" >&2
    cat "$1/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$xvfb_display"
  export QT_QPA_PLATFORM=xcb
}
