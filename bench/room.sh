# Sourced by bench/run.sh once its own rows are done and their servers stopped: the waiting
# room's rows, on the servers of ROOM_SERVERS started afresh (nginx with room for 20000
# connections). Uses run.sh's functions and settings; bench/README.md says what is measured.

# Every idle connection and every ab connection holds a descriptor of ours.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
NGINX_CONNECTIONS=20000
if [ "$(ulimit -n)" != unlimited ] && [ "$(ulimit -n)" -lt $((NGINX_CONNECTIONS + 64)) ]; then
  NGINX_CONNECTIONS=$(($(ulimit -n) - 64))
fi
room_servers=()
for name in $ROOM_SERVERS; do
  port=$(free_port)
  log "waiting room: starting $name on port $port"
  start_server "$name" "$port"
  room_servers+=("$name")
done

threads_of() { awk '/^Threads:/ {print $2}' "/proc/$1/status"; }

# Answered within the time? Waits for a server to have shed a flood before the next measure.
wait_answering() {
  local port=$1 i
  for i in $(seq 60); do
    if curl -s -0 -f --max-time 1 -o /dev/null "http://127.0.0.1:$port/index.html"; then return 0; fi
    sleep 0.5
  done
  log "port $port did not answer within 30 s"
}

# Threads: fresh, after a burst of half heads (closed by the client), and BURST_WAIT s later.
# First, while no other load has made any.
declare -A burst_end
for name in "${room_servers[@]}"; do
  out="$tmp/burst-$name.txt"
  record "$name" threads_fresh "$(threads_of "${pids[$name]}")"
  "$PYTHON" "$here/room_clients.py" burst 127.0.0.1 "${ports[$name]}" "$BURST" 3 >"$out" 2>&1 || true
  sleep 1
  record "$name" threads_burst "$(threads_of "${pids[$name]}")"
  burst_end[$name]=$(date +%s)
  log "$name: $(head -n 1 "$out"), $(threads_of "${pids[$name]}") threads after"
done
for name in "${room_servers[@]}"; do
  while [ "$(date +%s)" -lt $((${burst_end[$name]} + BURST_WAIT)) ]; do sleep 1; done
  record "$name" threads_later "$(threads_of "${pids[$name]}")"
  log "$name: $(threads_of "${pids[$name]}") threads ${BURST_WAIT} s after the burst"
done

# A fresh client while COUNT idle connections from 19 addresses are held. The limit serves one
# connection at a time: an idle one would hold it.
for count in $ROOM_IDLE; do
  for name in "${room_servers[@]}"; do
    if [ "$name" = limit ]; then continue; fi
    out="$tmp/room-idle-$name-$count.txt"
    "$PYTHON" "$here/room_clients.py" idle 127.0.0.1 "${ports[$name]}" "$count" "$ROOM_HOLD" \
      "$ROOM_PROBES" >"$out" 2>&1 || true
    answered=$(awk '$1 == "probe" && $3 != "none" {print $3}' "$out")
    waited=$(awk '$1 == "probe" {print $NF}' "$out")
    record "$name" "room_connected_$count" "$(awk '/^connected/ {print $2}' "$out")"
    record "$name" "room_answered_$count" "$(echo "$answered" | grep -c . || true)/$(echo "$waited" | grep -c . || true)"
    record "$name" "room_median_$count" "$(echo "$waited" | median)"
    record "$name" "room_max_$count" "$(echo "$waited" | sort -g | tail -n 1)"
    log "$name, $count idle: $(tr '\n' ' ' <"$out")"
    wait_answering "${ports[$name]}"
  done
done

# A fresh client every 3 s while 40 addresses each hold 40 idle connections, reopened as they
# close.
for name in "${room_servers[@]}"; do
  if [ "$name" = limit ]; then continue; fi
  out="$tmp/room-flood-$name.txt"
  "$PYTHON" "$here/room_clients.py" flood 127.0.0.1 "${ports[$name]}" 40 40 "$ROOM_FLOOD" 3 \
    >"$out" 2>&1 || true
  answered=$(awk '$1 == "probe" && $3 != "none" {print $3}' "$out")
  waited=$(awk '$1 == "probe" {print $NF}' "$out")
  record "$name" room_flood_answered "$(echo "$answered" | grep -c . || true)/$(echo "$waited" | grep -c . || true)"
  record "$name" room_flood_median "$(echo "$waited" | median)"
  record "$name" room_flood_max "$(echo "$waited" | sort -g | tail -n 1)"
  record "$name" room_flood_reopened "$(awk '/^reopened/ {print $2}' "$out")"
  log "$name, 40 x 40 flood: $(tr '\n' ' ' <"$out")"
  wait_answering "${ports[$name]}"
done

# ab -c 512 and 1024 from one address: served/s, and connections reset or failed.
for round in $(seq "$ROOM_ROUNDS"); do
  for c in $ROOM_AB_CONCURRENCY; do
    for name in $(SERVERS="${room_servers[*]}" turn "$round"); do
      out="$tmp/room-ab-$name-$c-$round.txt"
      ab -r -q -s 30 -n "$ROOM_REQUESTS" -c "$c" "http://127.0.0.1:${ports[$name]}/index.html" \
        >"$out" 2>&1 || true
      rps=$(awk '/^Requests per second:/ {print $4}' "$out")
      bad=$(awk '/^Failed requests:/ {print $3}' "$out")
      non2xx=$(awk '/^Non-2xx responses:/ {print $3}' "$out")
      done_=$(awk '/^Complete requests:/ {print $3}' "$out")
      echo "${rps:-nan}" >>"$tmp/room-rates-ab$c-$name"
      echo "$((${bad:-0} + ${non2xx:-0})) ${done_:-0}" >>"$tmp/room-failed-ab$c-$name"
      log "$name ab -c $c round $round: ${rps:-nan} requests/s, ${bad:-0} failed, ${non2xx:-0} non-2xx of ${done_:-0}"
      wait_answering "${ports[$name]}"
    done
  done
done

# CPU per request: utime+stime of the server process over a wrk run, over its requests.
hz=$(getconf CLK_TCK)
for round in $(seq "$ROOM_ROUNDS"); do
  for c in $ROOM_WRK_CONCURRENCY; do
    for name in $(SERVERS="${room_servers[*]}" turn "$round"); do
      out="$tmp/room-wrk-$name-$c-$round.txt"
      t0=$(cpu_ticks "${pids[$name]}")
      wrk -t 2 -c "$c" -d "${DURATION}s" -H "Connection: close" \
        "http://127.0.0.1:${ports[$name]}/index.html" >"$out" 2>&1 || true
      t1=$(cpu_ticks "${pids[$name]}")
      requests=$(awk '/requests in/ {print $1}' "$out")
      us=$(awk -v a="$t0" -v b="$t1" -v h="$hz" -v n="${requests:-0}" \
        'BEGIN {if (n > 0) printf "%.1f", (b - a) / h * 1e6 / n; else print "nan"}')
      echo "$us" >>"$tmp/room-rates-cpu$c-$name"
      log "$name wrk c=$c round $round: ${requests:-no} requests, $((t1 - t0)) ticks, $us us each"
    done
  done
done

for name in "${room_servers[@]}"; do
  for file in "$tmp"/room-rates-*-"$name"; do
    [ -e "$file" ] || continue
    measure=${file#"$tmp"/room-rates-}
    record "$name" "room_${measure%-"$name"}" "$(median <"$file")"
  done
  for c in $ROOM_AB_CONCURRENCY; do
    file="$tmp/room-failed-ab$c-$name"
    [ -e "$file" ] || continue
    record "$name" "room_failed_ab$c" \
      "$(awk '{s += $1} END {print s + 0}' "$file")/$(awk '{s += $2} END {print s + 0}' "$file")"
  done
  stop_server "${pids[$name]}"
done
