#!/usr/bin/env python3
"""Packs one asset folder ("hd" or "sd") for the page: NAME.data and its loader NAME.js, mounted
at /assets/NAME, through emscripten's file packager.

    pack_assets.py FILE_PACKAGER ASSETS_DIR NAME SITE_DIR

The packager stamps each package with a random id (used only by a preload cache we do not
use); it is replaced by the data's own hash so that the same assets give the same bytes.
"""
import hashlib
import pathlib
import re
import subprocess
import sys


def main(packager, assets, name, site):
    site = pathlib.Path(site)
    data = site / f"{name}.data"
    loader = site / f"{name}.js"
    # The packager reminds on every run of a link flag web/CMakeLists.txt sets; it speaks only
    # when it fails.
    run = subprocess.run([sys.executable, packager, str(data), "--preload",
                          f"{pathlib.Path(assets) / name}@/assets/{name}", f"--js-output={loader}", "--no-node"],
                         cwd=site, capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        sys.exit(f"pack_assets: the file packager failed for {name}")
    digest = hashlib.sha256(data.read_bytes()).hexdigest()
    text, count = re.subn(r'"package_uuid": "[^"]*"', f'"package_uuid": "{digest}"', loader.read_text())
    if count != 1:
        sys.exit(f"pack_assets: no package id found in {loader}")
    loader.write_text(text)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
