"""The X11 window managers the program meets on the desktops, each started one way, here, on a display of a test's
own: openbox, xfwm4, mutter, KWin, and "panel" (no window manager, part of the screen kept free by a panel)."""

import os
import shutil
import subprocess
import tempfile

from Xlib import Xatom

from .procs import Background, wait_until
from .x11 import Screen

# What the window manager's name on its check window starts with, once it manages the screen.
NAMES = {"openbox": "Openbox", "xfwm4": "Xfwm4", "mutter": "Mutter", "kwin": "KWin"}
COMMANDS = {"openbox": "openbox", "xfwm4": "xfwm4", "mutter": "mutter", "kwin": "kwin_x11"}
# How long a window manager may take to name itself on its display: KWin on two busy cores, drawing with llvmpipe,
# took more than 30 s.
START_TIMEOUT = 120

# Focus and raise on a click, maximise on a double click on the title bar, as openbox's stock configuration does.
OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <mouse>
    <context name="Frame"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context>
    <context name="Client"><mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind></context>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="DoubleClick"><action name="ToggleMaximize"/></mousebind>
    </context>
  </mouse>
</openbox_config>
"""

# No window manager, but a panel's worth of the screen kept free, at an odd offset that logical pixels at scale 2
# cannot hit.
PANEL_WORK_AREA = (0, 101, 1280, 899)


def unavailable(name):
    """Why window manager name cannot run here, or None."""
    command = COMMANDS.get(name)
    if command and not shutil.which(command):
        return f"{command} is not installed (scripts/install-deps.sh desktops)"
    return None


def home_env(home):
    """A home of its own: each window manager reads its settings from there, not from the user's."""
    return {"HOME": home, "XDG_CONFIG_HOME": f"{home}/config", "XDG_CACHE_HOME": f"{home}/cache",
            "XDG_DATA_HOME": f"{home}/data"}


class WindowManager:
    """A window manager running on display (support.display.Display), stopped by its PID."""

    def __init__(self, name, display):
        self.name = name
        self.display = display
        self.home = tempfile.mkdtemp(prefix=f"talvane-{name}.")
        self.process = None
        try:
            self._start()
        except BaseException:
            self.stop()
            self.remove()
            raise

    def _start(self):
        screen = Screen(self.display)
        try:
            if self.name == "panel":
                screen.set_root_property("_NET_WORKAREA", Xatom.CARDINAL, PANEL_WORK_AREA)
                screen.set_root_property("_NET_SUPPORTED", Xatom.ATOM, [screen.atom("_NET_WORKAREA")])
                return
            if self.name == "none":
                return
            env = dict(self.display.env, **home_env(self.home))
            if self.name == "openbox":
                with open(f"{self.home}/rc.xml", "w") as rc:
                    rc.write(OPENBOX_RC)
                args = ["openbox", "--sm-disable", "--config-file", f"{self.home}/rc.xml"]
            elif self.name == "xfwm4":
                # Xfwm4 reads its settings from a daemon the bus starts, with the bus's environment: the private
                # home too. It ends at once without a bus.
                subprocess.run(["dbus-update-activation-environment",
                                *[f"{k}={v}" for k, v in home_env(self.home).items()]],
                               env=self.display.env, check=True, capture_output=True)
                args = ["xfwm4", "--replace", "--compositor=off"]
            elif self.name == "mutter":
                env.update(XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_DESKTOP="gnome")
                args = ["mutter", "--x11", "--replace", "--sm-disable"]
            elif self.name == "kwin":
                # Without its decoration plugin (kwin-style-breeze) KWin draws no frame at all.
                env.update(XDG_CURRENT_DESKTOP="KDE", KDE_FULL_SESSION="true", KDE_SESSION_VERSION="5")
                args = ["kwin_x11", "--replace"]
            else:
                raise ValueError(f"no window manager {self.name}")
            self.process = Background(args, f"{self.home}/log", env=env)
            named = wait_until(lambda: screen.window_manager() or not self.process.running(), START_TIMEOUT)
            if not isinstance(named, str) or not named.startswith(NAMES[self.name]):
                raise RuntimeError(f"{self.name} did not name itself on the display (it says {named!r}):\n"
                                   f"{self.process.log()[-2000:]}")
        finally:
            screen.close()

    @property
    def managed(self):
        """Whether a window manager (not none, nor a bare panel) manages the windows."""
        return self.process is not None

    def stop(self):
        """Stops the window manager; its home goes with remove(), once the display's bus has ended what it
        started there (xfwm4's settings daemon writes to it as it ends)."""
        if self.process:
            self.process.stop()
            self.process = None

    def remove(self):
        shutil.rmtree(self.home, ignore_errors=True)


class KwinXwayland:
    """KWin's Wayland session on a virtual 1280x1024 output, and the Xwayland it starts: the X display that KWin
    gives the programs it starts, as in KDE Plasma's Wayland session. Stands for both a display (`name`, `env`,
    `run`) and its window manager. KWin runs from a plain copy: /usr/bin/kwin_wayland carries a file capability
    that a container may not grant, and then cannot run at all."""

    name_of_wm = "kwin-xwayland"

    def __init__(self):
        from .display import SessionBus, _env_without_desktop
        self.folder = tempfile.mkdtemp(prefix="talvane-kwin-xwayland.")
        os.chmod(self.folder, 0o700)
        self.bus = None
        self.process = None
        try:
            runtime = f"{self.folder}/runtime"
            os.mkdir(runtime, 0o700)
            self.bus = SessionBus(self.folder, runtime)
            shutil.copy("/usr/bin/kwin_wayland", f"{self.folder}/kwin_wayland")
            # KWin gives Xwayland no display without the X servers' socket folder, which the first X server to
            # start on the machine makes (as every X server does: open to all, sticky).
            if not os.path.isdir("/tmp/.X11-unix"):
                os.makedirs("/tmp/.X11-unix", exist_ok=True)
                os.chmod("/tmp/.X11-unix", 0o1777)
            told = f"{self.folder}/display"
            with open(f"{self.folder}/tell-display", "w") as script:
                script.write(f'#!/bin/sh\necho "$DISPLAY" >"{told}.new" && mv "{told}.new" "{told}"\n')
            os.chmod(f"{self.folder}/tell-display", 0o755)
            env = _env_without_desktop()
            env.update(home_env(self.folder), XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS=self.bus.address,
                       KWIN_WAYLAND_NO_PERMISSION_CHECKS="1", XDG_CURRENT_DESKTOP="KDE", KDE_FULL_SESSION="true")
            self.process = Background([f"{self.folder}/kwin_wayland", "--virtual", "--xwayland", "--width", "1280",
                                       "--height", "1024", "--socket", "talvane-x11-wm", "--no-lockscreen",
                                       "--no-global-shortcuts", "--no-kactivities", f"{self.folder}/tell-display"],
                                      f"{self.folder}/log", env=env)
            if not wait_until(lambda: os.path.exists(told) or not self.process.running(), 30) \
                    or not os.path.exists(told):
                raise RuntimeError(f"KWin started no Xwayland:\n{self.process.log()[-2000:]}")
            with open(told) as number:
                self.name = number.read().strip()
            if not self.name:
                raise RuntimeError(f"KWin gave its programs no X display:\n{self.process.log()[-2000:]}")
            self.env = _env_without_desktop()
            self.env.update(DISPLAY=self.name, XDG_RUNTIME_DIR=runtime, DBUS_SESSION_BUS_ADDRESS=self.bus.address)
            screen = Screen(self)
            try:
                named = wait_until(lambda: screen.window_manager() or not self.process.running(), START_TIMEOUT)
            finally:
                screen.close()
            if not isinstance(named, str) or not named.startswith("KWin"):
                raise RuntimeError(f"KWin did not name itself on its Xwayland ({named!r}):\n"
                                   f"{self.process.log()[-2000:]}")
        except BaseException:
            self.stop()
            raise

    managed = True

    def run(self, *args, check=True, **kwargs):
        return subprocess.run([str(a) for a in args], env=self.env, check=check, capture_output=True, text=True,
                              **kwargs).stdout

    def stop(self):
        if self.process:
            self.process.stop()
            self.process = None
        if self.bus:
            self.bus.stop()
            self.bus = None
        shutil.rmtree(self.folder, ignore_errors=True)
