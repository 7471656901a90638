"""A private Wine prefix, made fresh for a test and removed with its wineserver."""

import os
import shutil
import subprocess
import tempfile


def find_wine():
    """(wine, wineserver), or a RuntimeError that says what to install."""
    wine = next((c for c in ("/usr/lib/wine/wine64", shutil.which("wine64"), shutil.which("wine"))
                 if c and os.access(c, os.X_OK)), None)
    server = next((c for c in ("/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver", shutil.which("wineserver"))
                   if c and os.access(c, os.X_OK)), None)
    if not wine or not server:
        raise RuntimeError("no wine64 or wineserver (apt-get install wine wine64)")
    return wine, server


class Prefix:
    """A fresh 64-bit prefix. graphics "null" is Wine's driver that needs no X server; "x11" draws on the display
    whose environment is given. `env` is the environment for what runs in it."""

    def __init__(self, graphics="null", display=None, managed=False):
        self.wine, self.server = find_wine()
        self.managed = managed
        self.path = tempfile.mkdtemp(prefix="talvane-wine.")
        base = dict(display.env) if display else dict(os.environ)
        if not display:
            base.pop("DISPLAY", None)
        base.pop("WAYLAND_DISPLAY", None)
        # winemenubuilder would write menu entries and file associations for the prefix into the real home.
        overrides = "winemenubuilder.exe=d"
        if base.get("WINEDLLOVERRIDES"):
            overrides += ";" + base["WINEDLLOVERRIDES"]
        self.env = dict(base, WINEPREFIX=self.path, WINEARCH="win64", WINEDEBUG="-all", WINEDLLOVERRIDES=overrides)
        try:
            self._run(self.wine, "wineboot", "-i")
            # Without a window manager Wine waits for one each time a window hides; with one, the windows are its
            # to manage, as on a desktop.
            if not managed:
                self.reg_add(r"HKCU\Software\Wine\X11 Driver", "Managed", "N")
            # Debian's Wine looks for its own fonts (fonts-wine) only in the prefix's Fonts folder; without
            # Marlett the title bar's buttons show as letters.
            if os.path.exists("/usr/share/wine/fonts/marlett.ttf"):
                shutil.copy("/usr/share/wine/fonts/marlett.ttf", f"{self.path}/drive_c/windows/Fonts/")
            if graphics == "null":
                self.reg_add(r"HKCU\Software\Wine\Drivers", "Graphics", "null")
            self._run(self.server, "-w")
            self.keep_server_up()
        except BaseException:
            self.remove()
            raise

    def _run(self, *args, check=True):
        # The output to a file, not a pipe: a wineserver started here stays up holding what it was given, and a
        # pipe would never end.
        with tempfile.TemporaryFile("w+") as output:
            done = subprocess.run([str(a) for a in args], env=self.env, stdin=subprocess.DEVNULL, stdout=output,
                                  stderr=subprocess.STDOUT, text=True)
            output.seek(0)
            done.stdout = output.read()
        if check and done.returncode != 0:
            raise RuntimeError(f"{' '.join(map(str, args))} failed ({done.returncode}): {done.stdout[-2000:]}")
        return done

    def reg_add(self, key, name, data, kind="REG_SZ"):
        self._run(self.wine, "reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f")

    def keep_server_up(self):
        """The wineserver and the prefix's services kept up until the prefix goes, so that no program waits for
        them to start."""
        self._run(self.server, "-p")
        self._run(self.wine, "reg", "query", r"HKCU\Software\Wine")

    def set_dpi(self, dpi):
        """The prefix's DPI, as winecfg sets it. Wine 8 reads it as each program starts, Wine 10 once per
        wineserver session: the server is restarted."""
        self.reg_add(r"HKCU\Control Panel\Desktop", "LogPixels", str(dpi), "REG_DWORD")
        self._run(self.server, "-k", check=False)
        self._run(self.server, "-w", check=False)
        self.keep_server_up()

    def command(self, program, *args):
        """The command line that runs a Windows program in this prefix."""
        return [self.wine, str(program), *[str(a) for a in args]]

    def remove(self):
        if not self.path:
            return
        self._run(self.server, "-k", check=False)
        self._run(self.server, "-w", check=False)
        shutil.rmtree(self.path, ignore_errors=True)
        self.path = None

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.remove()


def ctest(prefix, folder, *args, **env):
    """Runs ctest on the build in folder with its test programs in the prefix (and env added); the completed
    process, its output captured. A selection that matches no test is an error, not a pass."""
    with tempfile.TemporaryFile("w+") as output:
        done = subprocess.run(["ctest", "--test-dir", str(folder), "--output-on-failure", "--no-tests=error", *args],
                              env=dict(prefix.env, **env), stdin=subprocess.DEVNULL, stdout=output,
                              stderr=subprocess.STDOUT, text=True)
        output.seek(0)
        done.stdout = output.read()
    return done
