"""BASE.html of every example in headless Chromium: it loads offline without console
errors, draws every diagram with the right number of series, shows the extremes of
BASE.json, and prints to PDF on A4 and Letter without a blank page."""
import base64
import json
import re
import subprocess

import pytest
from selenium.webdriver.support.ui import WebDriverWait

from chromium import headless_chromium
from conftest import EXAMPLES

PAPERS = {"A4": (8.27, 11.69), "Letter": (8.5, 11.0)}
RESULT_CHARTS = ["deflection", "moment", "shear", "soilReaction", "pressure"]


@pytest.fixture(scope="module")
def browser():
    with headless_chromium(760, 1600) as driver:
        yield driver


def open_report(browser, path):
    browser.get_log("performance")  # drop what an earlier page left
    browser.get_log("browser")
    browser.get(path.as_uri())
    WebDriverWait(browser, 30).until(lambda d: d.execute_script("return document.body.getAttribute('data-ready')") == "true")


def series_counts(browser, selector):
    return browser.execute_script("""
        return Array.from(document.querySelectorAll(arguments[0])).map(function (fig) {
          var chart = Chart.getChart(fig.querySelector('canvas'));
          return [fig.getAttribute('data-chart'), chart ? chart.data.datasets.length : -1,
                  chart ? chart.data.datasets.map(function (d) { return d.data.length; }) : []];
        });""", selector)


def expected_pressure_series(p):
    rows = p["earthPressure"]["rows"]
    if not rows:
        return 0
    used = [i for i in range(2, 9) if any(r[i] is not None and abs(r[i]) > 1e-6 for r in rows)]
    return 1 + len(used)


def expected_py_groups(p):
    groups = {}
    for c in p["pyCurves"]:
        key = "user" if c["source"] == "user" else c["layer"]
        groups.setdefault(key, []).append(len(c["points"]))
    return list(groups.values())


def expected_moment_curvature_groups(p):
    groups = []
    for source in ("section", "user"):
        mine = [len(m["points"]) for m in p["momentCurvature"] if m["source"] == source]
        if mine:
            groups.append(mine)
    return groups


def shown_number(text):
    m = re.search(r"[-+]?\d\.\d{3}E[-+]\d+", text)
    assert m, text
    return float(m.group(0))


@pytest.mark.parametrize("name", EXAMPLES)
def test_report_in_the_browser(browser, runs, results, artefacts, name):
    doc = results[name]
    open_report(browser, runs[name] / f"{name}.html")

    # No console error; no request beyond the file itself.
    errors = [e for e in browser.get_log("browser") if e["level"] in ("SEVERE", "ERROR")]
    assert not errors, errors
    urls = []
    for entry in browser.get_log("performance"):
        msg = json.loads(entry["message"])["message"]
        if msg["method"] == "Network.requestWillBeSent":
            urls.append(msg["params"]["request"]["url"])
    # chrome:// pages are the browser's own start page, not the network.
    fetched = [u for u in urls if not u.startswith(("chrome://", "chrome-untrusted://", "devtools://", "data:"))]
    assert fetched and all(u == (runs[name] / f"{name}.html").as_uri() for u in fetched), fetched
    assert browser.execute_script("return performance.getEntriesByType('resource').length") == 0

    # Warnings and failures at the top, in words.
    problems = doc["problems"]
    failed = [p for p in problems if p["outcome"] != "completed"]
    messages = browser.find_element("id", "messages")
    assert int(messages.get_attribute("data-count")) >= len(failed) + len(doc["stops"])
    for p in failed:
        assert "no results" in messages.text

    # Every diagram, with one series per curve it should carry.
    for p in problems:
        sec = f"#problem-{p['index']}"
        got = series_counts(browser, f"{sec} .charts[data-group='problem-{p['index']}'] figure.chart")
        if p["hasResults"]:
            assert [g[0] for g in got] == RESULT_CHARTS
            assert [g[1] for g in got] == [1, 1, 1, 1, 2]
            n = len(p["stations"]["rows"])
            assert all(all(k == n for k in g[2]) for g in got), "every series covers every station"
        else:
            assert got == []
        ep = series_counts(browser, f"{sec} figure[data-chart='earthPressureDiagram']")
        want = expected_pressure_series(p)
        assert [g[1] for g in ep] == ([want] if want else [])
        py = series_counts(browser, f"{sec} figure[data-chart='py']")
        assert [g[2] for g in py] == expected_py_groups(p)
        mc = series_counts(browser, f"{sec} figure[data-chart='moment-curvature']")
        assert [g[2] for g in mc] == expected_moment_curvature_groups(p)
        assert len(browser.find_elements("css selector", f"{sec} svg[data-sketch='{p['index']}']")) == 1
        stations = browser.find_elements("css selector", f"{sec} details.stations")
        assert len(stations) == (1 if p["hasResults"] else 0)
        if stations:
            assert stations[0].get_attribute("open") is None, "the station table starts collapsed"

    with_results = [p for p in problems if p["hasResults"]]
    overlay = series_counts(browser, "#overlay figure.chart")
    if len(with_results) > 1:
        k = len(with_results)
        # Construction stages add the envelope's largest and smallest values.
        e = 2 if doc["envelope"] else 0
        assert [(g[0], g[1]) for g in overlay] == list(zip(RESULT_CHARTS, [k + e, k + e, k + e, k + e, 2 * k]))
        if e:
            drawn = browser.execute_script("""
                var chart = Chart.getChart(document.querySelector("#overlay figure[data-chart='moment'] canvas"));
                return chart.data.datasets.slice(-2).map(function (d) { return d.data.map(function (pt) { return pt.x; }); });""")
            cols = doc["envelope"]["stations"]["columns"]
            rows = doc["envelope"]["stations"]["rows"]
            assert drawn == [[r[cols.index("momentMax")] for r in rows], [r[cols.index("momentMin")] for r in rows]]
    else:
        assert overlay == []

    # Construction stages: the sequence, one column per stage with its
    # excavation level, and the supports each stage installs marked.
    stages = [p for p in problems if p["kind"] == "stage"]
    drawn = browser.execute_script("""
        return Array.from(document.querySelectorAll('#sequence-sketch g[data-stage]')).map(function (g) {
          var exc = g.querySelector('[data-excavation]');
          return [Number(g.getAttribute('data-stage')), exc ? Number(exc.getAttribute('data-excavation')) : null,
                  Array.from(g.querySelectorAll('[data-installed]')).map(function (l) { return l.getAttribute('data-installed'); })];
        });""")
    if len(stages) > 1:
        expected, before = [], []
        for p in stages:
            left, marks = list(before), []
            for kind in ("tieBacks", "struts"):
                for a in p["supports"][kind]:
                    key = (kind, a["station"])
                    marks.append("false" if key in left else "true")
                    if key in left:
                        left.remove(key)
            before = [(kind, a["station"]) for kind in ("tieBacks", "struts") for a in p["supports"][kind]]
            expected.append([p["index"], p["geometry"]["excavationDepth"], marks])
        assert drawn == expected
    else:
        assert drawn == []

    # The extremes shown are those of the JSON.
    shown = browser.execute_script("""
        return Array.from(document.querySelectorAll('[data-extreme]')).map(function (e) {
          return [e.getAttribute('data-extreme'), e.getAttribute('data-problem') ||
                  e.closest('tr').getAttribute('data-problem'), e.getAttribute('data-value'), e.textContent];
        });""")
    by_index = {str(p["index"]): p for p in problems}
    seen = set()
    for key, index, value, text in shown:
        e = by_index[index]["extremes"][key]
        assert float(value) == e["value"]
        assert shown_number(text) == pytest.approx(e["value"], rel=5.01e-4)
        seen.add((index, key))
    for p in with_results:
        for key in ("deflection", "moment", "shear", "soilReaction"):
            assert (str(p["index"]), key) in seen

    # Units on every axis and every column of numbers.
    axes = browser.execute_script("""
        return Array.from(document.querySelectorAll('figure.chart canvas')).map(function (c) {
          var s = Chart.getChart(c).options.scales; return [s.x.title.text, s.y.title.text];
        });""")
    assert axes or not with_results
    assert all("(" in t and t.endswith(")") for pair in axes for t in pair), axes
    heads = browser.execute_script(
        "return Array.from(document.querySelectorAll('th')).map(function (t) { return t.textContent; });")
    unitless = {"Problem", "Outcome", "Iterations", "Layer", "Support", "Station", "Point", "Stage", "Stages present",
                    "Installed in stage"}
    assert [h for h in heads if h not in unitless and not re.search(r"\(.+\)$", h)] == []

    browser.save_screenshot(str(artefacts / f"{name}.png"))

    # Printing: every page of the PDF has something on it.
    for paper, (w, h) in PAPERS.items():
        pdf = base64.b64decode(browser.execute_cdp_cmd("Page.printToPDF", {
            "paperWidth": w, "paperHeight": h, "marginTop": 0.47, "marginBottom": 0.47,
            "marginLeft": 0.47, "marginRight": 0.47, "printBackground": True})["data"])
        path = artefacts / f"{name}.{paper}.pdf"
        path.write_bytes(pdf)
        info = subprocess.run(["pdfinfo", str(path)], capture_output=True, text=True, check=True).stdout
        pages = int(re.search(r"Pages:\s+(\d+)", info).group(1))
        size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
        assert abs(float(size.group(1)) - w * 72) < 2 and abs(float(size.group(2)) - h * 72) < 2
        assert pages >= 1
        for page in range(1, pages + 1):
            assert not blank_page(path, page), f"{name}: page {page} of {pages} on {paper} is blank"


def blank_page(pdf, page):
    text = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), str(pdf), "-"],
                          capture_output=True, text=True, check=True).stdout
    if text.strip():
        return False
    # No text: look for ink (a page holding a diagram alone).
    pgm = subprocess.run(["pdftoppm", "-f", str(page), "-l", str(page), "-r", "20", "-gray", str(pdf)],
                         capture_output=True, check=True).stdout
    pixels = pgm.split(b"\n", 3)[3]  # after "P5", "width height" and "255"
    return not any(px < 200 for px in pixels)
