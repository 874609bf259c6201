#!/usr/bin/python3
"""The package check in a build folder of any name: the project's own
libraries, found there, belong to no Debian package and need none.

  test_check_packages.py CHECK_SCRIPT QML_DIR BUILD_DIR BINARY...

The build folder is reached through a link named "out" in a fresh temporary
folder, and the libraries are loaded from there, as from a build made with
"cmake -B ../out"."""
import os
import subprocess
import sys
import tempfile


def main():
    check, qml_dir, build_dir, binaries = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    with tempfile.TemporaryDirectory() as top:
        out = os.path.join(top, "out")
        os.symlink(os.path.realpath(build_dir), out)
        linked = [os.path.join(out, os.path.relpath(os.path.realpath(b), os.path.realpath(build_dir)))
                  for b in binaries]
        folders = sorted({os.path.dirname(b) for b in linked})
        env = dict(os.environ, LD_LIBRARY_PATH=":".join(folders))
        run = subprocess.run(["/usr/bin/python3", check, "--qml-dir", qml_dir, "--build-dir", out,
                              "--binaries"] + linked, capture_output=True, text=True, env=env)
        # The libraries really were loaded from the folder of the other name.
        ldd = subprocess.run(["ldd", linked[0]], capture_output=True, text=True, env=env).stdout
    sys.stdout.write(run.stdout)
    sys.stderr.write(run.stderr)
    if out not in ldd:
        print(f"the libraries were not loaded from {out}:\n{ldd}", file=sys.stderr)
        return 1
    return run.returncode


if __name__ == "__main__":
    sys.exit(main())
