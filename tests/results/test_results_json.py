"""BASE.json: valid against docs/results.schema.json, and in agreement with the report
and with the plot-data file, each within its print precision (BASE.json carries the
engine's own numbers, which the files round)."""
import copy
import csv
import io
import json

import jsonschema
import pytest

import oracle
from conftest import EXAMPLES, SOURCE

SCHEMA = json.loads((SOURCE / "docs" / "results.schema.json").read_text(encoding="latin-1"))
VALIDATOR = jsonschema.Draft202012Validator(SCHEMA)


def test_schema_is_a_valid_schema():
    jsonschema.Draft202012Validator.check_schema(SCHEMA)


@pytest.mark.parametrize("name", EXAMPLES)
def test_json_matches_schema(results, name):
    errors = sorted(VALIDATOR.iter_errors(results[name]), key=lambda e: list(e.path))
    assert not errors, f"{name}: {errors[0].message} at {list(errors[0].path)}"


@pytest.mark.parametrize("mutate, why", [
    (lambda d: d["problems"][0].pop("stations"), "a problem without its station table"),
    (lambda d: d["problems"][0].__setitem__("outcome", "fine"), "an outcome outside the list"),
    (lambda d: d.__setitem__("schemaVersion", "0.9"), "another schema version"),
    (lambda d: d["problems"][0]["stations"]["rows"][0].pop(), "a station row one value short"),
    (lambda d: d["problems"][0]["units"].__setitem__("extra", "x"), "an unknown unit name"),
])
def test_schema_rejects_a_damaged_document(results, mutate, why):
    doc = copy.deepcopy(results["layered_clay"])
    mutate(doc)
    assert list(VALIDATOR.iter_errors(doc)), why


def close(value, text):
    return abs(value - oracle.to_float(text)) <= oracle.print_tolerance(text)


@pytest.mark.parametrize("name", EXAMPLES)
def test_json_agrees_with_the_report(runs, results, name):
    report = (runs[name] / f"{name}.out").read_text(encoding="latin-1")
    problems = oracle.split_problems(report)
    doc = results[name]
    assert len(doc["problems"]) == len(problems)
    assert doc["endedNormally"] == ("END OF ANALYSIS" in report)
    for text, p in zip(problems, doc["problems"]):
        assert p["iterations"] == oracle.iterations(text)
        completed = "ANALYSIS COMPLETED" in text
        assert (p["outcome"] == "completed") == completed
        rows = oracle.station_rows(text)
        assert p["hasResults"] == bool(rows)
        json_rows = p["stations"]["rows"]
        assert len(json_rows) == len(rows)
        for (sta, f), j in zip(rows, json_rows):
            assert j[0] == sta
            # depth, deflection, slope, moment, shear, soil reaction, net force, EI
            for k, col in enumerate([1, 2, 3, 4, 5, 6, 7, 8]):
                assert close(j[col], f[k]), f"{name} problem {p['index']} station {sta} column {col}: {j[col]} vs {f[k]}"
        # The extremes are the largest magnitudes of the printed table.
        if rows:
            for key, col in [("deflection", 1), ("moment", 3), ("shear", 4), ("soilReaction", 5)]:
                values = [oracle.to_float(f[col]) for _, f in rows]
                biggest = max(abs(v) for v in values)
                e = p["extremes"][key]
                assert abs(abs(e["value"]) - biggest) <= oracle.print_tolerance(f"{biggest:.3E}")
                printed = rows[e["station"]][1]
                assert close(e["value"], printed[col]) and close(e["depth"], printed[0])
        users = [c["station"] for c in p["pyCurves"] if c["source"] == "user"]
        if users:
            assert users == oracle.user_curve_stations(text)
        tb = oracle.table_after(text, "TIE BACK RESULTS", 6, 2)
        st = oracle.table_after(text, "STRUT/RAKER RESULTS", 6, 2)
        for table, anchors in [(tb, p["supports"]["tieBacks"]), (st, p["supports"]["struts"])]:
            assert len(anchors) == len(table)
            for f, a in zip(table, anchors):
                assert (a["number"], a["station"]) == (int(f[0]), int(f[1]))
                assert close(a["depth"], f[2])
                assert close(a["horizontalForcePerStation"], f[3])
                assert close(a["forcePerStation"], f[4])
                assert close(a["forcePerAnchor"], f[5])
        restraints = oracle.table_after(text, "LATERAL AND ROTATIONAL RESTRAINT RESULTS", 4, 1)
        assert len(p["supports"]["restraints"]) == len(restraints)
        for f, r in zip(restraints, p["supports"]["restraints"]):
            assert r["station"] == int(f[0]) and close(r["force"], f[2]) and close(r["moment"], f[3])
        nodes = oracle.table_after(text, "NODE REACTIONS", 4, 2)
        assert len(p["supports"]["nodeReactions"]) == len(nodes)
        for f, r in zip(nodes, p["supports"]["nodeReactions"]):
            assert r["station"] == int(f[1]) and close(r["force"], f[3])
        coeff = oracle.table_after(text, "* ACTIVE AND PASSIVE EARTH PRESSURE COEFFICIENT  *", 4, 1)
        assert len(p["earthPressure"]["coefficients"]) == len(coeff)
        for f, c in zip(coeff, p["earthPressure"]["coefficients"]):
            assert c["layer"] == int(f[0]) and close(c["Ka"], f[1]) and close(c["Kp"], f[2]) and close(c["Kopt"], f[3])
        resultants = [r for r in oracle.table_after(text, "*      ACTIVE EARTH PRESSURE OF EACH LAYER       *", 8, 1)]
        assert len(p["earthPressure"]["earthResultants"]) == len(resultants)
        for f, r in zip(resultants, p["earthPressure"]["earthResultants"]):
            assert r["layer"] == int(f[0])
            for k, key in enumerate(["PA1", "Z1", "PA2", "Z2", "PA3", "Z3", "PA4"]):
                assert close(r[key], f[k + 1])


@pytest.mark.parametrize("name", EXAMPLES)
def test_json_agrees_with_the_plot_file(runs, results, name):
    """Station values agree with the plot file's (E13.4) within its print precision,
    depths converted to the report unit."""
    blocks = oracle.plot_station_rows((runs[name] / f"{name}.plt").read_text(encoding="latin-1"))
    with_results = [p for p in results[name]["problems"] if p["hasResults"]]
    assert len(blocks) == len(with_results)
    for block, p in zip(blocks, with_results):
        div = 12.0 if p["unitsCode"] == 1 else 1.0
        rows = p["stations"]["rows"]
        assert len(rows) == len(block)
        for j, b in zip(rows, block):
            assert abs(j[1] * div - oracle.to_float(b[0])) <= oracle.print_tolerance(b[0])
            # deflection, moment, shear, net force, EI, soil reaction
            for value, text in zip([j[2], j[4], j[5], j[7], j[8], j[6]], b[1:]):
                assert close(value, text), f"{name} problem {p['index']}: {value} vs {text}"


def test_two_stage_example_has_both_stages(results):
    doc = results["two_stage_results"]
    assert [(p["kind"], p["stage"]) for p in doc["problems"]] == [("stage", 1), ("stage", 2)]
    assert all(p["hasResults"] for p in doc["problems"])
    # The second stage digs deeper, so the wall moves more.
    d1, d2 = (abs(p["extremes"]["deflection"]["value"]) for p in doc["problems"])
    assert d2 > d1
    assert [p["geometry"]["excavationDepth"] for p in doc["problems"]] == [8.0, 14.0]


def test_generated_curves_name_their_soil_model(results):
    p = results["layered_clay"]["problems"][0]
    models = {(c["layer"], c["model"]) for c in p["pyCurves"]}
    assert models == {(1, "SOFT CLAY, cyclic"), (2, "STIFF CLAY WITHOUT FREE WATER, cyclic")}
    assert all(c["source"] == "generated" and len(c["points"]) == 33 for c in p["pyCurves"])
    assert len(p["pyCurves"]) == 10
    # The station of a curve is the nearest station to its depth (6 in
    # increments), halves rounded away from zero as the engine places depths.
    for c in p["pyCurves"]:
        assert c["station"] == int(c["depth"] * 12 / 6 + 0.5)


@pytest.mark.parametrize("name", EXAMPLES)
def test_csv_tables(runs, results, name):
    doc = results[name]
    with open(runs[name] / f"{name}.stations.csv", newline="") as f:
        rows = list(csv.reader(f))
    head = rows[0]
    assert head[:4] == ["problem", "stage", "station", f"depth ({doc['problems'][0]['units']['depth']})"]
    assert all("(" in h for h in head[3:]), "every value column names its unit"
    body = rows[1:]
    expected = [(p["index"], r) for p in doc["problems"] for r in p["stations"]["rows"]]
    assert len(body) == len(expected)
    for got, (index, r) in zip(body, expected):
        assert int(got[0]) == index and int(got[2]) == r[0]
        assert float(got[4]) == r[2] and float(got[6]) == r[4]
    with open(runs[name] / f"{name}.supports.csv", newline="") as f:
        sup = list(csv.reader(f))
    n = sum(len(p["supports"][k]) for p in doc["problems"] for k in ("restraints", "tieBacks", "struts", "nodeReactions"))
    assert len(sup) - 1 == n
    assert all(len(r) == len(sup[0]) for r in sup)


def test_no_html_and_csv_options(tmp_path):
    """--no-html leaves BASE.html out; without --csv no CSV is written; BASE.json always is."""
    import subprocess
    from conftest import torvek_cli
    proc = subprocess.run([torvek_cli(), "--no-html", "-o", str(tmp_path), str(SOURCE / "examples" / "demo.dat")],
                          capture_output=True, text=True, timeout=300)
    assert proc.returncode == 0, proc.stderr
    assert (tmp_path / "demo.json").exists()
    assert not (tmp_path / "demo.html").exists()
    assert not list(tmp_path.glob("*.csv"))
    assert "HTML report" not in proc.stdout and f"Results:     {tmp_path / 'demo.json'}" in proc.stdout


def test_soil_layers_below_the_excavation_name_their_model(results):
    # Sand 4-5 m and silt 5-7 m below the excavation at 4 m, then weak rock
    # from 7 m to below the toe; the two layers above the excavation have none.
    layers = results["sheet_pile_si_layered"]["problems"][0]["soilLayers"]
    assert [layer["model"] for layer in layers] == [None, None, "SAND, cyclic", "SILT, cyclic", "WEAK ROCK"]


def deck_tables(text, counts):
    """The moment-curvature points of a deck, read from its text: after each
    point-count record "0 n" (n in `counts`), n records "M phi"."""
    lines = [line.split() for line in text.splitlines()]
    tables = []
    k = 0
    while k < len(lines):
        t = lines[k]
        if len(t) == 2 and t[0] == "0" and t[1].isdigit() and int(t[1]) in counts and k + int(t[1]) < len(lines):
            n = int(t[1])
            rows = lines[k + 1:k + 1 + n]
            if all(len(r) == 2 for r in rows):
                tables.append([(float(r[1]), float(r[0])) for r in rows])  # (curvature, moment)
                k += n + 1
                continue
        k += 1
    return tables


def same_to_print_precision(a, b):
    return all(abs(x - y) <= 6e-6 * max(abs(x), abs(y)) + 1e-300 for x, y in zip(a, b))


def test_moment_curvature_tables_are_those_of_the_deck(results):
    """The user set and the four section tables of the example, as its deck gives them."""
    deck = (SOURCE / "examples" / "nonlinear_sections.dat").read_text(encoding="latin-1")
    want = deck_tables(deck, {5})
    assert len(want) == 5
    got = results["nonlinear_sections"]["problems"][0]["momentCurvature"]
    assert [(m["source"], m["set"]) for m in got] == [("user", 1), ("section", 2), ("section", 3), ("section", 4),
                                                      ("section", 5)]
    for m, w in zip(got, want):
        assert len(m["points"]) == len(w)
        for (phi, M), (wphi, wM) in zip(m["points"], w):
            assert same_to_print_precision([phi, M], [wphi, wM]), (m["set"], phi, M, wphi, wM)
    assert results["nonlinear_sections"]["problems"][0]["units"]["curvature"] == "rad/in"


def test_generated_tables_reach_the_results(tmp_path):
    """torvek sections fills a deck's empty tables; the run's results carry them."""
    import subprocess
    from conftest import torvek_cli
    deck = tmp_path / "shafts.dat"
    deck.write_bytes((SOURCE / "examples" / "sections" / "shafts_and_piles.dat").read_bytes())
    proc = subprocess.run([torvek_cli(), "sections", str(deck), "--thrust", "0", "--thrust", "50000"],
                          capture_output=True, text=True, timeout=300)
    assert proc.returncode == 0, proc.stderr
    completed = tmp_path / "shafts_sections.dat"
    text = completed.read_text(encoding="latin-1")
    # Each filled section has two sets; the analysis (and the report) show set 1.
    want = [t for t in deck_tables(text, set(range(6, 201)))]
    assert len(want) == 8
    proc = subprocess.run([torvek_cli(), "-o", str(tmp_path / "run"), str(completed)], capture_output=True, text=True,
                          timeout=300)
    assert proc.returncode == 0, proc.stderr
    doc = json.loads((tmp_path / "run" / "shafts_sections.json").read_text(encoding="utf-8"))
    assert not list(VALIDATOR.iter_errors(doc))
    sections = [m for m in doc["problems"][0]["momentCurvature"] if m["source"] == "section"]
    assert [m["set"] for m in sections] == [2, 3, 4, 5]
    for m, w in zip(sections, want[0::2]):
        assert m["axialThrust"] == 0.0
        assert len(m["points"]) == len(w)
        for (phi, M), (wphi, wM) in zip(m["points"], w):
            assert same_to_print_precision([phi, M], [wphi, wM]), (m["set"], phi, M, wphi, wM)


@pytest.mark.parametrize("name", EXAMPLES)
def test_envelope_over_the_stages(runs, results, name):
    """The envelope recomputed here from the stages' own station rows, and its CSV tables."""
    doc = results[name]
    stages = [p for p in doc["problems"] if p["kind"] == "stage" and p["hasResults"]]
    env = doc["envelope"]
    if not stages:
        assert env is None
        assert not (runs[name] / f"{name}.envelope.csv").exists()
        return
    assert env["stages"] == [p["index"] for p in stages]
    by_index = {p["index"]: p for p in stages}
    columns = env["stations"]["columns"]
    for q, col in (("deflection", 2), ("moment", 4), ("shear", 5), ("soilReaction", 6)):
        i_max, i_min = columns.index(q + "Max"), columns.index(q + "Min")
        for s, row in enumerate(env["stations"]["rows"]):
            values = [p["stations"]["rows"][s][col] for p in stages]
            assert row[i_max] == max(values) and row[i_min] == min(values)
            assert by_index[row[i_max + 1]]["stations"]["rows"][s][col] == row[i_max]
            assert by_index[row[i_min + 1]]["stations"]["rows"][s][col] == row[i_min]
    # Each support's largest horizontal force over the stages it is in.
    for sup in env["supports"]:
        kind = "tieBacks" if sup["kind"] == "tieBack" else "struts"
        forces = [(a["horizontalForcePerStation"], p["index"]) for p in stages for a in p["supports"][kind]
                  if a["station"] == sup["station"]]
        assert [k for _, k in forces] == sup["stagesPresent"]
        assert abs(sup["horizontalForcePerStation"]) == max(abs(f) for f, _ in forces)
    with open(runs[name] / f"{name}.envelope.csv", newline="") as f:
        rows = list(csv.reader(f))
    assert len(rows) - 1 == len(env["stations"]["rows"])
    for got, row in zip(rows[1:], env["stations"]["rows"]):
        assert int(got[0]) == row[0] and [float(v) for v in got[1:]] == row[1:]
    with open(runs[name] / f"{name}.envelope-supports.csv", newline="") as f:
        sup_rows = list(csv.reader(f))
    assert len(sup_rows) - 1 == len(env["supports"])


def test_carried_example_shows_each_support_installation(results):
    doc = results["carried_strutted_clay"]
    assert doc["stagesCarried"] is True
    p1, p2, p3 = doc["problems"]
    upper, lower = p3["supports"]["struts"]
    assert upper["installation"] == p2["supports"]["struts"][0]["installation"]
    assert upper["installation"] == {"deflection": p1["stations"]["rows"][upper["station"]][2], "stage": 2}
    assert lower["installation"] == {"deflection": p2["stations"]["rows"][lower["station"]][2], "stage": 3}
    assert all("installation" not in a for p in results["two_stage_results"]["problems"]
               for a in p["supports"]["tieBacks"])
    assert results["two_stage_results"]["stagesCarried"] is False
