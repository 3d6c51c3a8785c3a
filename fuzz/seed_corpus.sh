#!/bin/sh
# Builds the fuzzers' seed corpora from the end-to-end cases and the
# examples: scripts with their include files for fuzz_compile, compiled
# files (compiled by the tarnlex of the build) for fuzz_list, argument
# vectors for fuzz_cmdline.
#   fuzz/seed_corpus.sh <build folder> <corpus folder>
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
out="$2"
mkdir -p "$out/compile" "$out/list" "$out/cmdline"
out="$(cd "$out" && pwd)"

# Every case: its .sb files as one compile input (the first file named by
# "args" is the script, the others follow as include files), and its "args"
# line as an argument vector.
for cases in "$root"/tests/e2e/cases/*.case; do
    awk -v out="$out" -v tag="$(basename "$cases" .case)" '
        function flush(   i, first, name) {
            if (nfiles > 0) {
                name = out "/compile/" tag "_" ncase
                first = 0
                for (i = 1; i <= nfiles; i++) if (fname[i] == script) first = i
                if (first == 0) first = 1
                printf "%s", fbody[first] > name
                for (i = 1; i <= nfiles; i++) if (i != first) printf "\n\001%s\n%s", fname[i], fbody[i] > name
                close(name)
            }
            nfiles = 0; script = ""; infile = 0
        }
        /^case / { flush(); ncase++; next }
        /^file(-noeol)? / {
            infile = 0
            if ($2 ~ /\.[sS][bB]$/) { nfiles++; fname[nfiles] = $2; fbody[nfiles] = ""; infile = 1 }
            next
        }
        /^\| / && infile { fbody[nfiles] = fbody[nfiles] substr($0, 3) "\n"; next }
        /^\|$/ && infile { fbody[nfiles] = fbody[nfiles] "\n"; next }
        /^args / {
            infile = 0; script = $2
            name = out "/cmdline/" tag "_" ncase
            for (i = 2; i <= NF; i++) printf "%s%c", $i, 0 > name
            close(name)
            next
        }
        { infile = 0 }
        END { flush() }
    ' "$cases"
done
for example in "$root"/examples/*.sb; do
    cp "$example" "$out/compile/example_$(basename "$example" .sb)"
done

# Compiled files: every seed script that compiles, as the tarnlex of the
# build writes it, behind the bytes-per-line byte (24) and the framing byte.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for seed in "$out"/compile/*; do
    # Only the script part: include files are not written here.
    awk 'BEGIN { RS = "\n\001" } NR == 1 { printf "%s", $0 }' "$seed" > "$work/s.sb"
    if "$build/driver/tarnlex" "$work/s.sb" > /dev/null 2>&1 && [ -f "$work/s.kvc" ]; then
        { printf '\030\001'; cat "$work/s.kvc"; } > "$out/list/$(basename "$seed")"
    fi
    rm -f "$work/s.kvc"
done
echo "seeds: $(ls "$out/compile" | wc -l) compile, $(ls "$out/list" | wc -l) list, $(ls "$out/cmdline" | wc -l) cmdline"
