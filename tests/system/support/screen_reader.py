"""The screen reader itself on a test's display and accessibility bus: what it would say, read from its own log.

Speech is turned off, so nothing needs a speech server or a sound card; the reader still logs each utterance it
would speak ("SPEECH OUTPUT: '...'"), in the words of its release."""

import os
import re
import shutil
import subprocess
import sys

from .procs import Background, wait_until

# Its log names the text in quotes, then the voice.
_SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*?)'(?= |None|\{|ACSS|$)", re.M)
# What it logs as it goes into its event loop, 43's words and 48's: it listens for the focus from then on.
_LISTENING = re.compile(r"ORCA: Starting (registry|Atspi main event loop)")


def unavailable():
    """Why the screen reader cannot run here, or None."""
    if not shutil.which("orca"):
        return "no orca (scripts/install-deps.sh linux)"
    # It refuses to start while another of the same user's runs (a process named orca).
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/comm") as comm:
                if comm.read().strip() == "orca" and os.stat(f"/proc/{pid}").st_uid == os.getuid():
                    with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                        args = cmdline.read().replace(b"\0", b" ").decode(errors="replace").strip()
                    with open(f"/proc/{pid}/stat") as stat:
                        parent = stat.read().rsplit(")", 1)[1].split()[1]
                    return (f"another orca of this user runs (PID {pid}, parent {parent}: {args}); it allows one at "
                            "a time")
        except OSError:  # gone while it was read
            pass
    return None


def version():
    out = subprocess.run(["orca", "--version"], capture_output=True, text=True).stdout
    found = re.search(r"(\d+)\.(\d+)", out)
    return (int(found.group(1)), int(found.group(2))) if found else None


class ScreenReader:
    """Orca on a display whose session bus leads to the test's accessibility bus."""

    def __init__(self, display, folder, timeout=30):
        self.home = f"{folder}/orca-home"
        os.makedirs(f"{self.home}/prefs", exist_ok=True)
        self.log_path = f"{folder}/orca-debug.log"
        env = dict(display.env, HOME=self.home, XDG_CONFIG_HOME=f"{self.home}/config",
                   XDG_DATA_HOME=f"{self.home}/data", GSETTINGS_BACKEND="memory")
        self.process = Background([sys.executable, os.path.join(os.path.dirname(__file__), "screen_reader_launch.py"),
                                   "--disable", "speech", "--user-prefs", f"{self.home}/prefs",
                                   "--debug-file", self.log_path], f"{folder}/orca.log", env=env)
        if not wait_until(lambda: _LISTENING.search(self._log()) or not self.process.running(), timeout, 0.2) \
                or not self.process.running():
            log = self.process.log()
            self.stop()
            raise RuntimeError(f"orca did not start: {log[-2000:]}")

    def _log(self):
        try:
            with open(self.log_path, errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def spoken(self):
        """Every utterance so far, in order."""
        return _SPOKEN.findall(self._log())

    def mark(self):
        return len(self.spoken())

    def wait_for_words(self, since, condition, timeout=20):
        """Waits until condition(the utterances since the mark) is true; returns those utterances either way."""
        wait_until(lambda: condition(self.spoken()[since:]), timeout, 0.2)
        return self.spoken()[since:]

    def running(self):
        return self.process.running()

    def stop(self):
        self.process.stop()
