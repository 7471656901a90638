"""Runs orca (its arguments after this file's name) with its debug file written a line at a time: it never
flushes it, so a test would read an utterance only once a later one filled the buffer."""

import builtins
import runpy
import shutil
import sys

# Its own folder first on the path would hide orca's package behind this folder's modules.
sys.path.pop(0)
log = sys.argv[sys.argv.index("--debug-file") + 1]
_open = builtins.open


def _open_by_line(file, mode="r", *args, **kwargs):
    if file == log and "b" not in mode and not args and "buffering" not in kwargs:
        kwargs["buffering"] = 1
    return _open(file, mode, *args, **kwargs)


builtins.open = _open_by_line
sys.argv[0] = shutil.which("orca")
runpy.run_path(sys.argv[0], run_name="__main__")
