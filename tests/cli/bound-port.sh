# Sourced by the scripts that start the headless program with --port 0.
# bound_port FILE PID [TENTHS]: prints the port that the program's start line in FILE (its
# standard error) names, once it is there; fails when PID ends first or after TENTHS tenths of a
# second (default 100). A console program under Wine may end the line with CR LF.
bound_port() {
  local file=$1 pid=$2 tries=${3:-100} port
  for _ in $(seq "$tries"); do
    port=$(sed -n 's|^zarnwebserver: serving .* at http://127\.0\.0\.1:\([0-9]*\)/\r*$|\1|p' "$file")
    if [ -n "$port" ]; then echo "$port"; return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
