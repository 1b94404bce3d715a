# Sourced by the end-to-end scripts that serve a folder with the headless program, natively or
# (with a runner, scripts/wine-run.sh) as the Windows console program under Wine.
#   serve_init PROGRAM [RUNNER]   the program, and the runner when it is the .exe; sets
#                                 serve_command, the words that run it ("${serve_command[@]}")
#   serve_path DIR                prints DIR as the program sees it (Z:\... under Wine)
#   serve_offers OPTION           whether the program's --help names OPTION
#   serve_start LOG ROOT [OPT...] starts it with --port 0; sets serve_pid and serve_port, and
#                                 writes its standard output to LOG.out, standard error to LOG.err
#   serve_stop                    Ctrl+C or SIGTERM; fails when it has not ended within 10 s
#   serve_kill                    ends it at once (for an EXIT trap)
source "$(dirname "${BASH_SOURCE[0]}")/bound-port.sh"
serve_pid=
serve_port=

serve_init() {
  serve_program=$1
  serve_runner=${2:-}
  serve_command=(${serve_runner:+"$serve_runner"} "$serve_program")
  serve_signal=TERM
  if [ -n "$serve_runner" ]; then
    serve_signal=INT # Wine turns SIGINT into the console's Ctrl+C event; SIGTERM would kill it
    "$(dirname "$serve_runner")/wine-prefix.sh" || { echo "FAIL: no Wine prefix"; return 1; }
  fi
}

serve_path() {
  if [ -n "$serve_runner" ]; then printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; else printf '%s' "$1"; fi
}

serve_offers() {
  timeout 30 "${serve_command[@]}" --help </dev/null 2>&1 | grep -q -- "$1"
}

serve_start() {
  local log=$1 root=$2
  shift 2
  : >"$log.err"
  timeout -s KILL 1800 "${serve_command[@]}" --port 0 \
    --root "$(serve_path "$root")" "$@" </dev/null >"$log.out" 2>"$log.err" &
  serve_pid=$!
  serve_port=$(bound_port "$log.err" "$serve_pid")
  if [ -z "$serve_port" ]; then
    echo "FAIL: the server did not start"
    cat "$log.err"
    return 1
  fi
}

serve_stop() {
  [ -n "$serve_pid" ] || return 0
  kill -"$serve_signal" "$serve_pid" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$serve_pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$serve_pid" 2>/dev/null; then
    serve_kill
    return 1
  fi
  wait "$serve_pid" 2>/dev/null
  serve_pid=
}

serve_kill() {
  if [ -n "$serve_pid" ]; then kill -KILL "$serve_pid" 2>/dev/null; wait "$serve_pid" 2>/dev/null; fi
  serve_pid=
}
