#!/usr/bin/python3
"""The job of `meresszim series` on a design .csv, done with pandas: read the file, add an
EREDMENY column with a simulated value per row, write the file back with every field it read
kept as its text stood, as the program keeps them. The yardstick of the .csv series' time and
memory; run it with Debian's python3-pandas: /usr/bin/python3 series_pandas.py FILE

With --numbers the fields are read as numbers and written in their shortest form instead: less
work than the program does, for that changes the text of fields the run does not touch (the
17-digit fields of bench/series_files.sh lose their last zero).
"""

import sys

import numpy as np
import pandas as pd


def main(path: str, as_numbers: bool) -> None:
    if as_numbers:
        design = pd.read_csv(path, float_precision="round_trip")
        x = design.iloc[:, :3].to_numpy()
    else:
        design = pd.read_csv(path, dtype=str, keep_default_na=False)
        x = design.iloc[:, :3].apply(pd.to_numeric, errors="coerce").to_numpy()
    rng = np.random.default_rng()
    # A second-order response of the three factors plus noise, one value per row.
    value = 1.0 + x @ np.array([0.01, -0.002, 0.003]) + 1e-5 * (x * x).sum(axis=1)
    design["EREDMENY"] = value + rng.normal(0.0, 0.05, len(design))
    design.to_csv(path, index=False)


if __name__ == "__main__":
    arguments = sys.argv[1:]
    numbers = "--numbers" in arguments
    files = [a for a in arguments if a != "--numbers"]
    if len(files) != 1:
        sys.exit("usage: series_pandas.py [--numbers] FILE")
    main(files[0], numbers)
