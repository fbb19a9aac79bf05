#!/usr/bin/python3
"""Speed of analyses in process, and of a study on a local Dask cluster, against baselines of the same run.

Measured in one run:
  1. one analysis of the model's deck through the engine API's call alone
     (the compiled module's raw binding, no Python results), against
     ``torvek.run(deck_text)`` in the same process (no files, Results built
     from the engine's results structure): the ratio's target is at most 1.3.
     ``torvek.run(model)`` (the model turned into its deck in memory first)
     and the same with its warnings asked for are shown beside them;
  2. the single-core rate of a study's cases in process: the cases of the
     study run one after another in this process, as a worker runs them;
  3. a study of N cases (default 20,000: a Monte Carlo over the soil and the
     tie-back of the example) on a local cluster of one worker process per
     core, from the first task submitted to the last row; the cluster is
     started beforehand. The ratio study rate / (cores x single-core rate)
     has the target of at least 0.70;
  4. the resident memory of every worker after a study of 1,000 cases and
     again after the N cases, on the same workers: it should stay flat.

Usage: bench/study_throughput.py [--n 20000] [--workers CORES]
[--model examples/models/anchored_fhwa.toml]
"""
from __future__ import annotations

import argparse
import logging
import os
import statistics
import sys
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(REPO / "python"))

import torvek  # noqa: E402
from torvek.analysis import deck_of  # noqa: E402
from torvek.native import engine_module  # noqa: E402
from torvek.studies import OUTPUTS, _drop_guard, build_cases, local_worker_options, run_cases_in_process  # noqa: E402


def samples(n: int) -> dict:
    return {
        "n": n,
        "seed": 20261215,
        "fields": {
            "soil[0].phi": {"dist": "normal", "mean": 32, "sd": 2, "unit": "deg", "low": 27, "high": 37},
            "support[0].prestress": {"dist": "uniform", "low": 12000, "high": 30000, "unit": "lbf"},
        },
    }


def median_seconds(fn, reps: int, inner: int) -> float:
    times = []
    for _ in range(reps):
        t0 = time.perf_counter()
        for _ in range(inner):
            fn()
        times.append((time.perf_counter() - t0) / inner)
    return statistics.median(times)


def rss_mb() -> float:
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE") / 2**20


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--n", type=int, default=20000, help="cases in the study")
    ap.add_argument("--workers", type=int, default=os.cpu_count() or 1, help="worker processes (default: cores)")
    ap.add_argument("--model", default=str(REPO / "examples" / "models" / "anchored_fhwa.toml"))
    ap.add_argument("--single", type=int, default=400, help="cases for the single-core rate")
    args = ap.parse_args()
    model = Path(args.model)
    mod = engine_module()
    print(f"module: {mod.__file__} (engine {mod.version}); {os.cpu_count()} cores, {args.workers} workers")

    # 1. One analysis: the raw call against torvek.run, alternated so that a busy spell hits both.
    deck, _, _, _ = deck_of(model)
    calls = {
        "engine API call (raw binding)": lambda: mod.analyse_only(deck),
        "torvek.run(deck text)": lambda: torvek.run(deck),
        "torvek.run(model path)": lambda: torvek.run(model),
        "torvek.run(model path) + warnings": lambda: torvek.run(model).warnings,
    }
    for fn in calls.values():
        fn()
    medians: dict[str, list[float]] = {k: [] for k in calls}
    for _ in range(9):
        for k, fn in calls.items():
            medians[k].append(median_seconds(fn, 1, 40))
    base = statistics.median(medians["engine API call (raw binding)"])
    for k, v in medians.items():
        m = statistics.median(v)
        print(f"  {k:38s} {m * 1e3:7.3f} ms   {m / base:5.2f} x the raw call")
    ratio_run = statistics.median(medians["torvek.run(deck text)"]) / base
    print(f"torvek.run in process / the engine API call: {ratio_run:.2f} (target <= 1.3)")

    # 2. The single-core rate of the study's cases, run as a worker runs them.
    m = torvek.Model.load(model)
    cases, _ = build_cases(m, None, samples(args.single))
    text = m.dumps()
    chunk = [(c.id, list(c.changes)) for c in cases]
    run_cases_in_process(chunk[:20], text, list(OUTPUTS), 300.0, None, "bench-single")
    t0 = time.perf_counter()
    rows = run_cases_in_process(chunk, text, list(OUTPUTS), 300.0, None, "bench-single")
    single = len(rows) / (time.perf_counter() - t0)
    _drop_guard("bench-single")
    assert all(r["outcome"] == "completed" for r in rows), rows[:3]
    print(f"single core in process: {single:.0f} analyses/s")

    # 3 and 4. The study on a local cluster, memory after 1,000 cases and after N.
    from distributed import Client, LocalCluster

    cluster = LocalCluster(n_workers=args.workers, threads_per_worker=1, processes=True, dashboard_address=":0",
                           silence_logs=logging.ERROR, **local_worker_options())
    client = Client(cluster)
    try:
        warm = torvek.study(m, samples=samples(1000), client=client)
        rss_1000 = client.run(rss_mb)
        t0 = time.perf_counter()
        st = torvek.study(m, samples=samples(args.n), client=client)
        seconds = time.perf_counter() - t0
        rss_n = client.run(rss_mb)
    finally:
        client.close()
        cluster.close()
    done = int((st.table["outcome"] == "completed").sum())
    rate = len(st.table) / seconds
    ratio = rate / (args.workers * single)
    print(f"study: {len(st.table)} cases ({done} completed) in {seconds:.1f} s: {rate:.0f} analyses/s, "
          f"{rate * 60:.0f} a minute")
    print(f"study rate / (workers x single-core rate) = {ratio:.2f} (target >= 0.70)")
    print(f"warm-up study of 1000 cases: {int((warm.table['outcome'] == 'completed').sum())} completed")
    for w in sorted(rss_1000):
        print(f"  worker RSS after 1000 cases {rss_1000[w]:7.1f} MB, after a further {args.n}: {rss_n.get(w, 0):7.1f} MB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
