"""Windows Installer packages under Wine: the registry and drive C read as text, before and after, with Wine's own
changing state left out and nothing else."""

import os
import re
import subprocess
import tempfile
import uuid

from Xlib import X, error as xerror

from .procs import wait_until

UNINSTALL_KEY = r"HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall"
PRODUCTS_KEY = r"HKEY_LOCAL_MACHINE\Software\Classes\Installer\Products"
UPGRADE_CODE = "7F1E92BA-6E8B-4654-A32C-893DF550728E"

# Wine's own changing state:
# - Wine's graphics driver registers the display adapter and the monitors anew on every start;
# - Windows Installer keeps its empty registration keys and its package folder once it has run, as Windows does;
# - Wine lists the host's fonts under its font keys, and a colour font there comes and goes between runs;
# - Wine 10 writes the display driver's date anew at every start (DriverDateData of the display adapter, exported
#   under ControlSet001 too), and the processors' measured speed ("~MHz") now and then.
# A key of ours under any of these, or a value in those empty keys, still shows; so does any other value there.
_CLASS = r"HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Class\\"
WINE_OWN = re.compile("|".join([
    _CLASS + r"\{4D36E96(8|E)-E325-11CE-BFC1-08002BE10318\}(\\[0-9]{4})?\t",
    r"^HKEY_LOCAL_MACHINE\\Software\\(Classes\\Installer(\\(Features|Products|UpgradeCodes))?"
    r"|Microsoft\\Windows\\CurrentVersion\\Installer\\(UpgradeCodes|UserData(\\S-1-5-18(\\(Components|Products))?)?))"
    r"\t$",
    r"\\(External )?Fonts\t\"[^\"]*\"=\"Z:\\\\usr\\\\share\\\\fonts\\\\",
    r"^HKEY_LOCAL_MACHINE\\System\\(CurrentControlSet|ControlSet[0-9]{3})\\Control\\Class\\"
    r"\{4D36E968-E325-11CE-BFC1-08002BE10318\}\\[0-9]{4}\t\"DriverDateData\"=hex:[0-9a-f,]*$",
    r"^HKEY_LOCAL_MACHINE\\Hardware\\Description\\System\\CentralProcessor\\[0-9]+\t\"~MHz\"=dword:[0-9a-f]{8}$",
]), re.IGNORECASE)
INSTALLER_FOLDER = "./windows/Installer"


def winepath(path):
    return "Z:" + str(path).replace("/", "\\")


def parse_export(text):
    """regedit's export as lines "KEY<tab>VALUE" per value and "KEY<tab>" per key without values, continued
    lines joined."""
    lines, key, values = [], "", False
    raw = text.replace("\r", "").split("\n")
    i = 0
    while i < len(raw):
        line = raw[i]
        i += 1
        if line.startswith("["):
            if key and not values:
                lines.append(key + "\t")
            key, values = line[1:-1], False
            continue
        if not key or not line:
            continue
        while line.endswith("\\") and i < len(raw):
            line = line[:-1] + raw[i].lstrip(" ")
            i += 1
        lines.append(f"{key}\t{line}")
        values = True
    if key and not values:
        lines.append(key + "\t")
    return lines


def differences(before, after, wine_own=WINE_OWN):
    """What after has ("> ") or lacks ("< ") against before, Wine's own changes left out."""
    a = [line for line in before if not wine_own.search(line)]
    b = [line for line in after if not wine_own.search(line)]
    return [f"< {line}" for line in a if line not in set(b)] + [f"> {line}" for line in b if line not in set(a)]


def value(registry, key, name):
    """The data of one value, as regedit writes it ("text" with its quotes, dword:00000001), or None."""
    start = f'"{name}"='
    for line in registry:
        k, _, v = line.partition("\t")
        if k.lower() == key.lower() and v.startswith(start):
            return v[len(start):]
    return None


def entries(registry):
    """The Add/Remove Programs entries named "Talvane": {product code: version}."""
    prefix = UNINSTALL_KEY.lower() + "\\"
    named, versions = set(), {}
    for line in registry:
        k, _, v = line.partition("\t")
        if not k.lower().startswith(prefix):
            continue
        code = k[len(prefix):]
        if v == '"DisplayName"="Talvane"':
            named.add(code)
        elif v.startswith('"DisplayVersion"='):
            versions[code] = v[len('"DisplayVersion"="'):-1]
    return {code: versions.get(code) for code in named}


def packed(code):
    """The packed form under which Windows Installer files a product code {8-4-4-4-12}: each group of the first
    three reversed, each byte of the last two with its two digits swapped."""
    digits = re.sub(r"[{}-]", "", code)
    out = digits[7::-1] + digits[11:7:-1] + digits[15:11:-1]
    out += "".join(digits[i + 1] + digits[i] for i in range(16, 32, 2))
    return out.upper()


def product_code_for(version):
    """The name-based UUID (version 5) of "Talvane VERSION x64" under the upgrade code, braced, in capitals."""
    return "{%s}" % str(uuid.uuid5(uuid.UUID(UPGRADE_CODE), f"Talvane {version} x64")).upper()


def msi_table(msi, table):
    """The rows of a table of msi, as lists of fields (msiinfo's header rows left out)."""
    text = subprocess.run(["msiinfo", "export", str(msi), table], capture_output=True, text=True, check=True).stdout
    return [row.split("\t") for row in text.replace("\r", "").splitlines()[3:] if row]


def summary(msi, pid):
    text = subprocess.run(["msiinfo", "export", str(msi), "_SummaryInformation"], capture_output=True, text=True,
                          check=True).stdout
    for row in text.replace("\r", "").splitlines():
        fields = row.split("\t")
        if fields[0] == str(pid):
            return fields[1]
    return None


def property_of(msi, name):
    return next((row[1] for row in msi_table(msi, "Property") if row[0] == name), None)


class WinePrefix:
    """A Wine prefix (support.wine.Prefix) run as an installer's user runs it: msiexec, regedit, the programs,
    each waited for with its children."""

    def __init__(self, prefix, work):
        self.prefix = prefix
        self.work = work
        self.env = dict(prefix.env)
        self.drive_c = os.path.join(prefix.path, "drive_c")
        self.program_files = os.path.join(self.drive_c, "Program Files", "Talvane")
        # Ended, so that each step can wait for its programs to end with the server.
        prefix._run(prefix.server, "-k", check=False)
        prefix._run(prefix.server, "-w", check=False)

    def settle(self):
        """Waits for every process of the prefix to end; what still runs after a minute (a program that a wrong
        shortcut opened, say) is ended, so that a fault fails the test instead of hanging it."""
        try:
            subprocess.run([self.prefix.server, "-w"], env=self.env, timeout=60)
        except subprocess.TimeoutExpired:
            subprocess.run([self.prefix.server, "-k"], env=self.env)
            subprocess.run([self.prefix.server, "-w"], env=self.env)
            raise AssertionError("programs of the prefix still ran after 60 s")

    def wine(self, *args, env=None):
        """Runs a program of the prefix; its exit status and output (in a file: the wineserver it may start keeps
        what it was given open, and a pipe would not end)."""
        with tempfile.TemporaryFile() as output:
            done = subprocess.run([self.prefix.wine, *[str(a) for a in args]], env=env or self.env,
                                  stdin=subprocess.DEVNULL, stdout=output, stderr=output)
            output.seek(0)
            done.stdout = output.read()
        return done

    def msiexec(self, log, *args):
        """msiexec ARGS /qn with a verbose log; its exit status, once the prefix is quiet."""
        status = self.wine("msiexec", *args, "/qn", "/l*v", winepath(log)).returncode
        self.settle()
        return status

    def registry(self):
        out = os.path.join(self.work, "export.reg")
        if os.path.exists(out):
            os.unlink(out)
        self.wine("regedit", "/E", winepath(out))
        self.settle()
        with open(out, "rb") as export:
            lines = parse_export(export.read().decode("utf-16"))
        assert lines, "regedit exported no registry"
        return lines

    def files(self):
        """Every file and folder of drive C, by path."""
        found = []
        for folder, dirs, names in os.walk(self.drive_c):
            for name in dirs + names:
                found.append("./" + os.path.relpath(os.path.join(folder, name), self.drive_c))
        return sorted(path for path in found)

    def file_differences(self, before, after):
        keep = [p for p in before if p != INSTALLER_FOLDER], [p for p in after if p != INSTALLER_FOLDER]
        return [f"< {p}" for p in keep[0] if p not in set(keep[1])] + [f"> {p}" for p in keep[1]
                                                                          if p not in set(keep[0])]

    def shortcuts(self):
        """The Start-menu shortcuts Talvane.lnk: Wine's msi puts a per-machine one in the user's Start menu,
        Windows in the common one."""
        places = [os.path.join(self.drive_c, "ProgramData/Microsoft/Windows/Start Menu/Programs")]
        users = os.path.join(self.drive_c, "users")
        places += [os.path.join(users, user, "AppData/Roaming/Microsoft/Windows/Start Menu/Programs")
                   for user in sorted(os.listdir(users))]
        return [os.path.join(place, "Talvane.lnk") for place in places
                if os.path.exists(os.path.join(place, "Talvane.lnk"))]


def windows_titled(screen, title):
    """The viewable windows on screen whose title matches title, anywhere in the tree: (id, _NET_WM_PID)."""
    pattern = re.compile(title)
    found, pending = [], [screen.root]
    while pending:
        window = pending.pop()
        try:
            pending.extend(window.query_tree().children)
        except xerror.XError:
            continue
        if pattern.search(screen.title(window.id)) and screen.viewable(window.id):
            pid = screen.property(window.id, "_NET_WM_PID", X.AnyPropertyType)
            found.append((window.id, pid[0] if pid else None))
    return found


def wait_for_title(screen, title, timeout):
    return wait_until(lambda: windows_titled(screen, title), timeout)
