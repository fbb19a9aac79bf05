"""The workbench in headless Chromium: a wall built from an empty model by
filling the form, run, gives the CLI's maximum moment; an example with a
deeper toe run again and the two runs overlaid; bad values marked at their
fields; the API refused without the token; nothing loaded from elsewhere."""
import os

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

from conftest import EXAMPLES, cli_results


def wait(browser, js, timeout=30):
    WebDriverWait(browser, timeout).until(lambda d: d.execute_script(js))


def open_page(browser, server):
    browser.get_log("browser")
    browser.get(server.url)
    wait(browser, "return document.body.getAttribute('data-ready') === 'true'")


def field(browser, path):
    return browser.find_element(By.CSS_SELECTOR, f'.field[data-path="{path}"]')


def control(browser, path):
    return field(browser, path).find_element(By.CSS_SELECTOR, ".control > input, .control > select, .control > textarea")


def fill(browser, path, value, unit=None):
    c = control(browser, path)
    if c.tag_name == "select":
        Select(c).select_by_value(value)
    else:
        c.send_keys(Keys.CONTROL, "a")
        c.send_keys(Keys.DELETE)
        c.send_keys(str(value))
    if unit:
        Select(field(browser, path).find_element(By.CSS_SELECTOR, "select.unit")).select_by_value(unit)


def settled(browser):
    """Waits until the server has checked the model as it now stands."""
    wait(browser, "var v = document.body.getAttribute('data-validated'); return v && v !== 'pending'")


def add(browser, array):
    browser.find_element(By.CSS_SELECTOR, f'button[data-add="{array}"]').click()


def open_section(browser, sid):
    browser.execute_script("document.getElementById('sec-' + arguments[0]).open = true", sid)


def run(browser, label):
    browser.find_element(By.ID, "run-label").send_keys(label)
    n = len(browser.find_elements(By.CSS_SELECTOR, "#runs tbody tr"))
    browser.find_element(By.ID, "run").click()
    wait(browser, f"var r = document.querySelectorAll('#runs tbody tr'); return r.length > {n} && "
                  f"['done', 'failed'].indexOf(r[r.length - 1].getAttribute('data-status')) >= 0", 60)
    return browser.find_elements(By.CSS_SELECTOR, "#runs tbody tr")[-1].get_attribute("data-run")


def run_row(browser, rid):
    return browser.find_element(By.CSS_SELECTOR, f'#runs tr[data-run="{rid}"]')


def max_moment(row):
    return float(row.find_element(By.CSS_SELECTOR, "[data-max-moment]").get_attribute("data-max-moment"))


def shot(browser, name, element_id=None):
    """A screenshot for the reader of the build's artefacts (TORVEK_ARTEFACTS)."""
    folder = os.environ.get("TORVEK_ARTEFACTS")
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    if element_id:
        browser.execute_script("document.getElementById(arguments[0]).scrollIntoView()", element_id)
    browser.save_screenshot(os.path.join(folder, name))


def no_remote_requests(browser):
    logs = browser.get_log("browser")
    bad = [e for e in logs if e["level"] == "SEVERE"]
    assert not bad, bad


def test_build_the_cantilevered_sheet_pile_wall_from_an_empty_model(browser, server, tmp_path):
    open_page(browser, server)
    browser.find_element(By.ID, "new-model").click()
    # Analysis (units, stages, p-y curves, iterations come filled in).
    for path, value in [("title", "CANTILEVERED SHEET-PILE WALL IN SAND, STATIC LOADING"), ("analysis.increments", "80"),
                        ("analysis.increment_length", "4.5"), ("analysis.max_deflection", "12"),
                        ("analysis.tolerance", "0.0001")]:
        fill(browser, path, value)
    assert control(browser, "analysis.py_curves").get_attribute("value") == "generate"
    assert control(browser, "analysis.max_iterations").get_attribute("value") == "100"
    # The wall; the free height in feet through its unit chooser.
    for path, value in [("wall.height", "360"), ("wall.excavation", "180"), ("wall.width", "12"),
                        ("wall.width_active", "12"), ("wall.width_passive", "12")]:
        fill(browser, path, value)
    fill(browser, "wall.free_height", "15", unit="ft")
    add(browser, "wall.section")
    for path, value in [("wall.section.0.bottom", "30"), ("wall.section.0.cross_section.name", "PZ 27"),
                        ("wall.section.0.cross_section.type", "sheet_piling"), ("wall.section.0.cross_section.I", "184.2"),
                        ("wall.section.0.cross_section.E", "29000"), ("wall.section.0.cross_section.width", "18")]:
        fill(browser, path, value)
    Select(field(browser, "wall.section.0.cross_section.E").find_element(By.CSS_SELECTOR, "select.unit")).select_by_value("ksi")
    open_section(browser, "earth_pressure")
    assert control(browser, "earth_pressure.option").get_attribute("value") == "rankine"
    open_section(browser, "soils")
    add(browser, "soil")
    for path, value in [("soil.0.top", "0"), ("soil.0.bottom", "40"), ("soil.0.gamma", "0.0694"), ("soil.0.phi", "35"),
                        ("soil.0.k", "0")]:
        fill(browser, path, value)
    Select(field(browser, "soil.0.bottom").find_element(By.CSS_SELECTOR, "select.unit")).select_by_value("ft")
    fill(browser, "water.depth_behind", "1000")
    fill(browser, "water.depth_in_front", "1000")
    settled(browser)
    assert browser.execute_script("return document.body.getAttribute('data-errors')") == "0"
    # The sketch follows: a 30 ft wall cut to 15 ft, one layer.
    svg = browser.find_element(By.ID, "wall-sketch")
    assert float(svg.get_attribute("data-toe")) == pytest.approx(30 * 0.3048)
    assert float(browser.find_element(By.ID, "sketch-excavation").get_attribute("data-depth")) == pytest.approx(15 * 0.3048)
    assert len(browser.find_elements(By.CSS_SELECTOR, "#wall-sketch rect.layer[data-layer]")) == 1

    row = run_row(browser, run(browser, "from the form"))
    assert row.get_attribute("data-status") == "done"
    cli = cli_results(EXAMPLES / "sheet_pile_sand_static.toml", tmp_path / "cli")
    expected = [p for p in cli["problems"] if p["hasResults"]][-1]["extremes"]["moment"]["value"]
    assert max_moment(run_row(browser, row.get_attribute("data-run"))) == expected
    # The results, drawn by the report's code, show the same maximum.
    wait(browser, "return !document.getElementById('results-panel').hidden")
    cell = browser.find_element(By.CSS_SELECTOR, "#report #summary td[data-extreme=moment]")
    assert float(cell.get_attribute("data-value")) == expected
    charts = browser.find_elements(By.CSS_SELECTOR, "#report figure.chart")
    assert {c.get_attribute("data-chart") for c in charts} >= {"deflection", "moment", "shear", "soilReaction", "pressure"}
    shot(browser, "workbench_form.png")
    no_remote_requests(browser)


def test_change_the_toe_of_an_example_and_overlay_two_runs(browser, server):
    open_page(browser, server)
    Select(browser.find_element(By.ID, "example-list")).select_by_value("sheet_pile_sand_static")
    browser.find_element(By.ID, "open-example").click()
    wait(browser, "return document.getElementById('model-name').textContent === 'sheet_pile_sand_static'")
    settled(browser)
    first = run(browser, "toe 30 ft")
    # A deeper toe: given as a depth instead of a count of increments; the section follows.
    fill(browser, "analysis.increments", "")
    fill(browser, "wall.toe", "36", unit="ft")
    fill(browser, "wall.section.0.bottom", "36")
    settled(browser)
    assert browser.execute_script("return document.body.getAttribute('data-errors')") == "0"
    assert float(browser.find_element(By.ID, "wall-sketch").get_attribute("data-toe")) == pytest.approx(36 * 0.3048)
    second = run(browser, "toe 36 ft")
    assert run_row(browser, second).get_attribute("data-status") == "done"
    for rid in (first, second):  # the list is drawn anew as runs change: find the rows again
        browser.find_element(By.CSS_SELECTOR, f'#runs tr[data-run="{rid}"] input[type=checkbox]').click()
    wait(browser, "return !document.getElementById('overlay-panel').hidden")
    charts = browser.execute_script("""
        return Array.from(document.querySelectorAll('#overlay figure.chart')).map(function (f) {
          var c = Chart.getChart(f.querySelector('canvas'));
          return [f.getAttribute('data-chart'), c.data.datasets.map(function (d) { return d.label; }),
                  c.data.datasets.map(function (d) { return d.data.length ? d.data[d.data.length - 1].y : null; })];
        });""")
    by = {c[0]: c for c in charts}
    assert by["moment"][1] == ["toe 30 ft", "toe 36 ft"]
    # The two curves reach their own toes (depth in ft).
    assert by["moment"][2] == [pytest.approx(30, abs=0.01), pytest.approx(36, abs=0.01)]
    assert len(by["pressure"][1]) == 4
    shot(browser, "workbench_overlay.png", "overlay-panel")
    no_remote_requests(browser)


@pytest.mark.parametrize("path,value,words", [
    ("soil.0.phi", "thirty", "is not a number"),          # the form's own check, at once
    ("analysis.increments", "-3", "outside 1 to 408"),     # the model checker's, through the server
    ("analysis.increments", "12.5", "not a whole number"),
])
def test_a_bad_value_is_marked_at_its_field(browser, server, path, value, words):
    open_page(browser, server)
    Select(browser.find_element(By.ID, "example-list")).select_by_value("sheet_pile_sand_static")
    browser.find_element(By.ID, "open-example").click()
    wait(browser, "return document.getElementById('model-name').textContent === 'sheet_pile_sand_static'")
    open_section(browser, "soils")
    fill(browser, path, value)
    settled(browser)
    f = field(browser, path)
    assert "invalid" in f.get_attribute("class").split()
    assert words in f.find_element(By.CSS_SELECTOR, ".msg").text
    assert control(browser, path).get_attribute("aria-invalid") == "true"
    # Other fields stay unmarked.
    assert "invalid" not in field(browser, "wall.excavation").get_attribute("class").split()


def test_a_check_warning_stands_beside_its_field(browser, server):
    open_page(browser, server)
    Select(browser.find_element(By.ID, "example-list")).select_by_value("sheet_pile_sand_static")
    browser.find_element(By.ID, "open-example").click()
    wait(browser, "return document.getElementById('model-name').textContent === 'sheet_pile_sand_static'")
    fill(browser, "wall.free_height", "15")  # feet typed where inches are chosen
    settled(browser)
    f = field(browser, "wall.free_height")
    assert "warn" in f.get_attribute("class").split()
    assert "free height" in f.find_element(By.CSS_SELECTOR, ".msg").text


def test_the_api_refuses_a_call_without_the_token(browser, server):
    open_page(browser, server)
    codes = browser.execute_async_script("""
        var done = arguments[arguments.length - 1], tok = sessionStorage.getItem('torvek-token');
        Promise.all([
          fetch('/api/runs').then(function (r) { return r.status; }),
          fetch('/api/runs', {method: 'POST', body: '{}'}).then(function (r) { return r.status; }),
          fetch('/api/runs', {headers: {'X-Torvek-Token': 'guess'}}).then(function (r) { return r.status; }),
          fetch('/api/runs?token=' + encodeURIComponent(tok)).then(function (r) { return r.status; }),
          fetch('/api/runs', {method: 'POST', body: 'model=1', headers: {'X-Torvek-Token': tok,
            'Content-Type': 'application/x-www-form-urlencoded'}}).then(function (r) { return r.status; }),
          fetch('/api/runs', {headers: {'X-Torvek-Token': tok}}).then(function (r) { return r.status; })
        ]).then(done);""")
    assert codes == [403, 403, 403, 403, 415, 200]
    # The page opened without its token (a new tab: nothing kept) says so instead of working.
    browser.execute_script("sessionStorage.clear()")
    browser.get(server.base + "/")
    wait(browser, "return document.body.getAttribute('data-ready') === 'error'")
    assert "token" in browser.find_element(By.ID, "status").text


def test_the_token_leaves_the_address_bar_and_the_page_still_works(browser, server):
    browser.execute_script("sessionStorage.clear()")
    open_page(browser, server)
    assert "token" not in browser.current_url and browser.current_url.rstrip("/") == server.base
    assert server.wb.token not in browser.execute_script("return location.href + document.referrer")
    # The history's entry was replaced: back and forward again return to the address without it,
    # and the page (the tab keeps the token) works as before, as it does after a reload.
    browser.back()
    browser.forward()
    wait(browser, "return document.body.getAttribute('data-ready') === 'true'")
    assert "token" not in browser.current_url
    browser.refresh()
    wait(browser, "return document.body.getAttribute('data-ready') === 'true'")
    Select(browser.find_element(By.ID, "example-list")).select_by_value("sheet_pile_sand_static")
    browser.find_element(By.ID, "open-example").click()
    wait(browser, "return document.getElementById('model-name').textContent === 'sheet_pile_sand_static'")
    settled(browser)
    assert browser.execute_script("return document.body.getAttribute('data-errors')") == "0"
    rid = run(browser, "no token in the address")
    assert run_row(browser, rid).get_attribute("data-status") == "done"
    link = run_row(browser, rid).find_element(By.CSS_SELECTOR, 'a[download="model.out"]')
    assert "token" not in link.get_attribute("href")
    link.click()
    wait(browser, "return document.getElementById('status').textContent === 'Downloaded model.out.'")
    assert "token" not in browser.current_url
    no_remote_requests(browser)


def test_the_page_is_usable_from_the_keyboard(browser, server):
    open_page(browser, server)
    seen = []
    for _ in range(12):
        ActionChains(browser).send_keys(Keys.TAB).perform()
        seen.append(browser.switch_to.active_element.get_attribute("id") or browser.switch_to.active_element.tag_name)
    # The toolbar's controls are reached in order, the file choosers included.
    assert {"new-model", "open-model", "save-model", "import-deck", "export-deck", "example-list"} <= set(seen)
    # Every form control has a label.
    unlabeled = browser.execute_script("""
        return Array.from(document.querySelectorAll('#form input, #form select, #form textarea')).filter(function (c) {
          return !(c.labels && c.labels.length) && !c.getAttribute('aria-label'); }).length;""")
    assert unlabeled == 0


def test_open_a_model_file_and_import_a_deck(browser, server):
    open_page(browser, server)
    browser.find_element(By.ID, "open-model").send_keys(str(EXAMPLES / "cantilever_sand.toml"))
    wait(browser, "return document.getElementById('model-name').textContent === 'cantilever_sand'")
    assert control(browser, "wall.excavation").get_attribute("value") == "120"
    assert len(browser.find_elements(By.CSS_SELECTOR, '.array[data-path="py_curve"] > fieldset.item')) == 9
    deck = EXAMPLES.parent / "sheet_pile_sand_static.dat"
    browser.find_element(By.ID, "import-deck").send_keys(str(deck))
    wait(browser, "return document.getElementById('model-name').textContent === 'sheet_pile_sand_static'")
    assert control(browser, "title").get_attribute("value").startswith("CANTILEVERED SHEET-PILE WALL IN SAND")
    assert control(browser, "soil.0.phi").get_attribute("value") == "35"
    settled(browser)
    assert browser.execute_script("return document.body.getAttribute('data-errors')") == "0"


def open_example(browser, name):
    Select(browser.find_element(By.ID, "example-list")).select_by_value(name)
    browser.find_element(By.ID, "open-example").click()
    wait(browser, f"return document.getElementById('model-name').textContent === '{name}'")


def export_deck(browser):
    browser.execute_script("document.getElementById('deck-view').textContent = ''")
    browser.find_element(By.ID, "export-deck").click()
    wait(browser, "return document.getElementById('deck-view').textContent.length > 0")
    return browser.find_element(By.ID, "deck-view").get_attribute("textContent")


def test_a_stage_tie_back_edited_in_the_form_reaches_the_deck(browser, server):
    """The two-stage example: the tie-back that stage 2 adds is prestressed to 25 kips in the
    stage's own supports; the stage says what it changes, the sketch shows each stage."""
    open_page(browser, server)
    open_example(browser, "two_stage_excavation")
    open_section(browser, "stages")
    summary = browser.find_element(By.CSS_SELECTOR, '[data-stage-summary="1"]').text
    assert "excavation \u2192 192 in" in summary and "supports replaced (1 entry)" in summary
    assert "earth pressure replaced" in summary and "soil" not in summary
    # The stage's earth pressure is edited in the stage, with its option and its pressure table.
    assert control(browser, "stage.0.earth_pressure.option").get_attribute("value") == "fhwa"
    assert len(browser.find_elements(By.CSS_SELECTOR, '[data-grid="stage.0.earth_pressure.table.rows"]')) == 1
    fill(browser, "stage.0.support.0.prestress", "25", unit="kips")
    # Removing the water in the stage is said so in its summary.
    Select(browser.find_element(By.CSS_SELECTOR, '[data-stage="1"] select[data-stage-section="water"]')).select_by_value("removed")
    wait(browser, "return document.querySelector('[data-stage-summary=\"1\"]').textContent.indexOf('water removed') >= 0")
    Select(browser.find_element(By.CSS_SELECTOR, '[data-stage="1"] select[data-stage-section="water"]')).select_by_value("same")
    # Changing the soils in the stage starts from the layers of the stage before.
    Select(browser.find_element(By.CSS_SELECTOR, '[data-stage="1"] select[data-stage-section="soil"]')).select_by_value("changed")
    assert control(browser, "stage.0.soil.0.phi").get_attribute("value") == "32"
    assert "soil layers replaced (1 entry)" in browser.find_element(By.CSS_SELECTOR, '[data-stage-summary="1"]').text
    Select(browser.find_element(By.CSS_SELECTOR, '[data-stage="1"] select[data-stage-section="soil"]')).select_by_value("same")
    settled(browser)
    assert browser.execute_script("return document.body.getAttribute('data-errors')") == "0"
    # The sketch: stage 1 has no tie-back and the 8 ft cut; stage 2 the tie-back and the 16 ft cut.
    sketch_stage = Select(browser.find_element(By.ID, "sketch-stage"))
    sketch_stage.select_by_value("0")
    assert not browser.find_elements(By.CSS_SELECTOR, "#wall-sketch line.support")
    assert float(browser.find_element(By.ID, "sketch-excavation").get_attribute("data-depth")) == pytest.approx(96 * 0.0254)
    sketch_stage.select_by_value("1")
    assert len(browser.find_elements(By.CSS_SELECTOR, "#wall-sketch line.support.tie_back")) == 1
    # Stage 2 installs the tie-back: the sketch marks it so.
    assert len(browser.find_elements(By.CSS_SELECTOR, "#wall-sketch line.support.tie_back.installed")) == 1
    assert float(browser.find_element(By.ID, "sketch-excavation").get_attribute("data-depth")) == pytest.approx(192 * 0.0254)
    shot(browser, "workbench-stage.png")
    deck = export_deck(browser).splitlines()
    tie = [ln for ln in deck if ln.startswith("6 1.5 29000000 20 15 8 ")]
    assert len(tie) == 1 and tie[0].split()[6] == "25000", tie


def test_a_nonlinear_section_table_entered_in_rows_reaches_the_deck(browser, server):
    open_page(browser, server)
    open_example(browser, "cantilever_sand")
    base = "wall.section.0.cross_section"
    control(browser, base + ".nonlinear").click()
    wait(browser, f"return !!document.querySelector('.field[data-path=\"{base}.type\"] option[value=steel_pipe]')")
    fill(browser, base + ".type", "steel_pipe")
    fill(browser, base + ".E", "29000000")
    fill(browser, base + ".equivalent_diameter", "24")
    add(browser, base + ".moment_curvature")
    fill(browser, base + ".moment_curvature.0.axial_thrust", "0")
    grid = f'[data-grid="{base}.moment_curvature.0.points"]'
    heads = [h.text for h in browser.find_elements(By.CSS_SELECTOR, grid + " th")]
    assert heads[:2] == ["M (lbf*in)", "phi (rad/in)"]
    for row in (("0", "0"), ("1500000", "0.00002"), ("2500000", "x")):
        browser.find_element(By.CSS_SELECTOR, f'[data-add-row="{base}.moment_curvature.0.points"]').click()
        cells = browser.find_elements(By.CSS_SELECTOR, grid + " tr[data-row]")[-1].find_elements(By.TAG_NAME, "input")
        for c, v in zip(cells, row):
            c.send_keys(v)
    # A cell that is not a number is marked at the table at once.
    msg = browser.find_element(By.CSS_SELECTOR, f'.field[data-path="{base}.moment_curvature.0.points"] .msg')
    assert "row 3, phi" in msg.text
    cell = browser.find_elements(By.CSS_SELECTOR, grid + " tr[data-row]")[-1].find_elements(By.TAG_NAME, "input")[1]
    cell.send_keys(Keys.BACKSPACE, "0.0001")
    settled(browser)
    assert browser.execute_script("return document.body.getAttribute('data-errors')") == "0"
    browser.execute_script("arguments[0].scrollIntoView()", browser.find_element(By.CSS_SELECTOR, grid))
    shot(browser, "workbench-nonlinear.png")
    deck = export_deck(browser).splitlines()
    i = deck.index("1500000 0.00002")
    assert deck[i - 1] == "0 0" and deck[i + 1] == "2500000 0.0001"


def start_study(browser, field_, values, unit, output="max_moment"):
    for k, v in (("field", field_), ("values", values), ("unit", unit)):
        e = browser.find_element(By.ID, f"study-{k}-1")
        e.clear()
        e.send_keys(v)
    Select(browser.find_element(By.ID, "study-output")).select_by_value(output)
    browser.find_element(By.ID, "study-run").click()


def test_a_study_runs_from_the_page_with_progress_a_chart_and_a_table(browser, server):
    open_page(browser, server)
    open_example(browser, "sheet_pile_sand_static")
    start_study(browser, "wall.excavation, wall.free_height", "8 to 11 in 4", "ft")
    wait(browser, "return document.body.getAttribute('data-study-status') === 'running'", 20)
    wait(browser, "return ['done', 'failed'].indexOf(document.body.getAttribute('data-study-status')) >= 0", 120)
    assert browser.execute_script("return document.body.getAttribute('data-study-status')") == "done"
    assert browser.execute_script("return document.body.getAttribute('data-study-percent')") == "100"
    assert browser.find_element(By.ID, "study-status").text.startswith("4 / 4 cases (100 %)")
    assert browser.find_element(By.ID, "study-progress").get_attribute("value") == "4"
    chart = browser.find_element(By.ID, "study-chart")
    assert chart.get_attribute("data-points") == "4"
    xs = browser.execute_script("return Chart.getChart('study-chart').data.datasets[0].data.map(function (p) { return p.x; })")
    assert xs == [8, 9, 10, 11]
    rows = browser.find_elements(By.CSS_SELECTOR, "#study-table tbody tr")
    assert [r.get_attribute("data-outcome") for r in rows] == ["completed"] * 4
    # The table's moments are the server's rows, which the API tests hold against the CLI.
    sid = browser.execute_script("return null") or list(server.wb.studies)[-1]
    srv_rows = server.wb.studies[sid].summary()["rows"]
    shown = [float(r.find_element(By.CSS_SELECTOR, "[data-value]").get_attribute("data-value")) for r in rows]
    assert shown == [r["value"] for r in srv_rows]
    shot(browser, "workbench-study.png", "study-panel")
    no_remote_requests(browser)


def test_a_running_study_is_cancelled_from_the_page(browser, server):
    open_page(browser, server)
    open_example(browser, "sheet_pile_sand_static")
    start_study(browser, "soil[0].phi", "28 to 38 in 30", "deg")
    wait(browser, "return document.body.getAttribute('data-study-status') === 'running'", 20)
    browser.find_element(By.ID, "study-cancel").click()
    wait(browser, "return document.body.getAttribute('data-study-status') === 'cancelled'", 20)
    job = server.wb.studies[list(server.wb.studies)[-1]]
    assert job.proc.poll() is not None
    assert int(browser.execute_script("return document.getElementById('study-progress').value")) < 30
    assert browser.find_element(By.ID, "study-run").is_enabled()
