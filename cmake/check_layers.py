#!/usr/bin/env python3
# check_layers.py: fails when a library of the system needs a symbol that only a library of a
# higher layer defines, or when a library of the build is in no layer.
#
# The system's libraries are layered (platform, foundation, widgets, datastore, portal,
# coordination, ui, cad, plugin, programs): a library may use the libraries below it, never one
# above. A call upward makes two libraries need each other, and a link then succeeds only when
# the linker happens to meet the archives in an order that resolves every object it took late:
# that order depends on the build type (inlining changes which objects are taken), so such a
# fault shows in one build type and hides in another. Reading the archives' symbol tables finds
# it at any build type. A library that no layer names would never be read: every library the
# build makes must be placed.
#
# usage: check_layers.py [--nm <nm>] --library NAME=FILE[,FILE...] ... LAYER [LAYER ...]
#   each --library names one library target of the build and its files (a static archive, a
#   shared library, or the objects of an object library); each LAYER is "layer=NAME,NAME,..."
#   (lowest layer first), naming libraries given with --library (a name the build does not
#   make is passed over: some libraries are made only with the tests or the fuzzers).
#   Libraries of one layer may use each other. A symbol that no library of the system defines
#   (the C++ runtime, outside libraries) is not checked.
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
    parser = argparse.ArgumentParser(description="Checks the layer order of the system's libraries.")
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--library", action="append", default=[], metavar="NAME=FILE[,FILE...]")
    parser.add_argument("layers", nargs="+")
    args = parser.parse_args()

    files = {}  # library name -> [paths]
    for spec in args.library:
        name, _, paths = spec.partition("=")
        files[name] = [path for path in paths.split(",") if path]

    layers = []  # [(layer, [(library, path)])], lowest first
    placed = set()
    for spec in args.layers:
        name, _, libs = spec.partition("=")
        members = []
        for lib in (lib for lib in libs.split(",") if lib):
            placed.add(lib)
            members.extend((lib, path) for path in files.get(lib, []))
        layers.append((name, members))

    faults = 0
    for lib in sorted(set(files) - placed):
        print(f"{lib} is a library of the build that no layer names: place it in its layer")
        faults += 1

    tables = {}
    for _, members in layers:
        for _, path in members:
            if path not in tables:
                tables[path] = read_archive(args.nm, path)

    for level, (name, members) in enumerate(layers):
        below = set()
        for _, lower in layers[: level + 1]:
            for _, path in lower:
                below |= tables[path][0]
        above = {}  # symbol -> (layer, library) of its lowest definition above
        for upper_name, upper in layers[level + 1 :]:
            for lib, path in upper:
                for symbol in tables[path][0]:
                    above.setdefault(symbol, (upper_name, lib))
        for lib, path in members:
            upward = sorted(s for s in tables[path][1] if s not in below and s in above)
            if not upward:
                continue
            print(f"{lib} ({path.rsplit('/', 1)[-1]}, layer {name}) needs symbols defined only above it:")
            for symbol, readable in zip(upward, demangle(upward)):
                upper_name, upper_lib = above[symbol]
                faults += 1
                print(f"  {readable}  <- {upper_name} ({upper_lib})")
    if faults:
        print(f"{faults} fault(s) against the layer order", file=sys.stderr)
        return 1
    print("every library is in a layer and needs only its own layer and the layers below it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
