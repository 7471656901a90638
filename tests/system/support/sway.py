"""A headless sway with two outputs side by side, the second at a scale of its own, run as an unprivileged user
(sway will not run as root), and what its IPC and grim tell of the windows on it."""

import glob
import json
import os
import pwd
import shutil
import subprocess
import tempfile

from . import display as displays
from .procs import Background, wait_until

OUTPUT_SIZE = (1280, 1024)


def unavailable():
    """Why sway cannot run here, or None."""
    for program in ("sway", "swaymsg", "grim"):
        if not shutil.which(program):
            return f"no {program} (scripts/install-deps.sh desktops)"
    return None


class Sway:
    """HEADLESS-1 at scale 1 and HEADLESS-2 at `scale`, each 1280x1024 modes, beside each other. Windows of a fixed
    size float, with no border, so that a window's rectangle is its client's. `env` is for its Wayland clients."""

    def __init__(self, scale):
        self.scale = scale
        self.folder = tempfile.mkdtemp(prefix="talvane-sway.")
        os.chmod(self.folder, 0o755)
        self.runtime = f"{self.folder}/run"
        self.home = f"{self.folder}/home"
        self.process = None
        as_user = {}
        os.mkdir(self.runtime, 0o700)
        os.mkdir(self.home, 0o700)
        if os.getuid() == 0:
            user = pwd.getpwnam("nobody")
            for path in (self.runtime, self.home):
                os.chown(path, user.pw_uid, user.pw_gid)
            as_user = dict(user=user.pw_uid, group=user.pw_gid, extra_groups=[])
        width, height = OUTPUT_SIZE
        config = f"{self.home}/config"
        with open(config, "w") as out:
            out.write(f"output HEADLESS-1 mode {width}x{height} position 0 0 scale 1\n"
                      f"output HEADLESS-2 mode {width}x{height} position {width} 0 scale {scale}\n"
                      "default_border none\ndefault_floating_border none\n"
                      "focus_on_window_activation none\nxwayland disable\n")
        env = displays._env_without_desktop()
        env.update(HOME=self.home, XDG_RUNTIME_DIR=self.runtime, WLR_BACKENDS="headless", WLR_HEADLESS_OUTPUTS="2",
                   WLR_RENDERER="pixman", WLR_LIBINPUT_NO_DEVICES="1")
        try:
            self.process = Background(["sway", "--config", config], f"{self.folder}/sway.log", env=env,
                                      cwd=self.home, **as_user)

            def sockets():
                return (glob.glob(f"{self.runtime}/wayland-[0-9]"), glob.glob(f"{self.runtime}/sway-ipc.*.sock"))

            if not wait_until(lambda: not self.process.running() or all(sockets()), 30) or not all(sockets()):
                raise RuntimeError(f"sway did not start:\n{self.log()[-3000:]}")
            wayland, ipc = sockets()
            self.ipc = ipc[0]
            # An absolute path, so that a client of another user keeps a runtime folder of its own.
            self.client_runtime = tempfile.mkdtemp(prefix="talvane-sway-client.")
            self.env = displays._env_without_desktop()
            self.env.update(WAYLAND_DISPLAY=wayland[0], XDG_RUNTIME_DIR=self.client_runtime,
                            QT_QPA_PLATFORM="wayland", QT_IM_MODULE="none")
            if not wait_until(lambda: len(self.outputs()) == 2, 10):
                raise RuntimeError(f"sway has no two outputs: {self.outputs()}")
        except BaseException:
            self.stop()
            raise

    def log(self):
        return self.process.log() if self.process else ""

    def message(self, *args):
        run = subprocess.run(["swaymsg", "--socket", self.ipc, "--raw", *args], capture_output=True, text=True)
        if run.returncode != 0:
            raise RuntimeError(f"swaymsg {' '.join(args)}: {run.stdout}{run.stderr}")
        return json.loads(run.stdout) if run.stdout.strip() else None

    def outputs(self):
        """{name: (x, y, width, height, scale)} in logical pixels."""
        found = {}
        for output in self.message("-t", "get_outputs"):
            rect = output["rect"]
            found[output["name"]] = (rect["x"], rect["y"], rect["width"], rect["height"], output.get("scale"))
        return found

    def windows(self, pid):
        """{title: (output, x, y, width, height)} of the program's windows, their rectangles in logical pixels."""
        found = {}

        def walk(node, output):
            if node.get("type") == "output":
                output = node["name"]
            if node.get("pid") == pid and node.get("name"):
                rect = node["rect"]
                found[node["name"]] = (output, rect["x"], rect["y"], rect["width"], rect["height"])
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child, output)

        walk(self.message("-t", "get_tree"), None)
        return found

    def screenshot(self, output, path):
        """The output's image in its own pixels, as RGB rows: (width, height, bytes)."""
        subprocess.run(["grim", "-o", output, path], env=self.env, check=True, capture_output=True)
        # ImageMagick 7 (Debian 13) names its tools through `magick`; 6 (Debian 12) has them on their own.
        magick = ["magick"] if shutil.which("magick") else []
        size = subprocess.run([*magick, "identify", "-format", "%w %h", path], capture_output=True, text=True,
                              check=True)
        width, height = (int(n) for n in size.stdout.split())
        pixels = subprocess.run([*magick, "convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                                check=True).stdout
        return width, height, pixels

    def stop(self):
        if self.process:
            self.process.stop()
        shutil.rmtree(self.folder, ignore_errors=True)
        if getattr(self, "client_runtime", None):
            shutil.rmtree(self.client_runtime, ignore_errors=True)
