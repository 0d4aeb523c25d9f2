#!/bin/sh
# Makes the files of the series benchmarks in FOLDER (default /tmp/meresszim-series): design.csv,
# 1,000,000 cases of 3 factors inside the built-in experiment's ranges with 17 significant digits
# (55 MB, ','), the same in the other dialects (design-semicolon.csv with decimal commas,
# design-tab.csv) and as a workbook (design.xlsx, written by the program itself), always the same
# bytes. Then time, side by side, on a fresh copy each run:
#   sh -c 'cp design.csv w.csv && exec build/release/app/meresszim series w.csv'
#   sh -c 'cp design.csv p.csv && exec /usr/bin/python3 bench/series_pandas.py p.csv'
#   sh -c 'cp design.csv p.csv && exec /usr/bin/python3 bench/series_pandas.py --numbers p.csv'
#   sh -c 'cp design.xlsx w.xlsx && exec build/release/app/meresszim series w.xlsx'
set -eu
folder=${1:-/tmp/meresszim-series}
program=${MERESSZIM:-build/release/app/meresszim}
mkdir -p "$folder"
/usr/bin/python3 - "$folder" <<'PY'
import random, sys
random.seed(7)
folder = sys.argv[1]
rows = []
for _ in range(1_000_000):
    rows.append((f"{random.uniform(0.5, 240):.15f}", f"{random.uniform(210.25, 490):.14f}",
                 f"{random.uniform(0.125, 100):.15f}"))
for name, sep, mark in (("design.csv", ",", "."), ("design-semicolon.csv", ";", ","),
                        ("design-tab.csv", "\t", ".")):
    with open(f"{folder}/{name}", "w", newline="") as out:
        out.write(sep.join("ABC") + "\n")
        out.writelines(sep.join(v.replace(".", mark) for v in row) + "\n" for row in rows)
PY
"$program" convert "$folder/design.csv" "$folder/design.xlsx" >/dev/null
