"""The Debian package and the Windows installer as built by scripts/package-*.sh, and apt and dpkg asked as a user
or an administrator would."""

import contextlib
import fcntl
import os
import pathlib
import re
import subprocess
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[3]

# The program's version and title, as the user sees them.
VERSION = "5.01"
TITLE = f"Talvane {VERSION}"


def run(*args, check=True, env=None, cwd=None, timeout=None):
    """Runs a command, its output as text; a failure shows the command and its output."""
    done = subprocess.run([str(a) for a in args], capture_output=True, text=True, env=env, cwd=cwd, timeout=timeout)
    if check and done.returncode != 0:
        raise AssertionError(f"{' '.join(str(a) for a in args)} exited {done.returncode}:\n"
                             f"{done.stdout[-4000:]}{done.stderr[-4000:]}")
    return done


def os_release():
    values = {}
    with open("/etc/os-release") as release:
        for line in release:
            name, _, value = line.strip().partition("=")
            values[name] = value.strip('"')
    return values


def debian_release():
    """The number of this Debian release (12, 13), or None."""
    values = os_release()
    return int(values["VERSION_ID"]) if values.get("ID") == "debian" and values.get("VERSION_ID") else None


def not_root_reason(what):
    return None if os.geteuid() == 0 else f"{what} needs root"


def dpkg_state(package="talvane"):
    """dpkg's two-letter state (ii, rc), or "" for a package it does not know."""
    done = run("dpkg-query", "-W", "-f=${db:Status-Abbrev}", package, check=False)
    return done.stdout.replace(" ", "") if done.returncode == 0 else ""


def installed(package):
    return dpkg_state(package).startswith("i")


def field(package, name):
    return run("dpkg-query", "-W", f"-f=${{{name}}}", package).stdout


# /run/lock is open to all, sticky, as /tmp is; the lock is never removed, so every run finds the same one.
APT_LOCK = pathlib.Path("/run/lock" if os.access("/run/lock", os.W_OK) else tempfile.gettempdir()) \
    / "talvane-tests-apt.lock"


@contextlib.contextmanager
def apt_lock():
    """Held while a test runs apt-get, or a script of the project that may (install-deps.sh): apt takes its own
    lock only for a moment, and dpkg's state read between two of its steps is not the machine's. One lock for the
    machine, which every checkout's tests share: the packages they install and remove are the machine's."""
    # Opened to read, and made only where missing: whoever made it, every user may take it.
    try:
        lock = os.open(APT_LOCK, os.O_RDONLY)
    except FileNotFoundError:
        lock = os.open(APT_LOCK, os.O_RDONLY | os.O_CREAT, 0o644)
    try:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield
    finally:
        os.close(lock)


def run_script(script, *args, env=None, check=True):
    """Runs scripts/SCRIPT of the project, which may install what it needs with apt."""
    with apt_lock():
        return run("bash", f"scripts/{script}", *args, cwd=ROOT, env=env, check=check)


class Apt:
    """apt-get as an administrator runs it, without questions, its output kept in one log."""

    def __init__(self, log):
        self.log = log

    def __call__(self, *args):
        with apt_lock(), open(self.log, "a") as log:
            log.write(f"\n$ apt-get {' '.join(str(a) for a in args)}\n")
            done = subprocess.run(["apt-get", "-y", "-q", "-o", "Dpkg::Use-Pty=0", "-o", "DPkg::Lock::Timeout=300",
                                   *[str(a) for a in args]], stdout=log, stderr=subprocess.STDOUT,
                                  env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        if done.returncode != 0:
            raise AssertionError(f"apt-get {' '.join(str(a) for a in args)} failed:\n{self.tail()}")

    def tail(self, lines=30):
        with open(self.log) as log:
            return "".join(log.readlines()[-lines:])

    def would_install(self, deb):
        """The packages apt would bring in beside deb."""
        done = run("apt-get", "install", "-s", "-q", deb, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        return sorted(set(re.findall(r"^Inst (\S+) ", done.stdout, re.MULTILINE)) - {"talvane"})


def deb_paths(deb):
    """The paths a .deb holds, as absolute paths (its folders too)."""
    paths = []
    for line in run("dpkg-deb", "-c", deb).stdout.splitlines():
        path = line.split(None, 5)[5].split(" -> ")[0]
        path = "/" + path.removeprefix("./").rstrip("/")
        if path != "/":
            paths.append(path)
    return paths


def apt_mirror(release_codename):
    """The machine's own Debian mirror for the release: the URI of the first apt source whose suites name it."""
    sources = []
    for folder, names in (("/etc/apt", ["sources.list"]), ("/etc/apt/sources.list.d", None)):
        try:
            names = names or sorted(os.listdir(folder))
        except FileNotFoundError:
            continue
        sources += [os.path.join(folder, name) for name in names if name.endswith((".list", ".sources"))]
    for path in sources:
        try:
            with open(path) as text:
                content = text.read()
        except OSError:
            continue
        if path.endswith(".sources"):
            for stanza in re.split(r"\n\s*\n", content):
                fields = dict((k.strip().lower(), v.strip()) for k, _, v in
                              (line.partition(":") for line in stanza.splitlines() if ":" in line and
                               not line.startswith("#")))
                if release_codename in fields.get("suites", "").split() and "deb" in fields.get("types", "").split():
                    return fields["uris"].split()[0]
        else:
            for line in content.splitlines():
                words = re.sub(r"\[[^]]*\]", "", line).split()
                if len(words) >= 3 and words[0] == "deb" and words[2] == release_codename:
                    return words[1]
    return None


@contextlib.contextmanager
def once_per_run(name):
    """Yields whether this worker is the first of this run to ask for name; the others wait for it to finish."""
    (ROOT / "build").mkdir(exist_ok=True)
    with open(ROOT / "build" / f".{name}.lock", "a+") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        run = os.environ.get("PYTEST_XDIST_TESTRUNUID") or f"pid {os.getpid()}"
        lock.seek(0)
        first = lock.read() != run
        yield first
        lock.seek(0)
        lock.truncate()
        lock.write(run)
        lock.flush()
