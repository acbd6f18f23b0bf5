#!/usr/bin/env bash
# Runs a command against a private PulseAudio server whose only sink is a null
# sink, so that playback can be tested without sound hardware. The command sees
# PULSE_SERVER, ZOVIRAVA_PULSE_SINK (record its ".monitor" with parec) and
# ZOVIRAVA_PULSE_TEST=1. Exits 77 (a skip for CTest) when PulseAudio is missing.
#   scripts/with-pulse.sh COMMAND [ARGS...]
set -uo pipefail

if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
  echo "with-pulse: pulseaudio and pulseaudio-utils are not installed (scripts/install-deps.sh)" >&2
  exit 77
fi

dir="$(mktemp -d /tmp/zovirava-pulse.XXXXXX)"
sink=zovirava_null
server=""
keeper=""
cleanup() {
  [ -n "$keeper" ] && kill "$keeper" 2>/dev/null
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

cat > "$dir/server.pa" <<PA
load-module module-null-sink sink_name=$sink rate=16000 channels=1
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
set-default-sink $sink
PA

# A private home and runtime folder: no user's daemon, cookie or config is
# used. The server stays up while idle; the trap ends it.
export HOME="$dir" XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir"
pulseaudio -n -F "$dir/server.pa" --daemonize=no --use-pid-file=no --system=false \
  --exit-idle-time=-1 --disable-shm=yes --high-priority=yes --realtime=yes --log-target=file:"$dir/server.log" &
server=$!

export PULSE_SERVER="unix:$dir/native"
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "with-pulse: the server did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "with-pulse: the server does not answer" >&2
  exit 1
fi

# Silence played all along keeps the sink running: when a sink starts from
# idle, a recording of its monitor loses its first buffer of sound.
pacat --playback --raw --format=s16le --rate=16000 --channels=1 --latency-msec=20 /dev/zero &
keeper=$!
sleep 0.3

export ZOVIRAVA_PULSE_SINK="$sink" ZOVIRAVA_PULSE_TEST=1
"$@"
