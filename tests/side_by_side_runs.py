#!/usr/bin/env python3
"""Runs side by side into one folder keep their own results.

Several different models, each named wall.toml, are run by 8 processes at
once into one -o folder, round after round. Every run must report (exit
status and summary) what that model gives when it runs alone, and the folder
must at every moment hold one run's whole set: the deck wall.dat and
wall.json of the same model, each equal to that model's run alone. A watcher
looks at the folder under the folder lock the runs take to move their files
in, so it sees each set as the runs leave it. `torvek deck` side by side
into one folder leaves one whole deck of one model, never a mix. No private
file is left behind.

Usage: side_by_side_runs.py TORVEK SOURCE_DIR SCRATCH_DIR
"""
import fcntl
import json
import os
import shutil
import subprocess
import sys
import threading
from pathlib import Path

MODELS = ["cantilever_sand", "anchored_fhwa", "sheet_pile_si_layered", "shaft_weak_rock"]
PROCESSES = 8
ROUNDS = 2


def results_of(json_text):
    """The results in BASE.json, without the path of the deck."""
    data = json.loads(json_text)
    data.pop("input", None)
    return data


def summary_of(stdout, folder):
    """What a run says of its results: the summary after the list of files."""
    text = stdout.split("\n\n", 1)[1] if "\n\n" in stdout else stdout
    return text.replace(str(folder), "<folder>")


def run(torvek, *args):
    return subprocess.run([torvek, *args], capture_output=True, text=True, timeout=300)


def main():
    torvek, source, scratch = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    shutil.rmtree(scratch, ignore_errors=True)
    scratch.mkdir(parents=True)
    failures = []

    # Each model alone, in a folder of its own.
    alone = {}
    for name in MODELS:
        model = scratch / name / "wall.toml"
        model.parent.mkdir()
        shutil.copy(source / "examples" / "models" / f"{name}.toml", model)
        out = scratch / f"alone-{name}"
        r = run(torvek, "run", "--no-html", str(model), "-o", str(out))
        if r.returncode not in (0, 1):
            sys.exit(f"{name} alone: exit {r.returncode}\n{r.stderr}")
        alone[name] = {
            "status": r.returncode,
            "summary": summary_of(r.stdout, out),
            "deck": (out / "wall.dat").read_text(),
            "results": results_of((out / "wall.json").read_text()),
        }
    decks = {v["deck"]: k for k, v in alone.items()}
    if len(decks) != len(MODELS):
        sys.exit("two models give the same deck: the test could not tell their results apart")

    shared = scratch / "shared"
    shared.mkdir()
    done = threading.Event()
    snapshots = [0]

    def look(folder, with_results):
        """One look at the folder, under the lock the runs move their files in under."""
        fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        try:
            fcntl.flock(fd, fcntl.LOCK_EX)
            deck = folder / "wall.dat"
            if not deck.exists():
                return
            text = deck.read_text()
            results = (folder / "wall.json").read_text() if with_results else None
        finally:
            os.close(fd)
        name = decks.get(text)
        if name is None:
            failures.append(f"{folder.name}: wall.dat is no model's deck (garbled or mixed)")
        elif with_results and results_of(results) != alone[name]["results"]:
            failures.append(f"{folder.name}: wall.json is not the result of {name}, whose deck stands beside it")
        snapshots[0] += 1

    def watch():
        while not done.wait(0.005):
            look(shared, True)

    def worker(k):
        for round_ in range(ROUNDS):
            name = MODELS[(k + round_) % len(MODELS)]
            r = run(torvek, "run", "--no-html", str(scratch / name / "wall.toml"), "-o", str(shared))
            expected = alone[name]
            if r.returncode != expected["status"]:
                failures.append(f"process {k} round {round_} ({name}): exit {r.returncode}, alone "
                                f"{expected['status']}\n{r.stderr}")
            elif summary_of(r.stdout, shared) != expected["summary"]:
                failures.append(f"process {k} round {round_} ({name}): reported another result\n{r.stdout}")

    watcher = threading.Thread(target=watch)
    watcher.start()
    workers = [threading.Thread(target=worker, args=(k,)) for k in range(PROCESSES)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    done.set()
    watcher.join()
    look(shared, True)  # what the last run left

    # torvek deck side by side: one whole deck of one model at every moment.
    decks_only = scratch / "decks"
    decks_only.mkdir()

    def deck_worker(k):
        for round_ in range(ROUNDS):
            name = MODELS[(k + round_) % len(MODELS)]
            r = run(torvek, "deck", str(scratch / name / "wall.toml"), "-o", str(decks_only))
            if r.returncode != 0:
                failures.append(f"deck process {k} ({name}): exit {r.returncode}\n{r.stderr}")
            look(decks_only, False)

    workers = [threading.Thread(target=deck_worker, args=(k,)) for k in range(PROCESSES)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()

    for folder in (shared, decks_only):
        left = [p.name for p in folder.iterdir() if p.name.startswith(".")]
        if left:
            failures.append(f"{folder.name}: private files left behind: {left}")

    if failures:
        print("\n".join(failures[:20]))
        print(f"{len(failures)} failures")
        return 1
    print(f"{PROCESSES * ROUNDS} runs and {PROCESSES * ROUNDS} decks side by side, "
          f"{snapshots[0]} looks at the folders: every run kept its own results")
    return 0


if __name__ == "__main__":
    sys.exit(main())
