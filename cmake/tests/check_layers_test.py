#!/usr/bin/env python3
# check_layers_test.py: the layer check on small libraries built here from a few lines of C:
# calls down the layers pass, a call up between the data store, the catalogue client and the
# project layer fails (from an archive and from an object library), and so does a library of
# the build that no layer names.
#
# usage: check_layers_test.py <C compiler> <ar> <nm>
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "check_layers.py")
CC, AR, NM = "cc", "ar", "nm"

# Each library: the functions it defines, and those it calls.
SOURCES = {
    "found": ("int found_util(void) { return 1; }", []),
    "store": ("int store_record(void) { return found_util(); }", ["found_util"]),
    "store_up_portal": ("int store_read(void) { return portal_node(); }", ["portal_node"]),
    "store_up_coord": ("int store_proj(void) { return coord_mgr(); }", ["coord_mgr"]),
    "store_twin": ("int store_twin(void) { return store_record(); }", ["store_record"]),
    "portal": ("int portal_node(void) { return store_record(); }", ["store_record"]),
    "portal_up_coord": ("int portal_proj(void) { return coord_mgr(); }", ["coord_mgr"]),
    "coord": ("int coord_mgr(void) { return portal_node() + store_record(); }", ["portal_node", "store_record"]),
    "stray": ("int stray_fn(void) { return found_util(); }", ["found_util"]),
}


def c_source(name):
    body, calls = SOURCES[name]
    return "".join(f"int {call}(void);\n" for call in calls) + body + "\n"


class LayerCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.archives, cls.objects = {}, {}
        for name in SOURCES:
            src = os.path.join(cls.tmp.name, f"{name}.c")
            obj = os.path.join(cls.tmp.name, f"{name}.o")
            lib = os.path.join(cls.tmp.name, f"lib{name}.a")
            with open(src, "w") as f:
                f.write(c_source(name))
            subprocess.run([CC, "-c", src, "-o", obj], check=True)
            subprocess.run([AR, "rcs", lib, obj], check=True)
            cls.archives[name], cls.objects[name] = lib, obj

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def run_check(self, libraries, layers, extra=()):
        """libraries: {name: [fixture, ...]} (an archive for one, the objects for several)."""
        args = [sys.executable, CHECK, "--nm", NM, *extra]
        for name, fixtures in libraries.items():
            files = [self.archives[fixtures[0]]] if len(fixtures) == 1 else [self.objects[f] for f in fixtures]
            args += ["--library", f"{name}=" + ",".join(files)]
        args += [f"{layer}=" + ",".join(names) for layer, names in layers]
        return subprocess.run(args, capture_output=True, text=True)

    def test_layers(self):
        lower = [("foundation", ["vt_foundation"])]
        # (case, libraries, the data layers above foundation, expected exit, expected text)
        cases = [
            ("calls down the layers",
             {"vt_foundation": ["found"], "vt_datastore": ["store"], "vt_portal": ["portal"], "vt_coordination": ["coord"]},
             [("datastore", ["vt_datastore"]), ("portal", ["vt_portal"]), ("coordination", ["vt_coordination"])],
             0, "every library is in a layer"),
            ("two libraries of one layer use each other",
             {"vt_foundation": ["found"], "vt_datastore": ["store"], "vt_datastore_twin": ["store_twin"]},
             [("datastore", ["vt_datastore_twin", "vt_datastore"])],
             0, "every library is in a layer"),
            ("the data store calls the catalogue client",
             {"vt_foundation": ["found"], "vt_datastore": ["store", "store_up_portal"], "vt_portal": ["portal"]},
             [("datastore", ["vt_datastore"]), ("portal", ["vt_portal"])],
             1, "portal_node  <- portal (vt_portal)"),
            ("the data store calls the project layer",
             {"vt_foundation": ["found"], "vt_datastore": ["store", "store_up_coord"], "vt_portal": ["portal"],
              "vt_coordination": ["coord"]},
             [("datastore", ["vt_datastore"]), ("portal", ["vt_portal"]), ("coordination", ["vt_coordination"])],
             1, "coord_mgr  <- coordination (vt_coordination)"),
            ("the catalogue client calls the project layer",
             {"vt_foundation": ["found"], "vt_datastore": ["store"], "vt_portal": ["portal_up_coord"],
              "vt_coordination": ["coord"]},
             [("datastore", ["vt_datastore"]), ("portal", ["vt_portal"]), ("coordination", ["vt_coordination"])],
             1, "coord_mgr  <- coordination (vt_coordination)"),
            ("a library of the build that no layer names",
             {"vt_foundation": ["found"], "vt_datastore": ["store"], "vt_stray": ["stray"]},
             [("datastore", ["vt_datastore"])],
             1, "vt_stray is a library of the build that no layer names"),
            ("a layer naming a library the build does not make",
             {"vt_foundation": ["found"], "vt_datastore": ["store"]},
             [("datastore", ["vt_datastore", "vt_only_with_fuzzers"])],
             0, "every library is in a layer"),
        ]
        for case, libraries, layers, code, text in cases:
            with self.subTest(case):
                result = self.run_check(libraries, lower + layers)
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                self.assertIn(text, result.stdout)

    def test_no_pair_of_layers_is_excused(self):
        result = self.run_check({"vt_foundation": ["found"]}, [("foundation", ["vt_foundation"])],
                                extra=["--known", "datastore:portal"])
        self.assertNotEqual(result.returncode, 0)


if __name__ == "__main__":
    if len(sys.argv) >= 4:
        CC, AR, NM = sys.argv[1:4]
        del sys.argv[1:4]
    unittest.main(verbosity=2)
