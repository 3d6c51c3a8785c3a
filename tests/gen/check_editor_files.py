#!/usr/bin/env python3
"""Checks the generated editor files: every JSON file parses, every regular
expression of the grammar compiles and colours sample lines as intended, and
the extension's problem matcher reads the diagnostics line that tarnlex
writes for a failing compile.

usage: check_editor_files.py <generated folder> <tarnlex executable>
"""
import json
import os
import re
import subprocess
import sys
import tempfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def load(folder, path):
    with open(os.path.join(folder, path), encoding="utf-8") as f:
        return json.load(f)


def regexes(node):
    """Every regular expression of a grammar node, recursively."""
    if isinstance(node, dict):
        for key, value in node.items():
            if key in ("match", "begin", "end") and isinstance(value, str):
                yield value
            else:
                yield from regexes(value)
    elif isinstance(node, list):
        for value in node:
            yield from regexes(value)


def rule(grammar, entry, index=0):
    return re.compile(grammar["repository"][entry]["patterns"][index]["match"])


def colours(pattern, text):
    return [m.group(0) for m in pattern.finditer(text)]


def main():
    folder, tarnlex = sys.argv[1], os.path.abspath(sys.argv[2])
    grammar = load(folder, "editor/vscode/syntaxes/tarnlex.tmLanguage.json")
    package = load(folder, "editor/vscode/package.json")
    load(folder, "editor/vscode/language-configuration.json")

    for regex in regexes(grammar):
        try:
            re.compile(regex)
        except re.error as e:
            failures.append("regex does not compile: %s (%s)" % (regex, e))
    if failures:
        return

    statements = rule(grammar, "statements")
    check(colours(statements, "print x : PrInT y") == ["print", "PrInT"], "statements without case")
    check(colours(statements, "PRINTER = PRINT_1 + xPRINT") == [], "statement names inside longer names")
    functions = rule(grammar, "builtin-functions")
    check(colours(functions, "a$ = MID$(s$, 1, 2)") == ["MID$"], "a built-in name ending in $")
    check(colours(functions, "MID$X = 1") == [], "a name that starts with a built-in's name")
    comments = rule(grammar, "comments", 1)
    check(colours(comments, "x = 5 ' note") == ["' note"], "an apostrophe comment after white space")
    check(colours(comments, "x='a") == [], "an apostrophe straight after text is no comment")
    check(colours(rule(grammar, "comments", 0), "PRINT a // note") == ["// note"], "a double-slash comment")
    operators = rule(grammar, "operators")
    check(colours(operators, "a<=b&&c!=d") == ["<=", "&&", "!="], "two-character operators are one")
    directive = re.compile(grammar["repository"]["directives"]["begin"])
    check(directive.match("  #include \"a.sb\"") is not None, "an include line")
    check(directive.match("#SET $3, 40") is not None, "a SET line")
    check(directive.match("#SETTING") is None, "a directive word inside a longer word")
    prefixed = rule(grammar, "numbers")
    check(colours(prefixed, "x = H'FF + b'101") == ["H'FF", "b'101"], "constants with a base prefix")

    # The problem matcher against a real diagnostics line of a failing compile.
    matcher = package["contributes"]["problemMatchers"][0]
    pattern = matcher["pattern"]
    with tempfile.TemporaryDirectory() as work:
        os.mkdir(os.path.join(work, "src"))
        with open(os.path.join(work, "src", "s.sb"), "w") as f:
            f.write("STOP\nSTOP : FOO\n")
        run = subprocess.run([tarnlex, "src/s.sb"], cwd=work, capture_output=True, text=True)
        check(run.returncode == 1, "the failing compile exits with status 1")
        found = re.match(pattern["regexp"], run.stderr.rstrip("\n"))
        check(found is not None, "the problem matcher reads %r" % run.stderr)
        if found:
            check(found.group(pattern["file"]) == "src/s.sb", "file of the diagnostics line")
            check(found.group(pattern["line"]) == "2", "line of the diagnostics line")
            check(found.group(pattern["column"]) == "8", "column of the diagnostics line")
            check(found.group(pattern["severity"]) == "error", "severity of the diagnostics line")
            check(found.group(pattern["message"]) == "TOK_UNKNOWN_KEYWORD (0x0405)", "message of the diagnostics line")
    check(package["contributes"]["grammars"][0]["path"] == "./syntaxes/tarnlex.tmLanguage.json", "grammar path")


main()
for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
