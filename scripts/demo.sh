#!/usr/bin/env bash
# The demonstration: simulated drives and a project that points at them, run from a folder of
# its own (build/demo) so the shipped settings stay as they are.
#   - drivesim plays two ZQ150 drives on one pseudo-terminal (stations 1 and 2) and two UDP
#     drives on 127.0.0.2 (ZQ150) and 127.0.0.3 (ZQ5500), ports 6000/6001 (a pair the add-drive
#     dialog offers); each simulator takes control lines on a socket of its own;
#   - the demo's setting.ini maps COM3 to that pseudo-terminal and binds the program's UDP
#     links to 127.0.0.1 (ETH-BIND), so the simulator can use the same ports on 127.0.0.2/3;
#   - the project build/demo/projects/Demo/Demo.zek lists the four drives.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kelo-vantix drivesim kv-demo-project

demo=build/demo
rm -rf "$demo"
mkdir -p "$demo"
cp -a build/default/bin "$demo/bin"

log="$demo/drivesim.log"
"$demo/bin/drivesim" --model ZQ150 --rtu --parity e --station 1,2 --udp 127.0.0.2 --port 6000 \
  --control "$demo/drivesim-zq150.sock" --no-stdin >"$log" 2>&1 &
sim_serial=$!
"$demo/bin/drivesim" --model ZQ5500 --udp 127.0.0.3 --port 6000 \
  --control "$demo/drivesim-zq5500.sock" --no-stdin >"$demo/drivesim-zq5500.log" 2>&1 &
sim_udp=$!
trap 'kill $sim_serial $sim_udp 2>/dev/null || true' EXIT

for _ in $(seq 100); do
  grep -q '^ready' "$log" 2>/dev/null && grep -q '^ready' "$demo/drivesim-zq5500.log" 2>/dev/null && break
  sleep 0.1
done
pty=$(head -n 1 "$log")
case "$pty" in
  /dev/*) ;;
  *) echo "the drive simulator did not start:"; cat "$log" "$demo/drivesim-zq5500.log"; exit 1 ;;
esac

ini="$demo/bin/setting.ini"
sed -i 's/^\[Setting\]\r\{0,1\}$/&\nETH-BIND=127.0.0.1/' "$ini"
printf '\n[SerialPorts]\nCOM3=%s\n' "$pty" >>"$ini"

project=$("$demo/bin/kv-demo-project" "$PWD/$demo/projects" Demo \
  serial:Line-1:ZQ150:3:1:19200:e serial:Line-2:ZQ150:3:2:19200:e \
  udp:Cell-A:ZQ150:127.0.0.2:6000:6001 udp:Cell-B:ZQ5500:127.0.0.3:6000:6001)

echo "Simulated drives: COM3 = $pty (stations 1, 2), UDP 127.0.0.2 and 127.0.0.3 ports 6000/6001."
echo "Open the project $project with the program's Open command."
echo "Faults from another terminal, e.g.:"
echo "  $demo/bin/drivesim --control $demo/drivesim-zq150.sock 2 trip 5      (station 2 on COM3)"
echo "  $demo/bin/drivesim --control $demo/drivesim-zq5500.sock all offline  (the ZQ5500; 'help' lists the commands)"
"$demo/bin/kelo-vantix" "$@"
