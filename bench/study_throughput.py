#!/usr/bin/python3
"""Throughput of a study on a local Dask cluster against the machine's cores.

Measured in one run:
  1. the single-process rate: the `torvek` executable run on the model again
     and again from one process (``torvek run MODEL -o DIR``, each in a fresh
     folder), analyses per second;
  2. for reference, ``cores`` such loops side by side (what the machine
     gives at the moment, when other work shares it);
  3. a study of N analyses (default 2,000: a Monte Carlo over the soil of the
     example) on a local cluster of one worker process per core, from the
     first task submitted to the last row saved; the cluster is started
     beforehand, and its start-up time is reported apart.

Prints the ratio study rate / (cores x single-process rate); the target is at
least 0.70. Usage: bench/study_throughput.py [--n 2000] [--workers CORES]
[--model examples/models/anchored_fhwa.toml] [--torvek build/release/torvek].
"""
from __future__ import annotations

import argparse
import logging
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "python"))

import torvek  # noqa: E402
from torvek.engine import find_torvek, scratch_root  # noqa: E402
from torvek.studies import local_worker_options  # noqa: E402


def single_process_rate(exe: Path, model: Path, seconds: float) -> tuple[float, int]:
    """Analyses per second of the bare executable run back to back from one process."""
    # The same scratch folder as the study's analyses, so both rates see the same file system.
    work = Path(tempfile.mkdtemp(prefix="torvek-bench-", dir=scratch_root()))
    try:
        src = work / "wall.toml"
        shutil.copyfile(model, src)
        n = 0
        t0 = time.perf_counter()
        while True:
            out = work / f"run{n}"
            # As the study runs each analysis: its results, no HTML report.
            subprocess.run([str(exe), "run", "--no-html", str(src), "-o", str(out)], check=True,
                           stdout=subprocess.DEVNULL)
            shutil.rmtree(out)
            n += 1
            elapsed = time.perf_counter() - t0
            if elapsed >= seconds and n >= 20:
                return n / elapsed, n
    finally:
        shutil.rmtree(work, ignore_errors=True)


def parallel_executables_rate(exe: Path, model: Path, procs: int, seconds: float) -> float:
    """Analyses per second of ``procs`` loops of the bare executable side by side: what the
    machine delivers right now (on a machine shared with other work this is below cores x single)."""
    import concurrent.futures as cf

    # Processes, not threads: threads of one interpreter starting processes wait on each other.
    with cf.ProcessPoolExecutor(procs) as pool:
        t0 = time.perf_counter()
        counts = [n for _, n in pool.map(single_process_rate, [exe] * procs, [model] * procs, [seconds] * procs)]
        return sum(counts) / (time.perf_counter() - t0)


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--n", type=int, default=2000, help="analyses in the study")
    ap.add_argument("--workers", type=int, default=os.cpu_count() or 1, help="worker processes (default: cores)")
    ap.add_argument("--model", default=str(REPO / "examples" / "models" / "anchored_fhwa.toml"))
    ap.add_argument("--torvek", default=None, help="torvek executable (default: as the package finds it)")
    ap.add_argument("--baseline-seconds", type=float, default=10.0)
    args = ap.parse_args()

    exe = find_torvek(args.torvek)
    os.environ["TORVEK_EXE"] = str(exe)
    model = Path(args.model)
    cores = args.workers

    # The baseline first, on a quiet machine (no cluster yet).
    rate1, n1 = single_process_rate(exe, model, args.baseline_seconds)
    ceiling = parallel_executables_rate(exe, model, cores, args.baseline_seconds)

    from distributed import Client, LocalCluster

    t0 = time.perf_counter()
    # As the package starts its own local cluster.
    cluster = LocalCluster(n_workers=cores, threads_per_worker=1, processes=True, dashboard_address=":0",
                           silence_logs=logging.ERROR, **local_worker_options())
    client = Client(cluster)
    client.wait_for_workers(cores)
    # The workers import the package before the clock starts: part of starting the cluster.
    client.run(lambda: __import__("torvek.studies"))
    startup = time.perf_counter() - t0
    samples = {
        "n": args.n,
        "seed": 1,
        "fields": {
            "soil[0].phi": {"dist": "normal", "mean": 32, "sd": 2, "low": 26, "high": 38, "unit": "deg"},
            "soil[1].phi": {"dist": "normal", "mean": 34, "sd": 2, "low": 28, "high": 40, "unit": "deg"},
        },
        "correlations": [("soil[0].phi", "soil[1].phi", 0.5)],
    }
    try:
        t0 = time.perf_counter()
        st = torvek.study(model, samples=samples, client=client)
        elapsed = time.perf_counter() - t0
    finally:
        client.close()
        cluster.close()
    t = st.table
    completed = int((t["outcome"] == "completed").sum())
    rate = len(t) / elapsed
    ratio = rate / (cores * rate1)
    print(f"model: {model.name}; torvek: {exe}")
    print(f"single process: {n1} analyses, {rate1:.1f} analyses/s")
    print(f"local cluster: {cores} workers (started in {startup:.1f} s)")
    print(f"study: {len(t)} analyses ({completed} completed) in {elapsed:.1f} s, {rate:.1f} analyses/s")
    print(f"ratio: {rate:.1f} / ({cores} x {rate1:.1f}) = {ratio:.2f}  (target >= 0.70)")
    print(f"{cores} bare executables side by side: {ceiling:.1f} analyses/s "
          f"({ceiling / (cores * rate1):.2f} of {cores} x single); the study reaches {rate / ceiling:.2f} of that")
    return 0 if completed == len(t) else 1


if __name__ == "__main__":
    sys.exit(main())
