#!/usr/bin/env python3
"""Writes the service worker of one build: the template with the build's cache name (a hash of
every file's name and content) and each file's Subresource Integrity hash and size, and the list of the
files a static host needs.

    write_service_worker.py TEMPLATE SITE_DIR OUT_WORKER OUT_LIST PRECACHED... -- ON_DEMAND...

PRECACHED files are fetched when the worker installs; ON_DEMAND ones (the asset packages of
each density, the icons) only when the page asks for them, so a device downloads one density.
"""
import base64
import hashlib
import json
import pathlib
import sys


def integrity(data):
    return "sha256-" + base64.b64encode(hashlib.sha256(data).digest()).decode()


def main(args):
    if len(args) < 5 or "--" not in args:
        sys.exit(__doc__)
    template, site, worker, listing = args[:4]
    split = args.index("--")
    precached, on_demand = args[4:split], args[split + 1:]
    site = pathlib.Path(site)
    hashes = {}
    sizes = {}
    build = hashlib.sha256()
    for name in sorted(precached + on_demand):
        data = (site / name).read_bytes()
        hashes[name] = integrity(data)
        sizes[name] = len(data)
        build.update(f"{name}\n{hashes[name]}\n".encode())
    text = pathlib.Path(template).read_text()
    for key, value in {
        "@BUILD@": json.dumps(build.hexdigest()[:16]),
        "@INTEGRITY@": json.dumps(hashes, indent=2, sort_keys=True),
        "@SIZES@": json.dumps(sizes, indent=2, sort_keys=True),
        "@PRECACHED@": json.dumps(precached),
    }.items():
        if key not in text:
            sys.exit(f"write_service_worker: {key} missing in {template}")
        text = text.replace(key, value)
    (site / worker).write_text(text)
    pathlib.Path(listing).write_text("".join(f"{name}\n" for name in sorted(hashes) + [worker]))


if __name__ == "__main__":
    main(sys.argv[1:])
