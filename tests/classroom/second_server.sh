#!/bin/sh
# A second `class serve` on a class already served is refused with status 1, and the first one
# stops cleanly at SIGTERM.
set -u
program=$1 work=$2
rm -rf "$work" && mkdir -p "$work" || exit 1
printf 'nev\nAnna\n' > "$work/nevsor.csv"
"$program" class new "$work/osztaly" --roster "$work/nevsor.csv" --seed 1 > /dev/null || exit 1
"$program" class serve "$work/osztaly" --listen 127.0.0.1:0 > "$work/first.out" 2>&1 &
first=$!
for _ in $(seq 50); do grep -q 'A lap címe' "$work/first.out" && break; sleep 0.1; done
"$program" class serve "$work/osztaly" --listen 127.0.0.1:0 > "$work/second.out" 2>&1
status=$?
kill -TERM "$first"
wait "$first"
first_status=$?
cat "$work/second.out"
[ "$status" -eq 1 ] && [ "$first_status" -eq 0 ] && grep -q 'már kiszolgálja' "$work/second.out"
