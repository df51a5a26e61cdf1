"""Where a content generator's files go, the same way for every generator in tools/:

    python3 tools/gen_X.py            # writes the files that changed
    python3 tools/gen_X.py --check    # reports the files that differ, writes nothing, exit 1

Standard library only.
"""
import argparse
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CONTENT = os.path.join(ROOT, "content")


def arguments(description, argv=None, extra=None):
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--check", action="store_true", help="report the files that differ and write nothing")
    if extra:
        extra(ap)
    return ap.parse_args(argv)


class Output:
    """Collects (path, content) pairs; finish() writes them or, with check, compares them."""

    def __init__(self, check, root=CONTENT):
        self.check = check
        self.root = root
        self.files = {}

    def put(self, rel, data):
        if isinstance(data, str):
            data = data.encode()
        if rel in self.files:
            raise RuntimeError("%s is generated twice" % rel)
        self.files[rel] = data

    def finish(self, name):
        stale = []
        for rel, data in sorted(self.files.items()):
            path = os.path.join(self.root, rel)
            old = None
            if os.path.exists(path):
                with open(path, "rb") as f:
                    old = f.read()
            if old == data:
                continue
            stale.append(rel)
            if not self.check:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
        if self.check:
            if stale:
                print("%s: out of date (run python3 tools/%s.py): %s" % (name, name, ", ".join(stale)), file=sys.stderr)
                return 1
            print("%s: %d files up to date" % (name, len(self.files)))
            return 0
        print("%s: %d files, %d written" % (name, len(self.files), len(stale)))
        return 0
