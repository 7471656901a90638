"""The Qt backend's own test programs on a headless Weston, with QT_QPA_PLATFORM=wayland and nothing to fall back
on: where they cannot reach the compositor they fail to start. Run as programs, not through ctest, whose
registrations put them offscreen."""

import re
import subprocess

import pytest

from support.wayland import desktops

SUITES = [
    # (program in build/linux, its environment beyond the compositor's, scales, seconds it may take)
    ("tests/qt/qt_tests", {"TALVANE_EXPECTED_SCALE": "{scale}"}, (1, 2), 300),
    ("tests/ui/ui_tests", {}, (1, 2), 300),
    # The long runs once; they do not depend on the scale.
    ("tests/soak/qt_soak_tests", {}, (1,), 900),
]


def cases():
    for program, env, scales, timeout in SUITES:
        for case in desktops("weston", scales=scales):
            yield pytest.param(case.values[0], program, env, timeout, id=f"{case.id}-{program.rsplit('/', 1)[1]}")


@pytest.mark.parametrize("compositor,program,env,timeout", list(cases()), indirect=["compositor"])
def test_backend_suite_on_weston(compositor, build, program, env, timeout):
    env = dict(compositor.env, **{k: v.format(scale=compositor.scale) for k, v in env.items()})
    run = subprocess.run([build.folder / program, "--gtest_brief=0"], env=env, capture_output=True, text=True,
                         timeout=timeout)
    output = "\n".join(line for line in (run.stdout + run.stderr).splitlines()
                       if not re.match(r"\[ +(RUN|OK) +\]", line))
    died = "" if compositor.running() else f"\nWeston ended during the run:\n{compositor.log()[-3000:]}"
    assert run.returncode == 0, f"{program} exited with {run.returncode}:\n{output}{died}"
    passed = re.search(r"^\[  PASSED  \] (\d+) tests?\.", run.stdout, re.M)
    assert passed and int(passed[1]) > 0, f"{program} passed no test:\n{output}"
