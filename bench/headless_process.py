#!/usr/bin/env python3
"""A fresh headless process, timed from outside: from just before it is started to the line it
logs at its first frame, and to its exit after one more frame; beside the same program only
printing its usage (the cost of any process of it). Whole-process wall times, medians.

    bench/headless_process.py [--runs N] HEADLESS DATA_FOLDER

The data folder should hold what an earlier run made, as every launch but the first finds it.
Prints figure lines for scripts/bench:  name value unit reference
A program that logs no first-frame line gets no first-frame figure.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

MARKER = b"Headless: first frame"


def run_once(program, script, data):
    started = time.perf_counter_ns()
    process = subprocess.Popen(
        [program, "--script", script, "--data-dir", data, "--lang", "en", "--log", "-"],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    first_frame = None
    for line in process.stderr:
        if first_frame is None and line.startswith(MARKER):
            first_frame = time.perf_counter_ns()
    process.wait()
    ended = time.perf_counter_ns()
    if process.returncode != 0:
        sys.exit(f"headless_process: {program} exited with {process.returncode}")
    to_ms = lambda at: (at - started) / 1e6
    return (to_ms(first_frame) if first_frame else None), to_ms(ended)


def usage_only(program):
    started = time.perf_counter_ns()
    subprocess.run([program], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return (time.perf_counter_ns() - started) / 1e6


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("program")
    parser.add_argument("data")
    args = parser.parse_args()
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as script:
        script.write("wait 1\nquit\n")
        script.flush()
        first_frames, wholes, bare = [], [], []
        for _ in range(args.runs):
            first_frame, whole = run_once(args.program, script.name, args.data)
            if first_frame is not None:
                first_frames.append(first_frame)
            wholes.append(whole)
            bare.append(usage_only(args.program))
    print(f"headless_process_usage_only {statistics.median(bare):.2f} ms -")
    if first_frames:
        print(f"headless_process_to_first_frame {statistics.median(first_frames):.2f} ms "
              "headless_process_usage_only")
    print(f"headless_process_to_exit {statistics.median(wholes):.2f} ms headless_process_usage_only")


if __name__ == "__main__":
    main()
