#!/usr/bin/python3
"""The job of `meresszim series` on a design .csv, done with pandas: read the file, add an
EREDMENY column with a simulated value per row, write the file back. Numbers are read exactly
and written in their shortest exact form, as the program keeps them. The yardstick of the .csv
series' time and memory; run it with Debian's python3-pandas: /usr/bin/python3 series_pandas.py FILE
"""

import sys

import numpy as np
import pandas as pd


def main(path: str) -> None:
    design = pd.read_csv(path, float_precision="round_trip")
    rng = np.random.default_rng()
    # A second-order response of the three factors plus noise, one value per row.
    x = design.iloc[:, :3].to_numpy()
    value = 1.0 + x @ np.array([0.01, -0.002, 0.003]) + 1e-5 * (x * x).sum(axis=1)
    design["EREDMENY"] = value + rng.normal(0.0, 0.05, len(design))
    design.to_csv(path, index=False)


if __name__ == "__main__":
    main(sys.argv[1])
