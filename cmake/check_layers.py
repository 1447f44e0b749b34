#!/usr/bin/env python3
# check_layers.py: fails when a static library of the system needs a symbol that only a library
# of a higher layer defines.
#
# The system's libraries are layered (platform, foundation, widgets, datastore, portal,
# coordination, ui, cad, plugin, programs): a library may use the libraries below it, never one
# above. A call upward makes two libraries need each other, and a link then succeeds only when
# the linker happens to meet the archives in an order that resolves every object it took late:
# that order depends on the build type (inlining changes which objects are taken), so such a
# fault shows in one build type and hides in another. Reading the archives' symbol tables finds
# it at any build type.
#
# usage: check_layers.py [--nm <nm>] [--known LOWER:UPPER ...] LAYER [LAYER ...]
#   each LAYER is "name=lib1.a,lib2.a,..." (lowest layer first); libraries of one layer may use
#   each other. A symbol that no library of the system defines (the C++ runtime, outside
#   libraries) is not checked. --known names a pair of layers whose calls upward are known and
#   not mended yet: they are listed, and do not fail the check.
import argparse
import subprocess
import sys


def read_archive(nm, path):
    """Answers (defined, undefined) symbol sets of the archive: a symbol one member defines is
    not counted as undefined by another member of the same archive."""
    # A shared library (the platform's) is read through its dynamic symbol table.
    dynamic = ["-D"] if ".so" in path.rsplit("/", 1)[-1] else []
    out = subprocess.run([nm, "-g", *dynamic, "-P", path], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        fields = line.split()
        # "member.o:" lines name the archive members; symbol lines are "name type [value size]".
        if len(fields) < 2 or fields[0].endswith(":"):
            continue
        (undefined if fields[1] in ("U", "w", "v") else defined).add(fields[0])
    return defined, undefined - defined


def demangle(symbols):
    try:
        out = subprocess.run(["c++filt"], input="\n".join(symbols), capture_output=True, text=True, check=True).stdout
        return out.splitlines()
    except (OSError, subprocess.CalledProcessError):
        return list(symbols)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--known", action="append", default=[], metavar="LOWER:UPPER")
    parser.add_argument("layers", nargs="+")
    args = parser.parse_args()

    layers = []  # [(name, [paths])], lowest first
    for spec in args.layers:
        name, _, libs = spec.partition("=")
        layers.append((name, [lib for lib in libs.split(",") if lib]))

    tables = {}
    for _, libs in layers:
        for lib in libs:
            tables[lib] = read_archive(args.nm, lib)

    known = {tuple(pair.split(":", 1)) for pair in args.known}
    faults = 0
    for level, (name, libs) in enumerate(layers):
        below = set()
        for _, lower in layers[: level + 1]:
            for lib in lower:
                below |= tables[lib][0]
        above = {}  # symbol -> (layer, library) of its lowest definition above
        for upper_name, upper in layers[level + 1 :]:
            for lib in upper:
                for symbol in tables[lib][0]:
                    above.setdefault(symbol, (upper_name, lib.rsplit("/", 1)[-1]))
        for lib in libs:
            upward = sorted(s for s in tables[lib][1] if s not in below and s in above)
            if not upward:
                continue
            print(f"{lib.rsplit('/', 1)[-1]} (layer {name}) needs symbols defined only above it:")
            for symbol, readable in zip(upward, demangle(upward)):
                upper_name, upper_lib = above[symbol]
                is_known = (name, upper_name) in known
                faults += 0 if is_known else 1
                print(f"  {readable}  <- {upper_name} ({upper_lib}){'  [known]' if is_known else ''}")
    if faults:
        print(f"{faults} symbol(s) needed against the layer order", file=sys.stderr)
        return 1
    print("every library needs only its own layer and the layers below it (beyond the known pairs)" if known else
          "every library needs only its own layer and the layers below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
