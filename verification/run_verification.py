#!/usr/bin/python3
"""Runs every verification case: each folder under verification/ holds a
deck (deck.dat, with {name} fields filled per mesh level) and case.toml with
the source of the published answer and the checks. The engine is run on each
deck, its plot-data, p-y curve and pressure-profile files are read back, and
every check compares a computed value with its published value within the
tolerance the case justifies. Writes docs/verification.md; exits 1 when a case
leaves its tolerance or cannot be run.

usage: run_verification.py --torvek PATH [--work DIR] [--doc PATH] [--cases-dir DIR] [CASE...]
"""

import argparse
import math
import pathlib
import subprocess
import sys
import tomllib

import published
import torvek_files

HERE = pathlib.Path(__file__).resolve().parent


class CaseRun:
    """The engine's results of one case at one mesh level, with the helpers
    that the computed-value expressions of case.toml use."""

    def __init__(self, outdir, base):
        self.plot = torvek_files.read_plot_results(outdir / f"{base}.plt")
        pyc = outdir / f"{base}.pyc"
        prs = outdir / f"{base}.prs"
        self.curves = torvek_files.read_pyc(pyc) if pyc.exists() and pyc.stat().st_size else []
        self.profile = torvek_files.read_prs(prs) if prs.exists() and prs.stat().st_size else []

    def rows(self, problem=1):
        if len(self.plot) < problem:
            raise RuntimeError(f"no results block for problem {problem} in the plot file")
        return self.plot[problem - 1].rows

    def namespace(self):
        def col(name):
            return lambda s, problem=1: getattr(self.rows(problem)[s], name)

        def maxabs(name, problem=1):
            return max(abs(getattr(r, name)) for r in self.rows(problem))

        def argmaxabs(name, problem=1):
            rows = self.rows(problem)
            r = max(rows, key=lambda r: abs(getattr(r, name)))
            return r.depth

        def curve(x, side="excavation"):
            for c in self.curves:
                if abs(c.x - x) <= 1e-6 * max(1.0, abs(x)):
                    return getattr(c, side)
            raise RuntimeError(f"no generated p-y curve at X = {x}")

        def prs(depth, column):
            for r in self.profile:
                if abs(r[0] - depth) <= 1e-4 * max(1.0, abs(depth)):
                    return r[column - 1]
            raise RuntimeError(f"no pressure-profile row at depth {depth}")

        return dict(defl=col("deflection"), moment=col("moment"), shear=col("shear"),
                    reaction=col("soil_reaction"), maxabs=maxabs, argmaxabs=argmaxabs,
                    curve=curve, prs=prs)


def evaluate(expr, names):
    env = {"__builtins__": {"abs": abs, "min": min, "max": max, "range": range, "len": len, "round": round}}
    env.update({k: getattr(math, k) for k in dir(math) if not k.startswith("_")})
    env.update({k: getattr(published, k) for k in published.__all__})
    env.update(names)
    return eval(str(expr), env)


def run_engine(torvek, deck_text, workdir, base):
    workdir.mkdir(parents=True, exist_ok=True)
    deck = workdir / f"{base}.dat"
    deck.write_text(deck_text)
    for ext in ("out", "mon", "plt", "pyc", "prs"):
        (workdir / f"{base}.{ext}").unlink(missing_ok=True)
    proc = subprocess.run([torvek, "-o", str(workdir), str(deck)], capture_output=True, text=True)
    if proc.returncode != 0:
        raise RuntimeError(f"torvek exited with {proc.returncode}: {proc.stderr.strip()}")
    outcomes = torvek_files.report_outcomes(workdir / f"{base}.out")
    if not outcomes or any("COMPLETED" not in o for o in outcomes):
        said = "; ".join(outcomes) or "no outcome line in the report"
        raise RuntimeError(f"the engine did not complete the analysis of {deck}: {said}")
    return CaseRun(workdir, base)


class Row:
    def __init__(self, case, what, published_value, computed, ratio, tol, ok, note=""):
        self.case, self.what = case, what
        self.published, self.computed, self.ratio = published_value, computed, ratio
        self.tol, self.ok, self.note = tol, ok, note


def compare(expected, computed, check):
    """Relative (or, with atol, absolute) comparison of one value."""
    factor = check.get("_factor", 1.0)
    target = expected * factor
    if "atol" in check:
        ok = abs(computed - target) <= check["atol"]
    else:
        ok = abs(computed - target) <= check["rtol"] * abs(target)
    ratio = computed / expected if expected != 0 else float("nan")
    return ratio, ok


def run_case(folder, torvek, work):
    definition = tomllib.loads((folder / "case.toml").read_text())
    template = (folder / "deck.dat").read_text()
    params = dict(definition.get("parameters", {}))
    for k, v in definition.get("derived", {}).items():
        params[k] = evaluate(v, params)
    levels = definition.get("levels", [{}])
    runs = []
    for i, level in enumerate(levels):
        names = dict(params)
        for k, v in level.items():
            names[k] = evaluate(v, names) if isinstance(v, str) else v
        deck_text = template.format(**names) if level else template
        run = run_engine(torvek, deck_text, work / folder.name, f"level{i + 1}" if level else "case")
        runs.append((names, run))
    rows = []
    final_names, final_run = runs[-1]
    for check in definition.get("check", []):
        kind = check.get("kind", "value")
        what = check["what"]
        note = check.get("note", "")
        if kind == "value":
            names = dict(final_names, **final_run.namespace())
            expected = float(evaluate(check["published"], names))
            computed = float(evaluate(check["computed"], names))
            if "expected_factor" in check:
                check = dict(check, _factor=float(evaluate(check["expected_factor"], names)))
            ratio, ok = compare(expected, computed, check)
            tol = f"{check['rtol']:.1e} rel" if "rtol" in check else f"{check['atol']:.1e} abs"
            if "_factor" in check:
                tol += f" about x{check['_factor']:.5g}"
            rows.append(Row(folder.name, what, expected, computed, ratio, tol, ok, note))
        elif kind == "curve":
            # Every point of a generated p-y curve against the paper's p(y).
            names = dict(final_names, **final_run.namespace())
            pts = evaluate(check["points"], names)
            worst = None
            all_ok = True
            for k, (y, p) in enumerate(pts, start=1):
                if k in check.get("skip_points", []):
                    continue
                names_y = dict(names, y=y)
                exp = float(evaluate(check["published"], names_y))
                tolerance = check["rtol"] * abs(exp) + check.get("atol", 0.0)
                dev = abs(p - exp)
                ok = dev <= tolerance
                all_ok &= ok
                score = dev / tolerance if tolerance > 0 else (0.0 if dev == 0 else math.inf)
                if worst is None or (score, abs(exp)) > (worst[0], abs(worst[3])):
                    worst = (score, k, y, exp, p)
            _, k, y, exp, p = worst
            ratio = p / exp if exp != 0 else float("nan")
            rows.append(Row(folder.name, f"{what} (worst of the points: k = {k}, y = {y:.4g})",
                            exp, p, ratio, f"{check['rtol']:.1e} rel", all_ok, note))
        elif kind == "order":
            # Observed order of convergence between successive mesh levels.
            errors = []
            hs = []
            for names, run in runs:
                ns = dict(names, **run.namespace())
                exact = float(evaluate(check["published"], ns))
                comp = float(evaluate(check["computed"], ns))
                errors.append(abs(comp - exact) / abs(exact))
                hs.append(float(evaluate(check["h"], ns)))
            orders = [math.log(errors[i] / errors[i + 1]) / math.log(hs[i] / hs[i + 1])
                      for i in range(len(errors) - 1)]
            observed = orders[-1]
            expected = float(check["expected_order"])
            ok = abs(observed - expected) <= check["atol"]
            detail = ", ".join(f"h={h:.4g}: {e:.2e}" for h, e in zip(hs, errors))
            rows.append(Row(folder.name, f"{what}: order (relative errors {detail})",
                            expected, observed, observed / expected, f"{check['atol']:.2f} abs", ok, note))
        else:
            raise RuntimeError(f"unknown check kind {kind}")
    return definition, rows


def fmt(v):
    if isinstance(v, float) and (math.isnan(v) or math.isinf(v)):
        return str(v)
    return f"{v:.5g}"


def write_doc(path, results, failures):
    out = ["# Verification manual", "",
           "Generated by `make verify` (verification/run_verification.py); do not edit by hand.",
           "Each case runs the engine on the deck in its folder under `verification/` and compares",
           "what the engine writes with a published solution. *Ratio* is computed / published;",
           "where the engine follows its own formulation on purpose the check states the expected",
           "difference (\"about x\" in the tolerance column) instead of a wider tolerance.",
           "For an order check, *published* is the order the case expects and *computed* the order",
           "observed between the two finest meshes (the relative errors of every mesh are listed).", ""]
    total = sum(len(r) for _, _, r in results)
    passed = sum(1 for _, _, rows in results for r in rows if r.ok)
    out += [f"**Summary: {len(results)} cases, {total} checks, {passed} passed, "
            f"{total - passed} failed{', ' + str(len(failures)) + ' cases could not be run' if failures else ''}.**", ""]
    orders = [(folder, r) for folder, _, rows in results for r in rows if r.what.endswith(")") and ": order (" in r.what]
    if orders:
        out += ["### Order of convergence", "",
                "Observed between the two finest meshes of each mechanical case (a held slope is",
                "first order in this engine; everything else second order).", "",
                "| case | quantity | expected | observed | result |", "|---|---|---|---|---|"]
        for folder, r in orders:
            out.append(f"| {folder} | {r.what.split(': order (')[0]} | {fmt(r.published)} | "
                       f"{r.computed:.2f} | {'pass' if r.ok else '**FAIL**'} |")
        out.append("")
    for folder, definition, rows in results:
        src = definition["source"]
        out += [f"## {definition['title']}", "", f"`verification/{folder}` — {definition.get('summary', '').strip()}", "",
                f"Source: {src['reference'].strip()}", ""]
        if "tolerance" in src:
            out += [f"Tolerances: {src['tolerance'].strip()}", ""]
        if "difference" in src:
            out += [f"Deliberate difference: {src['difference'].strip()}", ""]
        out += ["| check | published | computed | ratio | tolerance | result |",
                "|---|---|---|---|---|---|"]
        for r in rows:
            what = r.what + (f" — {r.note}" if r.note else "")
            out.append(f"| {what} | {fmt(r.published)} | {fmt(r.computed)} | {fmt(r.ratio)} | "
                       f"{r.tol} | {'pass' if r.ok else '**FAIL**'} |")
        out.append("")
    for folder, err in failures:
        out += [f"## {folder}", "", f"**Could not be run:** {err}", ""]
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("\n".join(out) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--torvek", required=True)
    ap.add_argument("--work", default="build/verification")
    ap.add_argument("--doc", default=None)
    ap.add_argument("--cases-dir", default=str(HERE), help="folder holding the case folders")
    ap.add_argument("cases", nargs="*")
    a = ap.parse_args()
    folders = sorted(p for p in pathlib.Path(a.cases_dir).iterdir() if (p / "case.toml").exists())
    if a.cases:
        folders = [f for f in folders if f.name in a.cases]
    results, failures = [], []
    for folder in folders:
        try:
            definition, rows = run_case(folder, a.torvek, pathlib.Path(a.work).resolve())
            results.append((folder.name, definition, rows))
            for r in rows:
                status = "pass" if r.ok else "FAIL"
                print(f"{status:4} {folder.name}: {r.what}: published {fmt(r.published)}, "
                      f"computed {fmt(r.computed)}, ratio {fmt(r.ratio)} ({r.tol})")
        except Exception as e:  # a case that cannot be run is a failed case
            failures.append((folder.name, str(e)))
            print(f"FAIL {folder.name}: {e}")
    if a.doc:
        write_doc(pathlib.Path(a.doc), results, failures)
    bad = failures or any(not r.ok for _, _, rows in results for r in rows)
    total = sum(len(r) for _, _, r in results)
    print(f"{len(results)} cases, {total} checks, "
          f"{sum(1 for _, _, rows in results for r in rows if not r.ok)} failed, {len(failures)} not run")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
