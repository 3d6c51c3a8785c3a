#!/usr/bin/env python3
"""Compiles one generated script with tarnlex and the same-shaped program
with the Lua 5.4 compiler, side by side, and prints the median wall time of
each over alternating runs, their ratio (tarnlex / luac), the instruction
counts measured by callgrind (a figure that does not move with the machine's
load) and the peak resident memory of each.

    compare.py [--tarnlex build/driver/tarnlex] [--runs 11] [gen_peer options]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_peer  # noqa: E402


def run_timed(cmd, cwd):
    start = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def callgrind_instructions(cmd, cwd):
    out = os.path.join(cwd, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + cmd, cwd=cwd,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    raise RuntimeError("no callgrind summary")


def peak_memory_kib(cmd, cwd):
    r = subprocess.run(["/usr/bin/time", "-v"] + cmd, cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
    return int(m.group(1))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--tarnlex", default=os.path.join(HERE, "..", "..", "build", "driver", "tarnlex"))
    p.add_argument("--runs", type=int, default=11)
    p.add_argument("--globals", type=int, default=500)
    p.add_argument("--routines", type=int, default=30)
    p.add_argument("--statements", type=int, default=5000)
    p.add_argument("--cases", type=int, default=20)
    o = p.parse_args()
    tarnlex = os.path.abspath(o.tarnlex)
    if shutil.which("luac5.4") is None or shutil.which("valgrind") is None:
        # The peer compiler and the instruction counter come from Debian's packages.
        apt = ["apt-get", "install", "-y", "lua5.4", "valgrind"]
        subprocess.run(apt if os.geteuid() == 0 else ["sudo"] + apt, check=True)
    luac = shutil.which("luac5.4")

    work = tempfile.mkdtemp(prefix="tarnlex_peer_")
    twin = gen_peer.generate(o.globals, o.routines, o.statements, o.cases)
    with open(os.path.join(work, "peer.sb"), "w") as f:
        f.write("\n".join(twin.sb) + "\n")
    with open(os.path.join(work, "peer.lua"), "w") as f:
        f.write("\n".join(twin.lua) + "\n")
    ours = [tarnlex, "peer.sb"]
    peer = [luac, "-o", "peer.luac", "peer.lua"]
    # One run each first: both must succeed before anything is measured.
    subprocess.run(ours, cwd=work, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(peer, cwd=work, check=True)
    words = os.path.getsize(os.path.join(work, "peer.kvc")) // 2

    t_ours, t_peer = [], []
    for _ in range(o.runs):
        t_ours.append(run_timed(ours, work))
        t_peer.append(run_timed(peer, work))
    m_ours, m_peer = statistics.median(t_ours), statistics.median(t_peer)
    i_ours, i_peer = callgrind_instructions(ours, work), callgrind_instructions(peer, work)
    k_ours, k_peer = peak_memory_kib(ours, work), peak_memory_kib(peer, work)

    print(f"script: {o.globals} globals, {twin.statements} statements, {twin.references} references, "
          f"{len(twin.sb)} lines, {words} words compiled")
    print(f"median of {o.runs}   tarnlex {m_ours * 1000:8.2f} ms   luac {m_peer * 1000:8.2f} ms   "
          f"ratio tarnlex/luac {m_ours / m_peer:.3f}")
    print(f"instructions   tarnlex {i_ours:>12,}   luac {i_peer:>12,}   ratio {i_ours / i_peer:.3f}")
    print(f"peak memory    tarnlex {k_ours:>8} KiB   luac {k_peer:>8} KiB")
    print_growth(o, tarnlex, luac, work)
    shutil.rmtree(work)


def print_growth(o, tarnlex, luac, work):
    """Compiles the script at a quarter, half and the whole of its statements
    (and so of its references) and prints time and instructions of each size
    against the quarter size: linear growth doubles them with each doubling."""
    rows = []
    for share in (4, 2, 1):
        twin = gen_peer.generate(o.globals, o.routines, o.statements // share, o.cases)
        name = f"grow{share}"
        with open(os.path.join(work, name + ".sb"), "w") as f:
            f.write("\n".join(twin.sb) + "\n")
        with open(os.path.join(work, name + ".lua"), "w") as f:
            f.write("\n".join(twin.lua) + "\n")
        ours = [tarnlex, name + ".sb"]
        peer = [luac, "-o", name + ".luac", name + ".lua"]
        subprocess.run(ours, cwd=work, check=True, stdout=subprocess.DEVNULL)
        times = [run_timed(ours, work) for _ in range(o.runs)]
        source_bytes = os.path.getsize(os.path.join(work, name + ".sb"))
        rows.append((4 // share, twin.statements, twin.references, source_bytes, statistics.median(times),
                     callgrind_instructions(ours, work), callgrind_instructions(peer, work)))
    # The generator keeps its declarations whatever the size, so the factors
    # are set beside the growth of the source itself: linear time grows no
    # faster than the source, and the instructions per source byte stay flat.
    base = rows[0]
    print("growth against 1x  statements references  source bytes    tarnlex time    instructions"
          "  per byte   luac instructions")
    for size, statements, references, source_bytes, t, i_ours, i_peer in rows:
        print(f"  {size}x {statements:>18} {references:>10} {source_bytes:>8} x{source_bytes / base[3]:.2f}"
              f" {t * 1000:7.2f} ms x{t / base[4]:.2f} {i_ours:>11,} x{i_ours / base[5]:.2f} {i_ours / source_bytes:7.1f}"
              f" {i_peer:>11,} x{i_peer / base[6]:.2f}")


if __name__ == "__main__":
    main()
