#!/usr/bin/env bash
# The cost of one whole run of dbengine, side by side with a floor: a minimal
# static C program that writes the same bytes with write(2). A run is almost
# all process start-up, so this measures how the binary is built.
#
#   bash bench/startup.sh [path/to/dbengine]     (default: build/bench/src/dbengine)
#
# Prints user-space instructions (callgrind: deterministic) and median wall
# times over interleaved hyperfine rounds, and the ratios:
#   dbengine GRAB / floor                        instructions and wall time
#   dbengine GRAB+120 KiB tail / dbengine GRAB   extra instructions per tail byte
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/bench/src/dbengine}
if [ ! -x "$bin" ]; then
  echo "no binary at $bin: run 'cmake --workflow --preset bench' first" >&2
  exit 2
fi
for tool in valgrind hyperfine python3 cc; do
  command -v "$tool" >/dev/null || { echo "startup.sh needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/floor.c" <<'C'
#include <unistd.h>
int main(void) {
  static const char confirmation[] = "quelby == quelby_get\n\n";
  static const char greeting[] = "Hello from engine\n";
  if (write(1, confirmation, sizeof confirmation - 1) < 0) return 1;
  if (write(1, greeting, sizeof greeting - 1) < 0) return 1;
  return 0;
}
C
cc -O2 -static -o "$work/floor" "$work/floor.c"

tail_bytes=122880
tail=$(head -c "$tail_bytes" /dev/zero | tr '\0' '$')
query_long="GRAB$tail"

# Both must print the same bytes, or the comparison means nothing.
"$work/floor" >"$work/floor.out"
"$bin" GRAB >"$work/grab.out"
"$bin" "$query_long" >"$work/long.out"
cmp -s "$work/floor.out" "$work/grab.out" || { echo "floor and dbengine differ" >&2; exit 1; }
cmp -s "$work/grab.out" "$work/long.out" || { echo "the tail changed the answer" >&2; exit 1; }

instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *//p'
}
i_floor=$(instructions "$work/floor")
i_grab=$(instructions "$bin" GRAB)
i_long=$(instructions "$bin" "$query_long")

# hyperfine runs one command's runs after the other's, so alternate the order
# over several rounds and take the median of all runs of each command.
rounds=6
for ((r = 0; r < rounds; r++)); do
  if ((r % 2)); then
    order=("$bin GRAB" "$work/floor")
  else
    order=("$work/floor" "$bin GRAB")
  fi
  hyperfine -N --style none --warmup 30 --runs 300 --output null \
    --export-json "$work/round.$r.json" "${order[@]}" >/dev/null 2>&1
done

python3 - "$work" "$rounds" "$bin" "$i_floor" "$i_grab" "$i_long" "$tail_bytes" <<'PY'
import json, statistics, sys
work, rounds, binary = sys.argv[1], int(sys.argv[2]), sys.argv[3]
i_floor, i_grab, i_long, tail = map(int, sys.argv[4:8])
times = {}
for r in range(rounds):
    for res in json.load(open(f"{work}/round.{r}.json"))["results"]:
        name = "grab" if res["command"] == f"{binary} GRAB" else "floor"
        times.setdefault(name, []).extend(res["times"])
med = {k: statistics.median(v) * 1e6 for k, v in times.items()}
print(f"instructions: floor {i_floor}, GRAB {i_grab}, GRAB+tail {i_long}")
print(f"median wall (us): floor {med['floor']:.1f}, GRAB {med['grab']:.1f}")
print(f"GRAB / floor, instructions: {i_grab / i_floor:.3f}   (target <= 1.30)")
print(f"GRAB / floor, wall time:    {med['grab'] / med['floor']:.3f}   (target <= 1.10)")
print(f"tail, instructions per byte: {(i_long - i_grab) / tail:.4f}   (target <= 0.10)")
PY
