#!/usr/bin/env bash
# The speech stream against a private PulseAudio, by hand on a built tree:
#   bench/speech_stream.sh [build/release] [rounds]
# The service (--background, the system voice) on a fresh directory speaks
# two items submitted back to back, `rounds` times. The sound server's
# playback streams and its sink are read every 50 ms; per round it prints
#   gap_ms: from the first item's stream corking (played out) to the second
#     item's stream playing;
#   start_to_start_ms: from the first item's stream playing to the second's
#     (comparable with a build that leaves played-out streams uncorked);
#   idle_ms: from the last stream corking to the sink leaving RUNNING
#     (nothing plays silence any more);
#   streams: the streams still listed at the end of the round, all corked.
set -euo pipefail
tree="$(cd "${1:-build/release}" && pwd)"
rounds="${2:-5}"
work="$(mktemp -d /tmp/tv-speech-XXXXXX)"
pulse_pid="" service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null || true
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null && wait "$pulse_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/pulse/run" "$work/pulse/state" "$work/d" "$work/r"
cat > "$work/pulse/default.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native
load-module module-null-sink sink_name=speaker sink_properties=device.form_factor=internal
set-default-sink speaker
EOF
export PULSE_SERVER="unix:$work/pulse/native"
HOME="$work/pulse" PULSE_RUNTIME_PATH="$work/pulse/run" PULSE_STATE_PATH="$work/pulse/state" \
  /usr/bin/pulseaudio -n -F "$work/pulse/default.pa" --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
  --use-pid-file=no --system=no --log-target=stderr 2>"$work/pulse.log" &
pulse_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done

cli() { "$tree/tovu" --data-dir "$work/d" "$@"; }
"$tree/tovu-service" --data-dir "$work/d" --resources "$work/r" --background >/dev/null 2>&1 &
service_pid=$!
for _ in $(seq 600); do grep -qs SERVICE_CONTROL_READY "$work/d/logs/tovu-service.log" && break; sleep 0.1; done
revision="$(cli settings get | python3 -c 'import json,sys; print(json.load(sys.stdin)["revision"])')"
echo '{"patch":{"speech":{"provider":"system"},"onboarding_completed":true}}' |
  cli settings update --params-stdin --expected-revision "$revision" --request-key "speech-bench-$$" >/dev/null

now_ms() { date +%s%3N; }
# "index corked" per playback stream, and the sink's state, one line.
sample() {
  local streams
  streams="$(pactl list sink-inputs | awk '/^Sink Input #/{i=substr($3,2)} /Corked:/{print i, $2}' | tr '\n' ' ')"
  echo "$(now_ms) sink=$(pactl list short sinks | awk '$2=="speaker"{print $NF}') $streams"
}

for round in $(seq "$rounds"); do
  log="$work/round-$round.txt"
  : > "$log"
  echo '{"text":"The first item of two, spoken in full."}' |
    cli playback speak --params-stdin --request-key "a-$round-$$" >/dev/null
  echo '{"text":"And the second one right after it."}' |
    cli playback speak --params-stdin --request-key "b-$round-$$" >/dev/null
  end=$(( $(now_ms) + 25000 ))
  while [ "$(now_ms)" -lt "$end" ]; do sample >> "$log"; sleep 0.05; done
  python3 - "$log" <<'PY'
import sys
rows = []
for line in open(sys.argv[1]):
    parts = line.split()
    t, sink = int(parts[0]), parts[1].split("=", 1)[1]
    streams = dict(zip(parts[2::2], parts[3::2]))
    rows.append((t, sink, streams))
playing, corked = {}, {}
for t, _, streams in rows:
    for index, state in streams.items():
        if state == "no":
            playing.setdefault(index, t)
        elif index in playing:
            corked.setdefault(index, t)
order = sorted(playing, key=lambda i: playing[i])
gap = playing[order[1]] - corked[order[0]] if len(order) > 1 and order[0] in corked else None
start_to_start = playing[order[1]] - playing[order[0]] if len(order) > 1 else None
last = max(corked.values()) if corked else None
idle = next((t - last for t, sink, _ in rows if last is not None and t >= last and sink != "RUNNING"), None)
end_streams = rows[-1][2] if rows else {}
print(f"streams_played={len(order)} gap_ms={gap} start_to_start_ms={start_to_start} idle_ms={idle} "
      f"left={len(end_streams)} all_corked={all(s == 'yes' for s in end_streams.values())} sink_at_end={rows[-1][1]}")
PY
done
