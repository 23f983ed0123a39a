#!/usr/bin/env python3
"""The desktop window's share of one CPU core while a screen stands still: the title, the level
selection and the results list, 10 s each (600 frames), measured from /proc/PID/stat.

    xvfb-run -a -s "-screen 0 1280x800x24" bench/desktop_idle_cpu.py [--rounds N] [--size WxH] \
        NAME=PROGRAM [NAME=PROGRAM ...]

Each program is driven through its script commands on standard input (the keyboard, as a child
plays: level 1 is answered right by reading the exercise from the scene dump). With several
programs, rounds take turns program by program, so a busy machine weighs on each alike; each
figure is the median of its rounds. Prints one line a screen and program, and the ratio of each
program to the first.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

IDLE_FRAMES = 600
TICKS = os.sysconf("SC_CLK_TCK")


class Game:
    def __init__(self, program, size, data):
        environment = dict(os.environ, SDL_AUDIODRIVER="dummy")
        self.process = subprocess.Popen(
            [program, "--size", size, "--lang", "en", "--data-dir", data, "--script", "-"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            text=True, env=environment)

    def command(self, line):
        """Sends one command; returns what it printed before its 'ok'."""
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        printed = []
        while True:
            answer = self.process.stdout.readline()
            if answer == "":
                raise RuntimeError(f"the program ended during '{line}'")
            if answer.strip() == "ok":
                return "".join(printed)
            printed.append(answer)

    def labels(self):
        found = {}

        def walk(node):
            if node.get("tag") is not None and "text" in node:
                found[node["tag"]] = node["text"]
            for child in node["children"]:
                walk(child)

        walk(json.loads(self.command("dump -"))["scene"])
        return found

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICKS

    def idle_share(self):
        """The share of a core over IDLE_FRAMES frames of the screen as it is."""
        self.command("wait 60")  # let a transition end
        cpu, wall = self.cpu_seconds(), time.monotonic()
        self.command(f"wait {IDLE_FRAMES}")
        return (self.cpu_seconds() - cpu) / (time.monotonic() - wall)

    def quit(self):
        self.process.stdin.write("quit\n")
        self.process.stdin.close()
        self.process.wait(timeout=30)


EXERCISE_TAG, FIRST_ANSWER_TAG = 2002, 2003


def right_key(labels):
    match = re.match(r"\s*(\d+)\s*([-+x:])\s*(\d+)\s*=", labels.get(EXERCISE_TAG, ""))
    if not match:
        raise RuntimeError(f"no exercise on the screen: {labels}")
    a, operation, b = int(match[1]), match[2], int(match[3])
    result = {"+": a + b, "-": a - b, "x": a * b, ":": a // b if b else 0}[operation]
    for place in range(3):
        if labels.get(FIRST_ANSWER_TAG + place, "").strip() == str(result):
            return str(place + 1)
    raise RuntimeError(f"no answer button shows {result}: {labels}")


def measure(program, size):
    """CPU shares on the title, the level selection and the results list."""
    with tempfile.TemporaryDirectory() as data:
        game = Game(program, size, data)
        try:
            game.command("wait 30")
            shares = {"title": game.idle_share()}
            game.command("key Return")
            game.command("seconds 1.5")
            shares["level_selection"] = game.idle_share()
            game.command("key Down")
            game.command("key Return")
            game.command("seconds 2")
            for _ in range(10):
                game.command("key " + right_key(game.labels()))
                game.command("seconds 1.5")
            game.command("seconds 3")
            game.command("key Return")  # the completion's button: the results
            game.command("seconds 1.5")
            shares["results"] = game.idle_share()
        finally:
            game.quit()
    return shares


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--size", default="480x720")
    parser.add_argument("programs", nargs="+", metavar="NAME=PROGRAM")
    arguments = parser.parse_args()
    programs = [entry.split("=", 1) for entry in arguments.programs]
    rounds = {name: [] for name, _ in programs}
    for _ in range(arguments.rounds):
        for name, program in programs:
            rounds[name].append(measure(program, arguments.size))
    first = programs[0][0]
    for screen in ("title", "level_selection", "results"):
        reference = statistics.median(r[screen] for r in rounds[first])
        for name, _ in programs:
            share = statistics.median(r[screen] for r in rounds[name])
            ratio = f"{share / reference:.2f}x {first}" if name != first and reference else "-"
            print(f"idle_cpu_{screen} {name} {share * 100:.1f} % of a core  {ratio}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
