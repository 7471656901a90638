"""A second try of a step, made only where what spoilt the first is shown in that run to lie outside the program,
and said each time: as a warning of the test that made it, which the run's summary lists."""

import warnings


class SecondTry(UserWarning):
    """A step tried once more; the text says why."""


def report(why):
    with warnings.catch_warnings():
        warnings.simplefilter("always", SecondTry)  # every one, not once per place
        warnings.warn(SecondTry(why), stacklevel=3)
