"""Starting and stopping the processes a test needs, and waiting for what they do."""

import os
import signal
import subprocess
import time


def wait_until(condition, timeout, interval=0.1):
    """Calls condition until it returns something true, and returns that; None once timeout seconds pass.

    Every wait in the suite goes through here: a test waits for the state it needs, never for a fixed time.
    """
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


def running(pid):
    """Whether process pid runs: one that has ended is not, even while it waits, a zombie, for its parent."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def stop_pid(pid, grace=2.0):
    """Stops a process that is not ours to wait for (one a bus started, say): TERM, then KILL after grace."""
    if not running(pid):
        return
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    if not wait_until(lambda: not running(pid), grace, 0.05):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


class Background:
    """A process a test started, with its output in a log file; stopped by its PID, never by its name."""

    def __init__(self, args, log, env=None, **popen):
        self.args = [str(a) for a in args]
        self.log_path = str(log)
        self._log = open(self.log_path, "wb")
        self.process = subprocess.Popen(self.args, stdout=self._log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, env=env, **popen)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def log(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def stop(self, grace=5.0):
        """TERM, up to grace seconds, then KILL; reaps it."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(grace)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()
        return self.process.returncode

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()
