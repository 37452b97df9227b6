#!/bin/sh
# The resident memory of the real tovu-service with its workers
# (--background) on an empty data directory, nothing connected, 30 s after
# it is ready: total, anonymous and file-backed (/proc/<pid>/smaps_rollup),
# in MiB, over three runs (median, min and max). With --libraries it also
# lists the mapped files of the last run by resident size.
#
#   bench/idle_rss.sh [--libraries] [SERVICE]   (default build/release/tovu-service)
#
# Target: rss_mib <= 50.
set -eu
libraries=0
if [ "${1:-}" = "--libraries" ]; then libraries=1; shift; fi
service=${1:-build/release/tovu-service}
[ -x "$service" ] || { echo "no service program at $service" >&2; exit 2; }
runs=${TOVU_BENCH_RUNS:-3}
settle=${TOVU_BENCH_SETTLE:-30}
root=$(mktemp -d /tmp/tv-idle-rss-XXXXXX)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT INT TERM

kib() { awk -v key="$1" '$1 == key { print $2 }' "/proc/$pid/smaps_rollup"; }

: > "$root/figures"
i=0
while [ "$i" -lt "$runs" ]; do
  i=$((i + 1))
  rm -rf "$root/d" "$root/r"
  mkdir -p "$root/d" "$root/r"
  env -i PATH="$PATH" HOME="$HOME" LANG="${LANG:-C.UTF-8}" \
    "$service" --data-dir "$root/d" --resources "$root/r" --background >/dev/null 2>&1 &
  pid=$!
  waited=0
  until grep -q SERVICE_CONTROL_READY "$root/d/logs/tovu-service.log" 2>/dev/null; do
    sleep 0.1
    waited=$((waited + 1))
    [ "$waited" -lt 300 ] || { echo "the service did not get ready" >&2; exit 1; }
    kill -0 "$pid" 2>/dev/null || { echo "the service ended" >&2; exit 1; }
  done
  sleep "$settle"
  rss=$(kib Rss:)
  anon=$(kib Anonymous:)
  echo "$rss $anon $((rss - anon))" >> "$root/figures"
  if [ "$libraries" = 1 ] && [ "$i" = "$runs" ]; then
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anonymous]" }
         $1 == "Rss:" { rss[name] += $2 }
         END { for (n in rss) if (rss[n] >= 256) printf "%8.1f  %s\n", rss[n] / 1024, n }' \
      "/proc/$pid/smaps" | sort -rn
  fi
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
done

stat() {
  sort -n | awk '{ v[NR] = $1 } END { printf "%.1f (%.1f-%.1f)", v[int((NR + 1) / 2)] / 1024, v[1] / 1024, v[NR] / 1024 }'
}
printf 'rss_mib %s\n' "$(cut -d' ' -f1 "$root/figures" | stat)"
printf 'anon_mib %s\n' "$(cut -d' ' -f2 "$root/figures" | stat)"
printf 'file_mib %s\n' "$(cut -d' ' -f3 "$root/figures" | stat)"
