#!/usr/bin/env bash
# Runs a command against a private PulseAudio server whose only sink is a null
# sink, so that playback can be tested without sound hardware. The command sees
# PULSE_SERVER, ZOVIRAVA_PULSE_SINK (record its ".monitor" with parec),
# ZOVIRAVA_PULSE_TEST=1, and two commands of its own to take the server away
# and bring it back: ZOVIRAVA_PULSE_STOP and ZOVIRAVA_PULSE_START. Exits 77 (a
# skip for CTest) when PulseAudio is missing.
#   scripts/with-pulse.sh COMMAND [ARGS...]
set -uo pipefail

if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
  echo "with-pulse: pulseaudio and pulseaudio-utils are not installed (scripts/install-deps.sh)" >&2
  exit 77
fi

dir="$(mktemp -d /tmp/zovirava-pulse.XXXXXX)"
sink=zovirava_null
cleanup() {
  "$dir/stop" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

cat > "$dir/server.pa" <<PA
load-module module-null-sink sink_name=$sink rate=16000 channels=1
load-module module-native-protocol-unix socket=$dir/native auth-anonymous=1
set-default-sink $sink
PA

# A private home and runtime folder: no user's daemon, cookie or config is
# used. The server stays up while idle; "stop" ends it (and the trap does).
export HOME="$dir" XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir"
export PULSE_SERVER="unix:$dir/native"

cat > "$dir/start" <<SH
#!/usr/bin/env bash
# Starts the server and waits until it answers.
export HOME="$dir" XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir" PULSE_SERVER="unix:$dir/native"
pulseaudio -n -F "$dir/server.pa" --daemonize=no --use-pid-file=no --system=false \\
  --exit-idle-time=-1 --disable-shm=yes --high-priority=yes --realtime=yes --log-target=file:"$dir/server.log" \\
  </dev/null >/dev/null 2>&1 &
echo \$! > "$dir/server.pid"
for _ in \$(seq 100); do
  pactl info >/dev/null 2>&1 && break
  if ! kill -0 "\$(cat "$dir/server.pid")" 2>/dev/null; then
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
pacat --playback --raw --format=s16le --rate=16000 --channels=1 --latency-msec=20 /dev/zero \\
  </dev/null >/dev/null 2>&1 &
echo \$! > "$dir/keeper.pid"
sleep 0.3
SH

cat > "$dir/stop" <<SH
#!/usr/bin/env bash
# Kills the server as a crash would, and waits until it is gone.
for name in keeper server; do
  [ -f "$dir/\$name.pid" ] || continue
  pid=\$(cat "$dir/\$name.pid")
  rm -f "$dir/\$name.pid"
  kill -9 "\$pid" 2>/dev/null
  # Gone, or a zombie nobody has reaped yet.
  while [ -n "\$(ps -o stat= -p "\$pid" 2>/dev/null | grep -v Z)" ]; do sleep 0.05; done
done
exit 0
SH
chmod +x "$dir/start" "$dir/stop"

"$dir/start" || exit 1

export ZOVIRAVA_PULSE_SINK="$sink" ZOVIRAVA_PULSE_TEST=1
export ZOVIRAVA_PULSE_STOP="$dir/stop" ZOVIRAVA_PULSE_START="$dir/start"
"$@"
