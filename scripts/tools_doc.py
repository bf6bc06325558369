#!/usr/bin/env python3
"""Writes the programs' help texts into the documents that show them.

A document marks each block it shows with the command that prints it, on the line before the
block:

    <!-- output of: corvinet-tools bench --help -->
    ```
    (what the command prints, word for word)
    ```

This script runs each marked command with the programs of a build and writes what it printed into
the block, so the help text in the program stays the one source. The test
Documents.ToolsGuideCarriesEachCommandsHelp fails when a block and the build disagree.

    scripts/tools_doc.py [TOOLS [ENGINE]] [--check]

TOOLS and ENGINE default to build/corvinet-tools and build/corvinet; the build must have every
command the documents show (a build with tablebase support, not the Windows one). --check writes
nothing: it names each block that differs and exits 1 when one does.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOCUMENTS = ["doc/tools.md", "doc/uci.md"]
MARKER = re.compile(r"^<!-- output of: (corvinet(?:-tools)?)((?: [^ ]+)*) -->$")
FENCE = "```"


def command_output(program, arguments):
    """What the program prints on standard output for the arguments; exits naming the command
    when it fails."""
    with tempfile.TemporaryDirectory() as folder:  # the engine writes its log files where it runs
        run = subprocess.run([program] + arguments, cwd=folder, capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"tools_doc: '{os.path.basename(program)} {' '.join(arguments)}' failed "
                 f"(exit code {run.returncode}): {run.stderr.strip()}")
    return run.stdout


def rewrite(text, programs, path):
    """The document's text with every marked block holding its command's output, and the list of
    the commands whose blocks changed."""
    lines = text.split("\n")
    out = []
    changed = []
    i = 0
    while i < len(lines):
        line = lines[i]
        out.append(line)
        i += 1
        marker = MARKER.match(line)
        if not marker:
            continue
        if i >= len(lines) or lines[i] != FENCE:
            sys.exit(f"tools_doc: {path}: no block opens on the line after '{line}'")
        end = i + 1
        while end < len(lines) and lines[end] != FENCE:
            end += 1
        if end == len(lines):
            sys.exit(f"tools_doc: {path}: the block after '{line}' is not closed")
        program, arguments = marker.group(1), marker.group(2).split()
        printed = command_output(programs[program], arguments).rstrip("\n")
        block = printed.split("\n") if printed else []
        if block != lines[i + 1:end]:
            changed.append(f"{program} {' '.join(arguments)}")
        out.append(FENCE)
        out.extend(block)
        out.append(FENCE)
        i = end + 1
    return "\n".join(out), changed


def main():
    parser = argparse.ArgumentParser(description="Writes the programs' help texts into the documents.")
    parser.add_argument("tools", nargs="?", default=os.path.join(ROOT, "build", "corvinet-tools"))
    parser.add_argument("engine", nargs="?", default=os.path.join(ROOT, "build", "corvinet"))
    parser.add_argument("--check", action="store_true", help="write nothing; exit 1 when a block differs")
    args = parser.parse_args()
    programs = {"corvinet-tools": os.path.abspath(args.tools), "corvinet": os.path.abspath(args.engine)}
    for name, program in programs.items():
        if not os.access(program, os.X_OK):
            sys.exit(f"tools_doc: {program} is not a program (build {name} first)")
    differing = 0
    for document in DOCUMENTS:
        path = os.path.join(ROOT, document)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        new_text, changed = rewrite(text, programs, document)
        for command in changed:
            print(f"{document}: the block of '{command}' {'differs' if args.check else 'written'}")
        differing += len(changed)
        if changed and not args.check:
            with open(path, "w", encoding="utf-8") as f:
                f.write(new_text)
    if args.check and differing:
        sys.exit(1)
    if not differing:
        print("tools_doc: every block holds its command's output")


if __name__ == "__main__":
    main()
