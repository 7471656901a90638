"""The benchmark's figures: medians, ratios and their bootstrap ranges, and the rows they are printed in."""

import random


def median(values):
    values = sorted(values)
    n = len(values)
    if n == 0:
        return None
    return values[(n - 1) // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2


def shown(value, places):
    return "n/a" if value is None else f"{value:.{places}f}"


def ratio(a, b):
    """a / b to two places, of figures as they are printed (so that the ratio is that of the printed medians)."""
    if a in (None, "n/a", "") or b in (None, "n/a", "") or float(b) == 0:
        return "n/a"
    return f"{float(a) / float(b):.2f}"


def spread(a, b):
    """The range that the ratio of the median of a to that of b keeps in 95% of 1000 resamplings of them (a
    bootstrap with a fixed seed). Launch times scatter by a tenth here from one to the next, so a ratio of 1.03 is
    only told from 1.00 where this range says so."""
    if not a or not b:
        return "n/a"
    draw = random.Random(1)
    ratios = sorted(median(draw.choices(a, k=len(a))) / median(draw.choices(b, k=len(b))) for _ in range(1000))
    return f"{ratios[25]:.2f}-{ratios[974]:.2f}"


def awk_number(value):
    """A number as awk prints one: whole numbers whole, others to six significant digits."""
    return str(int(value)) if value == int(value) else f"{value:.6g}"


def kib(size):
    return f"{size / 1024:.1f}"


class Runs:
    """The launches of one program: (milliseconds, KiB) each."""

    def __init__(self):
        self.times, self.rss = [], []

    def time(self):
        return shown(median(self.times), 2)

    def memory(self):
        return shown(median(self.rss), 0)


def row(label, runs):
    print(f"  {label:<44} {len(runs.times):>4} launches  median {runs.time():>8} ms  {runs.memory():>8} KiB")


def ratio_row(label, a, b, target):
    print(f"  {label:<44} time {ratio(a.time(), b.time()):>5} ({spread(a.times, b.times)})  "
          f"memory {ratio(a.memory(), b.memory()):>5}   {target}")
