#!/usr/bin/python3
"""Prints how many lines of the desktop documents are JavaScript: the share
of the lines of desktop/qml/**/*.qml and *.js that lie in JavaScript blocks.

  qml-js-share.py [DIR]

Counted as JavaScript: every line of a .js file; in a .qml document every
line of a function (from its "function" line to its closing brace, a
one-line function included) and every line of a handler or binding whose
block spans more than one line ("onClicked: {" to its closing brace). A
one-line handler or binding ("onClicked: page.search()") counts as QML.
Blank lines count like any other, on the side they stand in.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FUNCTION = re.compile(r"^\s*function\s+\w+\s*\(")
# A handler or binding opening a block: a name, a colon and a brace, with no
# type name before the brace (that would be an object).
BLOCK = re.compile(r"^\s*[\w.]+\s*:\s*(function\s*\([^)]*\)\s*)?\{")
STRING = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|//.*$')


def braces(line):
    """The change of brace depth on a line, strings and comments left out."""
    text = STRING.sub("", line)
    return text.count("{") - text.count("}")


def count_qml(lines):
    """The number of lines of a document in JavaScript blocks."""
    js = 0
    i = 0
    while i < len(lines):
        line = lines[i]
        is_function = FUNCTION.match(line)
        if not is_function and not BLOCK.match(line):
            i += 1
            continue
        depth = braces(line)
        end = i
        while depth > 0 and end + 1 < len(lines):
            end += 1
            depth += braces(lines[end])
        if is_function or end > i:
            js += end - i + 1
        i = end + 1
    return js


def main():
    top = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "desktop", "qml")
    total = js = 0
    for folder, _, files in os.walk(top):
        for name in sorted(files):
            if not name.endswith((".qml", ".js")):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                lines = f.read().splitlines()
            total += len(lines)
            js += len(lines) if name.endswith(".js") else count_qml(lines)
    share = 100.0 * js / total if total else 0.0
    print("%d of %d lines in JavaScript blocks: %.1f %%" % (js, total, share))


if __name__ == "__main__":
    main()
