#!/usr/bin/env python3
"""Writes one large script for tarnlex and a program of the same shape for
the Lua 5.4 compiler: the same number of globals, routines, statements and
variable references, so that the two compilers get comparable work.

    gen_peer.py OUTDIR [--globals N] [--routines N] [--statements N] [--cases N]

Writes OUTDIR/peer.sb and OUTDIR/peer.lua and prints the counts.
"""
import argparse
import os
import random


class Twin:
    """Collects the lines of both programs and counts what they hold."""

    def __init__(self):
        self.sb = []
        self.lua = []
        self.statements = 0
        self.references = 0

    def line(self, sb, lua, refs=0, statement=True):
        self.sb.append(sb)
        self.lua.append(lua)
        if statement:
            self.statements += 1
        self.references += refs


def generate(n_globals, n_routines, n_statements, n_cases, seed=1):
    rnd = random.Random(seed)
    t = Twin()
    n_strings = max(1, n_globals // 10)
    n_numbers = n_globals - n_strings - 1
    num = [f"g{i}" for i in range(n_numbers)]
    strs = [f"s{i}" for i in range(n_strings)]

    t.line("// generated benchmark script", "-- generated benchmark program", statement=False)
    for i in range(0, n_numbers, 10):
        names = num[i:i + 10]
        t.line("DIM " + ", ".join(names), "; ".join(f"{n} = 0" for n in names))
    for i in range(0, n_strings, 10):
        names = strs[i:i + 10]
        t.line("DIM " + ", ".join(n + "$" for n in names), "; ".join(f'{n} = ""' for n in names))
    t.line("DIM tbl[32]", "tbl = {}")

    def g():
        return rnd.choice(num)

    def s():
        return rnd.choice(strs)

    # Routines with parameters, locals, nested blocks and a SELECT.
    per_routine = max(4, n_statements // (2 * max(1, n_routines)))
    for r in range(n_routines):
        t.line(f"FUNCTION f{r}(a, b)", f"function f{r}(a, b)")
        t.line("DIM t, u", "local t, u = 0, 0")
        body_end = t.statements + per_routine - 2 * n_cases - 5
        k = 0
        while t.statements < body_end:
            k += 1
            a, b = g(), g()
            kind = k % 4
            if kind == 0:
                t.line(f"t = a + {a} * 3 - b + {b}", f"t = a + {a} * 3 - b + {b}", refs=5)
            elif kind == 1:
                t.line(f"IF t > {b} THEN", f"if t > {b} then", refs=2)
                t.line(f"u = u + {a}", f"u = u + {a}", refs=3)
                t.line("ELSE", "else")
                t.line(f"WHILE u < {b}", f"while u < {b} do", refs=2)
                t.line("u = u + 1", "u = u + 1", refs=2)
                t.line("ENDWHILE", "end")
                t.line("ENDIF", "end")
            elif kind == 2:
                t.line(f"{a} = {a} + t - {b} * u", f"{a} = {a} + t - {b} * u", refs=5)
            else:
                t.line(f"u = u * 2 + {b}", f"u = u * 2 + {b}", refs=3)
        t.line("SELECT t", "local sel = t", refs=1)
        for c in range(n_cases):
            kw = "if" if c == 0 else "elseif"
            t.line(f"CASE {c}", f"{kw} sel == {c} then")
            t.line(f"u = u + {c}", f"u = u + {c}", refs=2)
        t.line("CASE ELSE", "else")
        t.line("u = 0", "u = 0", refs=1)
        t.line("ENDSELECT", "end")
        t.line("ENDFUNC t + u", "return t + u end", refs=2)

    # Main code: assignments, string building, calls and loops over globals.
    i = 0
    while t.statements < n_statements:
        a, b, c, d, e = g(), g(), g(), g(), g()
        kind = i % 5
        if kind == 0:
            t.line(f"{a} = {b} + {c} * 2 - {a} + ({d} & {e})", f"{a} = {b} + {c} * 2 - {a} + ({d} & {e})", refs=6)
        elif kind == 1:
            x, y = s(), s()
            t.line(f'{x}$ = {y}$ + "ab" + {x}$', f'{x} = {y} .. "ab" .. {x}', refs=3)
        elif kind == 2 and n_routines:
            t.line(f"{a} = f{rnd.randrange(n_routines)}({b}, {c})",
                   f"{a} = f{rnd.randrange(n_routines)}({b}, {c})", refs=3)
        elif kind == 3:
            t.line(f"IF {a} == {b} && {d} < {e} THEN", f"if {a} == {b} and {d} < {e} then", refs=4)
            t.line(f"{c} = {c} + {d} - {e}", f"{c} = {c} + {d} - {e}", refs=4)
            t.line("ENDIF", "end")
        else:
            t.line(f"tbl[{i % 32}] = {a} + {b} * {c} - {d}", f"tbl[{i % 32}] = {a} + {b} * {c} - {d}", refs=5)
        i += 1
    return t


def main():
    p = argparse.ArgumentParser()
    p.add_argument("outdir")
    p.add_argument("--globals", type=int, default=500)
    p.add_argument("--routines", type=int, default=30)
    p.add_argument("--statements", type=int, default=5000)
    p.add_argument("--cases", type=int, default=20)
    o = p.parse_args()
    t = generate(o.globals, o.routines, o.statements, o.cases)
    os.makedirs(o.outdir, exist_ok=True)
    with open(os.path.join(o.outdir, "peer.sb"), "w") as f:
        f.write("\n".join(t.sb) + "\n")
    with open(os.path.join(o.outdir, "peer.lua"), "w") as f:
        f.write("\n".join(t.lua) + "\n")
    print(f"globals {o.globals}  statements {t.statements}  references {t.references}  "
          f"lines {len(t.sb)}")


if __name__ == "__main__":
    main()
