#!/usr/bin/python3
"""Checks that what the program, the tests and the scripts take from Debian is
installed and named in scripts/debian-packages.txt, and says which package to
install or list when it is not.

  check-packages.py [--qml-dir DIR] [--build-dir DIR] [--binaries FILE...]

It reads the sources themselves: every "import" of every QML document (the
desktop documents and the tests' own), every program that a test starts
through QProcess or a script calls, and every Python module that the
simulator, the tests and the scripts import. With --binaries it also checks
that every shared library those binaries load comes from a listed package or
from one that a listed package depends on; what the build made (the
binaries themselves and whatever lies in the build folder) needs none.
"""
import argparse
import ast
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIST = os.path.join(ROOT, "scripts", "debian-packages.txt")
SKIP_DIRS = {".git", "build", "fuzz"}

# QML module -> the Debian package that installs it.
QML_PACKAGES = {
    "QtQml": "qml-module-qtqml",
    "QtQuick": "qml-module-qtquick2",
    "QtQuick.Window": "qml-module-qtquick-window2",
    "QtQuick.Layouts": "qml-module-qtquick-layouts",
    "QtQuick.Controls": "qml-module-qtquick-controls2",
    "QtQuick.Controls.Material": "qml-module-qtquick-controls2",
    "QtQuick.Templates": "qml-module-qtquick-templates2",
    "QtQuick.Dialogs": "qml-module-qtquick-dialogs",
    "QtMultimedia": "qml-module-qtmultimedia",
    "QtTest": "qml-module-qttest",
    "Qt.labs.platform": "qml-module-qt-labs-platform",
    "Qt.labs.settings": "qml-module-qt-labs-settings",
}
# Types the QML shell registers itself (and the tests' stand-ins for them).
OWN_QML_MODULES = {"ChannelType", "ViewParamType", "DeviceTypeView", "FrameProvider", "TimeLineQuickItem"}

# Program -> the Debian package that installs it.
PROGRAM_PACKAGES = {
    "python3": "python3",
    "ffmpeg": "ffmpeg",
    "openssl": "openssl",
    "xdotool": "xdotool",
    "openbox": "openbox",
    "trayer": "trayer",
    "Xvfb": "xvfb",
    "xauth": "xauth",
    "dbus-run-session": "dbus-daemon",
    "gnome-keyring-daemon": "gnome-keyring",
    "pulseaudio": "pulseaudio",
    "pactl": "pulseaudio-utils",
    "qmllint": "qtdeclarative5-dev-tools",
    "lrelease": "qttools5-dev-tools",
    "lupdate": "qttools5-dev-tools",
    "cmake": "cmake",
    "ctest": "cmake",
    "ninja": "ninja-build",
    "clang": "clang",
    "clang++": "clang",
    "git": "git",
}
# Programs that come with every Debian system (essential packages).
BASE_PROGRAMS = {"bash", "sh", "env", "kill", "sleep", "mkdir", "chmod", "cat", "rm", "mktemp", "readlink",
                 "grep", "sed", "tr", "cut", "seq", "head", "tail", "date", "dirname", "nproc", "id",
                 "dpkg-query", "apt-get", "sudo", "taskset", "timeout", "true", "false", "printf", "echo"}
# Programs the shell scripts and CMake files are known to call.
SCRIPT_PROGRAMS = {"python3", "ffmpeg", "Xvfb", "openbox", "dbus-run-session", "gnome-keyring-daemon", "pulseaudio",
                   "pactl", "qmllint", "cmake", "ctest", "ninja", "clang", "clang++"}

# Python module -> package (the standard library needs none beyond python3).
PYTHON_PACKAGES = {"aiohttp": "python3-aiohttp"}


def listed_packages():
    packages = set()
    with open(LIST, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0]
            packages.update(line.split())
    return packages


# The build folder given on the command line, whatever its name.
BUILD_DIRS = set()


def inside(path, folder):
    return os.path.commonpath([path, folder]) == folder


def source_files(suffixes, roots=("desktop", "tests", "tools", "scripts", "video", "launcher", "bench", "core")):
    for top in roots:
        for folder, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith("build")
                       and os.path.realpath(os.path.join(folder, d)) not in BUILD_DIRS]
            for name in files:
                if name.endswith(suffixes):
                    yield os.path.join(folder, name)


def qml_imports():
    found = {}
    pattern = re.compile(r'^\s*import\s+([A-Za-z][\w.]*)\s+(\d+)(?:\.(\d+))?', re.M)
    for path in source_files((".qml",)):
        with open(path, encoding="utf-8") as f:
            for module, major, _minor in pattern.findall(f.read()):
                found.setdefault((module, major), set()).add(os.path.relpath(path, ROOT))
    return found


def qml_module_installed(qml_dir, module, major):
    # The engine looks for Module/Path.major and then Module/Path.
    # The engine tries the major version on each part of the path, then none.
    parts = module.split(".")
    candidates = [os.path.join(qml_dir, *parts[:i], parts[i] + "." + major, *parts[i + 1:])
                  for i in range(len(parts) - 1, -1, -1)]
    candidates.append(os.path.join(qml_dir, *parts))
    return any(os.path.isfile(os.path.join(c, "qmldir")) for c in candidates)


def default_qml_dir():
    for qmake in ("/usr/lib/qt5/bin/qmake", shutil.which("qmake") or ""):
        if qmake and os.access(qmake, os.X_OK):
            out = subprocess.run([qmake, "-query", "QT_INSTALL_QML"], capture_output=True, text=True)
            if out.returncode == 0 and out.stdout.strip():
                return out.stdout.strip()
    return "/usr/lib/x86_64-linux-gnu/qt5/qml"


def process_programs():
    """Programs that the C++ tests start by name through QProcess."""
    found = {}
    pattern = re.compile(r'(?:QProcess::execute|\.start|startDetached)\(\s*(?:QStringLiteral\()?"([^"/ ]+)"')
    for path in source_files((".cpp", ".h")):
        with open(path, encoding="utf-8", errors="replace") as f:
            for program in pattern.findall(f.read()):
                found.setdefault(program, set()).add(os.path.relpath(path, ROOT))
    return found


def python_imports():
    found = {}
    for path in source_files((".py",)):
        with open(path, encoding="utf-8") as f:
            try:
                tree = ast.parse(f.read(), path)
            except SyntaxError:
                continue
        local = {os.path.splitext(n)[0] for n in os.listdir(os.path.dirname(path))}
        for node in ast.walk(tree):
            names = []
            if isinstance(node, ast.Import):
                names = [a.name for a in node.names]
            elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
                names = [node.module]
            for name in names:
                top = name.split(".")[0]
                if top not in local:
                    found.setdefault(top, set()).add(os.path.relpath(path, ROOT))
    return found


def installed_packages():
    out = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\t${Status}\t${Depends}, ${Pre-Depends}\t${Provides}\n"],
                         capture_output=True, text=True)
    installed, depends, provides = set(), {}, {}
    for line in out.stdout.splitlines():
        name, status, deps, prov = (line.split("\t") + ["", "", ""])[:4]
        if not status.endswith("installed") or "not-installed" in status or "config-files" in status:
            continue
        installed.add(name)
        alternatives = []
        for dep in deps.split(","):
            names = [re.split(r"[\s(:]", alt.strip())[0] for alt in dep.split("|") if alt.strip()]
            if names:
                alternatives.append(names)
        depends[name] = alternatives
        for p in prov.split(","):
            p = re.split(r"[\s(:]", p.strip())[0]
            if p:
                provides.setdefault(p, set()).add(name)
    return installed, depends, provides


def closure(roots, installed, depends, provides):
    seen, todo = set(), [p for p in roots if p in installed]
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        for alternatives in depends.get(name, []):
            for alt in alternatives:
                for real in ({alt} if alt in installed else set()) | provides.get(alt, set()):
                    if real not in seen:
                        todo.append(real)
    return seen


def made_by_the_build(library, binaries):
    """Whether a library is one of the binaries or lies in the build folder."""
    paths = {os.path.abspath(library), os.path.realpath(library)}
    return any(p.startswith(ROOT + os.sep) or p in binaries or any(inside(p, b) for b in BUILD_DIRS) for p in paths)


def library_packages(binaries):
    """Package of every shared library the binaries load, by path."""
    made = {os.path.realpath(b) for b in binaries} | {os.path.abspath(b) for b in binaries}
    libraries = set()
    for binary in binaries:
        out = subprocess.run(["ldd", binary], capture_output=True, text=True)
        for line in out.stdout.splitlines():
            if "=> not found" in line:
                yield line.split()[0], None, binary
            m = re.search(r"=>\s+(/\S+)", line)
            if m:
                libraries.add(m.group(1))
    paths = {}
    for library in sorted(libraries):
        if made_by_the_build(library, made):
            continue
        real = os.path.realpath(library)
        # Debian's merged /usr: dpkg may know a file by its /lib or its /usr/lib name.
        paths[library] = [library, real] + [p.replace("/usr/lib/", "/lib/", 1) for p in (library, real)] \
            + [p.replace("/lib/", "/usr/lib/", 1) for p in (library, real) if not p.startswith("/usr/")]
    owners = {}
    wanted = sorted({p for candidates in paths.values() for p in candidates})
    out = subprocess.run(["dpkg", "-S"] + wanted, capture_output=True, text=True) if wanted else None
    for line in (out.stdout.splitlines() if out else []):
        package, _, path = line.partition(": ")
        owners[path.strip()] = package.split(",")[0].split(":")[0].strip()
    for library, candidates in paths.items():
        owner = next((owners[c] for c in candidates if c in owners), None)
        yield library, owner, None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--qml-dir", default=None)
    parser.add_argument("--build-dir", default=None, help="the build folder, whatever its name")
    parser.add_argument("--binaries", nargs="*", default=[])
    args = parser.parse_args()
    if args.build_dir:
        BUILD_DIRS.update({os.path.abspath(args.build_dir), os.path.realpath(args.build_dir)})
    qml_dir = args.qml_dir or default_qml_dir()
    listed = listed_packages()
    problems = []

    def check(what, used, table, table_name, installed):
        """Each used thing: known to the table, its package listed and installed."""
        for (name, label), files in sorted(used.items()):
            where = ", ".join(sorted(files)[:3])
            package = table.get(name)
            if not package:
                problems.append(f"{what} {label} (used by {where}) has no Debian package in scripts/check-packages.py: "
                                f"add it to {table_name} and to scripts/debian-packages.txt")
            elif package not in listed:
                problems.append(f"{what} {label} is used by {where}: add {package} to scripts/debian-packages.txt")
            elif not installed(name, label):
                problems.append(f"{what} {label} is not installed (used by {where}): install {package}")

    qml = {(module, f"{module} {major}"): files for (module, major), files in qml_imports().items()
           if module not in OWN_QML_MODULES}
    check("QML module", qml, QML_PACKAGES, "QML_PACKAGES",
          lambda module, label: qml_module_installed(qml_dir, module, label.split()[1]))

    programs = {p: {"the scripts"} for p in SCRIPT_PROGRAMS}
    for program, files in process_programs().items():
        programs.setdefault(program, set()).update(files)
    check("program", {(p, p): f for p, f in programs.items() if p not in BASE_PROGRAMS}, PROGRAM_PACKAGES,
          "PROGRAM_PACKAGES",
          lambda program, _: shutil.which(program) or shutil.which(program, path="/usr/lib/qt5/bin"))

    modules = {(m, m): f for m, f in python_imports().items() if m not in sys.stdlib_module_names}
    check("Python module", modules, PYTHON_PACKAGES, "PYTHON_PACKAGES",
          lambda module, _: subprocess.run(["/usr/bin/python3", "-c", f"import {module}"],
                                           capture_output=True).returncode == 0)

    if args.binaries:
        installed, depends, provides = installed_packages()
        missing = sorted(p for p in listed if p not in installed)
        for p in missing:
            problems.append(f"{p} is listed but not installed: run scripts/install-deps.sh")
        reachable = closure(listed, installed, depends, provides)
        for library, owner, binary in library_packages(args.binaries):
            if owner is None and binary:
                problems.append(f"{os.path.basename(binary)} needs {library}, which is not installed")
            elif owner is None:
                problems.append(f"{library} belongs to no Debian package")
            elif owner not in reachable:
                problems.append(f"{library} comes from {owner}, which no package of "
                                f"scripts/debian-packages.txt brings: add {owner}")

    for p in problems:
        print(p, file=sys.stderr)
    if not problems:
        print(f"every QML module, program, Python module{' and library' if args.binaries else ''} "
              f"in use comes from a listed, installed package")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
