#!/usr/bin/env python3
"""Runs the examples of the user guide and compares what they print.

In the guide, an example starts with "<!-- example NAME -->" and runs in a
fresh empty folder. Inside it, in order:
  <!-- file PATH -->     followed by a fenced block: the file's lines
  <!-- run STATUS -->    followed by a fenced block whose first line is
                         "$ tarnlex ARGS" (shell quoting) and whose other
                         lines are what the run prints, standard output
                         followed by standard error; STATUS is the exit
                         status the shell sees
  <!-- exists PATH -->   the run left this file
Printed lines are compared without their line ends and trailing blanks
(Markdown editors drop trailing blanks; the load list ends its lines with
"\\r\\n").

usage: check_guide_examples.py <guide.md> <tarnlex executable>
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

DIRECTIVE = re.compile(r"^<!-- (example|file|run|exists) ?(.*?) -->$")


def fenced_block(lines, index):
    """The lines of the fenced block that starts at lines[index]."""
    if index >= len(lines) or lines[index] != "```":
        raise ValueError("line %d: a fenced block must follow" % (index + 1))
    end = lines.index("```", index + 1)
    return lines[index + 1:end], end + 1


def normalised(text):
    return [line.rstrip() for line in text.replace("\r\n", "\n").split("\n")]


def run_example(steps, tarnlex, failures):
    with tempfile.TemporaryDirectory() as folder:
        for kind, where, argument, block in steps:
            if kind == "file":
                path = os.path.join(folder, argument)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", newline="\n") as f:
                    f.write("".join(line + "\n" for line in block))
            elif kind == "exists":
                if not os.path.exists(os.path.join(folder, argument)):
                    failures.append("%s: %s was not written" % (where, argument))
            else:
                command = block[0]
                if not command.startswith("$ tarnlex"):
                    failures.append("%s: a run block starts with \"$ tarnlex\"" % where)
                    continue
                args = shlex.split(command[len("$ tarnlex"):])
                run = subprocess.run([tarnlex] + args, cwd=folder, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
                printed = normalised(run.stdout.decode("latin-1"))
                expected = normalised("\n".join(block[1:]) + "\n") if len(block) > 1 else [""]
                if run.returncode != int(argument):
                    failures.append("%s: %s exited with %d, not %s" % (where, command, run.returncode, argument))
                if printed != expected:
                    failures.append("%s: %s printed\n%s\n--- instead of\n%s" %
                                    (where, command, "\n".join(printed), "\n".join(expected)))


def main():
    guide, tarnlex = sys.argv[1], os.path.abspath(sys.argv[2])
    with open(guide, encoding="utf-8") as f:
        lines = f.read().split("\n")
    examples = []
    index = 0
    while index < len(lines):
        found = DIRECTIVE.match(lines[index])
        index += 1
        if not found:
            continue
        kind, argument = found.groups()
        where = "%s:%d" % (os.path.basename(guide), index)
        if kind == "example":
            examples.append([])
            continue
        if not examples:
            raise ValueError("%s: a step before the first example" % where)
        block = []
        if kind in ("file", "run"):
            block, index = fenced_block(lines, index)
        examples[-1].append((kind, where, argument, block))
    failures = []
    for steps in examples:
        run_example(steps, tarnlex, failures)
    runs = sum(1 for steps in examples for step in steps if step[0] == "run")
    for failure in failures:
        print("FAILED:", failure)
    print("%d examples, %d runs" % (len(examples), runs))
    return 1 if failures or runs == 0 else 0


sys.exit(main())
