"""The workbench server's JSON API: who may call (token header, host, origin,
JSON bodies), model validation with messages at their fields, runs and their
files, deck conversion, malformed requests, and the limits of a local server
(body size, time, the queue shared by runs and checks, a burst, paths from
requests)."""
import http.client
import json
import socket
import subprocess
import sys
import threading
import time
import tomllib
import urllib.parse

import pytest

from conftest import EXAMPLES, REPO, Running, cli_results, torvek_exe
from torvek.workbench.server import Limits, parse_diagnostic

EXAMPLE = EXAMPLES / "sheet_pile_sand_static.toml"


def request(srv, method, path, body=None, token=True, headers=None, raw=None):
    conn = http.client.HTTPConnection("127.0.0.1", srv.wb.port, timeout=60)
    h = dict(headers or {})
    if token:
        h["X-Torvek-Token"] = srv.wb.token if token is True else token
    data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
    if data is not None:
        h.setdefault("Content-Type", "application/json")
    h = {k: v for k, v in h.items() if v is not None}  # None: leave the header out
    conn.request(method, path, body=data, headers=h)
    r = conn.getresponse()
    payload = r.read()
    conn.close()
    try:
        return r.status, json.loads(payload), r
    except ValueError:
        return r.status, payload, r


def example_model():
    return tomllib.loads(EXAMPLE.read_text())


def wait_run(srv, rid, limit=60):
    end = time.time() + limit
    while time.time() < end:
        st, r, _ = request(srv, "GET", f"/api/runs/{rid}")
        assert st == 200
        if r["status"] in ("done", "failed"):
            return r
        time.sleep(0.05)
    raise AssertionError("the run did not end")


# ---- who may call ---------------------------------------------------------------
API_CALLS = [("GET", "/api/fields", None), ("GET", "/api/examples", None), ("GET", "/api/runs", None),
             ("POST", "/api/validate", {"model": {}}), ("POST", "/api/runs", {"model": {}}),
             ("POST", "/api/deck/export", {"model": {}}), ("GET", "/api/runs/r1/files/model.out", None),
             ("POST", "/api/studies", {"model": {}}), ("GET", "/api/studies", None), ("GET", "/api/studies/s1", None),
             ("POST", "/api/studies/s1/cancel", {}), ("DELETE", "/api/studies/s1", None)]


@pytest.mark.parametrize("method,path,body", API_CALLS)
@pytest.mark.parametrize("token", [False, "wrong-token", ""])
def test_every_api_call_needs_the_token(server, method, path, body, token):
    st, r, resp = request(server, method, path, body, token=token)
    assert st == 403 and "token" in r["error"]
    assert resp.getheader("Access-Control-Allow-Origin") is None


# What another site could send with a leaked token, and what the page itself sends.
def own(srv):
    return f"http://127.0.0.1:{srv.wb.port}"


CALLERS = [
    # (what the request is, method, path, headers beyond the token, token, status, words)
    ("the page itself", "POST", "/api/model/toml", {"Origin": "{own}"}, True, 200, ""),
    ("a program without Origin", "POST", "/api/model/toml", {}, True, 200, ""),
    ("the page by the name localhost", "GET", "/api/runs", {"Host": "localhost:{port}", "Origin": "http://localhost:{port}"}, True, 200, ""),
    ("another site", "POST", "/api/runs", {"Origin": "https://attacker.example"}, True, 403, "another site"),
    ("another site's GET", "GET", "/api/runs", {"Origin": "https://attacker.example"}, True, 403, "another site"),
    ("another port of this machine", "POST", "/api/validate", {"Origin": "http://127.0.0.1:1"}, True, 403, "another site"),
    ("a sandboxed page (Origin null)", "POST", "/api/validate", {"Origin": "null"}, True, 403, "another site"),
    ("a form", "POST", "/api/runs", {"Content-Type": "application/x-www-form-urlencoded"}, True, 415, "application/json"),
    ("a multipart form", "POST", "/api/validate", {"Content-Type": "multipart/form-data; boundary=x"}, True, 415, "JSON"),
    ("text/plain (a simple cross-site POST)", "POST", "/api/runs", {"Content-Type": "text/plain"}, True, 415, "JSON"),
    ("JSON in another charset", "POST", "/api/validate", {"Content-Type": "application/json; charset=latin-1"}, True, 415, "JSON"),
    ("no Content-Type", "POST", "/api/validate", {"Content-Type": None}, True, 415, "JSON"),
    ("the token only in the URL", "POST", "/api/runs?token={token}", {}, False, 403, "header"),
    ("the token only in a download link", "GET", "/api/runs?token={token}", {}, False, 403, "header"),
]


@pytest.mark.parametrize("what,method,path,headers,token,status,words", CALLERS, ids=[c[0] for c in CALLERS])
def test_who_may_call(server, what, method, path, headers, token, status, words):
    fill = {"own": own(server), "port": server.wb.port, "token": urllib.parse.quote(server.wb.token)}
    h = {k: (v.format(**fill) if isinstance(v, str) else v) for k, v in headers.items()}
    before = len(server.wb.runs)
    st, r, resp = request(server, method, path.format(**fill), {"model": example_model()} if method == "POST" else None,
                          token=token, headers=h)
    assert st == status, r
    assert words in (r.get("error", "") if st >= 400 else "")
    assert resp.getheader("Access-Control-Allow-Origin") is None
    if st >= 400:
        assert len(server.wb.runs) == before  # nothing was started


def test_the_page_is_served_without_the_token(server):
    st, page, resp = request(server, "GET", "/", token=False)
    assert st == 200 and b"torvek workbench" in page
    csp = resp.getheader("Content-Security-Policy")
    assert "script-src 'self'" in csp and "connect-src 'self'" in csp
    assert len(server.wb.token) >= 32


def test_a_foreign_host_name_is_refused_on_the_loopback(server):
    # A page of another site that rebinds its name to 127.0.0.1 still sends its own Host.
    st, r, _ = request(server, "GET", "/api/fields", headers={"Host": f"attacker.example:{server.wb.port}"})
    assert st == 403
    st, _, _ = request(server, "GET", "/api/fields", headers={"Host": f"localhost:{server.wb.port}"})
    assert st == 200


# ---- the fields and validation ------------------------------------------------------
def test_fields_come_from_the_catalogue(server):
    st, f, _ = request(server, "GET", "/api/fields")
    assert st == 200
    recs = f["records"]
    phi = next(x for x in recs["soilTop"]["fields"] if x["key"] == "phi")
    assert (phi["unitUS"], phi["unitSI"], phi["quantity"]) == ("deg", "deg", "angle")
    inc = next(x for x in recs["geometry"]["fields"] if x["key"] == "increment_length")
    assert (inc["unitUS"], inc["unitSI"]) == ("in", "m") and inc["meaning"]
    model = next(x for x in recs["soilLayer"]["fields"] if x["key"] == "model")
    assert "4 sand" in model["allowed"]


def with_change(path, value):
    m = example_model()
    o = m
    steps = [int(s) if s.isdigit() else s for s in path.split(".")]
    for s in steps[:-1]:
        o = o[s]
    o[steps[-1]] = value
    return m


@pytest.mark.parametrize("path,value,severity,words", [
    ("soil.0.phi", "35 m", "error", "not an angle"),
    ("analysis.increments", -3, "error", "outside 1 to 408"),
    ("wall.width", "abc", "error", "does not start with a number"),
    ("earth_pressure.option", "sideways", "error", ""),
    ("soil.0.phi", "95 deg", "error", "outside 0 to 90"),  # the engine refuses it
    # Warnings of `torvek check` on the deck, carried back to the model's field.
    ("wall.free_height", "15 in", "warning", "free height"),
    ("soil.0.gamma", "110 pci", "warning", "unit weight"),
])
def test_validation_marks_the_field(server, path, value, severity, words):
    st, r, _ = request(server, "POST", "/api/validate", {"model": with_change(path, value)})
    assert st == 200
    hits = [d for d in r["diagnostics"] if d["path"] == path and d["severity"] == severity]
    assert hits, r["diagnostics"]
    assert words in hits[0]["message"]
    assert r["ok"] is (severity == "warning")


def test_a_sound_model_has_no_diagnostics(server):
    st, r, _ = request(server, "POST", "/api/validate", {"model": example_model()})
    assert (st, r) == (200, {"ok": True, "diagnostics": []})


@pytest.mark.parametrize("line,expect", [
    ("m.toml:31: [[soil]] 2, phi: \"32 m\": 'm' is not an angle", ("soil.1.phi", "error")),
    ("m.toml:9: [analysis], increments: -3 is outside 1 to 408", ("analysis.increments", "error")),
    ("m.toml:4: [wall], excavation: lies below the toe of the wall (warning)", ("wall.excavation", "warning")),
    ("m.toml:2: title: too long (warning)", ("title", "warning")),
    ("m.toml: [[wall.section]] 1, bottom: missing", ("wall.section.0.bottom", "error")),
])
def test_checker_lines_are_read_as_paths(line, expect):
    d = parse_diagnostic(line)
    assert (d["path"], d["severity"]) == expect
    assert parse_diagnostic("torvek: 3 errors in the model; no deck written") is None


def test_a_message_inside_a_stage_stands_at_the_stages_field(server):
    """The checker names the stage's section as the stage has it ("[[support]] 1"); the
    path must lead to the stage's support, not to a support of the model's own sections."""
    model = tomllib.loads((EXAMPLES / "two_stage_excavation.toml").read_text())
    model["stage"][0]["support"][0]["prestress"] = "15000 m"
    model["stage"].append({"wall": {"excavation": "20 ft"}, "water": {"depth_behind": "1000 in", "depth_in_front": "x"}})
    st, r, _ = request(server, "POST", "/api/validate", {"model": model})
    paths = {d["path"] for d in r["diagnostics"] if d["severity"] == "error"}
    assert st == 200 and not r["ok"]
    assert "stage.0.support.0.prestress" in paths and "stage.1.water.depth_in_front" in paths, r


# ---- runs and files --------------------------------------------------------------------
def test_a_run_gives_the_clis_results_and_its_files(server, tmp_path):
    st, r, _ = request(server, "POST", "/api/runs", {"model": example_model(), "label": "toe 30 ft"})
    assert st == 202 and r["label"] == "toe 30 ft"
    done = wait_run(server, r["id"])
    assert done["status"] == "done" and done["outcome"] == "completed"
    cli = cli_results(EXAMPLE, tmp_path / "cli")
    p = [x for x in cli["problems"] if x["hasResults"]][-1]
    assert done["maxMoment"] == p["extremes"]["moment"]
    assert done["results"]["problems"][0]["stations"]["rows"] == cli["problems"][0]["stations"]["rows"]
    for ext in ("out", "plt", "mon", "json", "html", "dat", "toml"):
        assert f"model.{ext}" in done["files"]
    st, out, resp = request(server, "GET", f"/api/runs/{r['id']}/files/model.out")
    assert st == 200 and b"END OF ANALYSIS" in out
    assert "attachment" in resp.getheader("Content-Disposition")
    st, js, _ = request(server, "GET", f"/api/runs/{r['id']}/files/model.json")
    assert js == done["results"]
    st, runs, _ = request(server, "GET", "/api/runs")
    assert r["id"] in [x["id"] for x in runs["runs"]]


@pytest.mark.parametrize("path", [
    "/api/runs/{rid}/files/..%2Fr1%2Fmodel.out", "/api/runs/{rid}/files/%2Fetc%2Fpasswd",
    "/api/runs/{rid}/files/../../../etc/passwd", "/api/runs/..%2F..%2Fetc/files/passwd",
    "/api/examples/..%2F..%2Fpython%2Ftorvek%2F__init__", "/api/examples/%2Fetc%2Fpasswd",
    "/static/../server.py", "/static/%2e%2e/server.py", "/etc/passwd", "/api/../static/workbench.js",
])
def test_no_request_path_reaches_a_file(server, path):
    st, r, _ = request(server, "POST", "/api/runs", {"model": example_model()})
    wait_run(server, r["id"])
    st, body, _ = request(server, "GET", path.format(rid=r["id"]))
    assert st in (403, 404), body


def test_a_model_with_errors_fails_its_run_with_the_messages(server):
    st, r, _ = request(server, "POST", "/api/runs", {"model": with_change("soil.0.phi", "35 m")})
    done = wait_run(server, r["id"])
    assert done["status"] == "failed" and any("not an angle" in e for e in done["errors"])


def test_deck_export_and_import_round_trip(server):
    st, r, _ = request(server, "POST", "/api/deck/export", {"model": example_model()})
    assert st == 200 and r["deck"].startswith("CANTILEVERED SHEET-PILE WALL IN SAND")
    st, back, _ = request(server, "POST", "/api/deck/import", {"text": r["deck"]})
    assert st == 200
    assert back["model"]["wall"]["excavation"] == "180 in"
    assert back["model"]["soil"][0]["phi"] == "35 deg"
    st, r2, _ = request(server, "POST", "/api/deck/export", {"model": back["model"]})
    assert r2["deck"].splitlines()[1:] == r["deck"].splitlines()[1:]
    st, bad, _ = request(server, "POST", "/api/deck/export", {"model": with_change("wall.width", "abc")})
    assert st == 422 and bad["diagnostics"][0]["path"] == "wall.width"


def test_model_files_parse_and_write(server):
    st, r, _ = request(server, "POST", "/api/model/toml", {"model": example_model()})
    assert st == 200 and tomllib.loads(r["text"]) == example_model()
    st, p, _ = request(server, "POST", "/api/model/parse", {"text": r["text"]})
    assert p["model"] == example_model()
    st, e, _ = request(server, "POST", "/api/model/parse", {"text": "[wall\nexcavation = 3"})
    assert st == 422 and "TOML" in e["error"]


# ---- limits -------------------------------------------------------------------------------
@pytest.fixture
def tight():
    s = Running(Limits(max_body=4096, run_seconds=0.005, parallel=1, max_pending=1))
    yield s
    s.close()


def test_request_body_limits(tight):
    st, r, _ = request(tight, "POST", "/api/validate", raw=b"{" + b" " * 5000 + b"}")
    assert st == 413
    st, r, _ = request(tight, "POST", "/api/validate", raw=b"not json")
    assert st == 400
    conn = http.client.HTTPConnection("127.0.0.1", tight.wb.port, timeout=10)
    conn.putrequest("POST", "/api/validate")
    conn.putheader("X-Torvek-Token", tight.wb.token)
    conn.putheader("Content-Type", "application/json")
    conn.endheaders()
    assert conn.getresponse().status == 411
    conn.close()


def test_a_run_past_its_time_limit_is_stopped(tight):
    st, r, _ = request(tight, "POST", "/api/runs", {"model": example_model()})
    done = wait_run(tight, r["id"])
    assert done["status"] == "failed" and "longer than" in done["error"]


def test_the_queue_is_bounded(tight):
    tight.wb.slots.acquire()  # hold the one analysis slot: the next run waits
    try:
        st, first, _ = request(tight, "POST", "/api/runs", {"model": example_model()})
        assert st == 202
        st, r, _ = request(tight, "POST", "/api/runs", {"model": example_model()})
        assert st == 429
        assert request(tight, "GET", f"/api/runs/{first['id']}")[1]["status"] == "queued"
    finally:
        tight.wb.slots.release()
    wait_run(tight, first["id"])


# ---- the command -----------------------------------------------------------------------------
def serve(*args):
    env = {"TORVEK_EXE": torvek_exe(), "PYTHONPATH": str(REPO / "python"), "PATH": "/usr/bin:/bin",
           "PYTHONDONTWRITEBYTECODE": "1"}
    proc = subprocess.Popen([sys.executable, "-m", "torvek", "serve", *args], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=env)
    try:
        line = proc.stdout.readline()
    finally:
        proc.terminate()
        _, err = proc.communicate(timeout=10)
    return line, err


def test_serve_prints_a_loopback_address_with_a_token():
    line, err = serve()
    assert line.startswith("torvek workbench: http://127.0.0.1:")
    url = urllib.parse.urlsplit(line.split(": ", 1)[1].strip())
    assert url.port and len(urllib.parse.parse_qs(url.query)["token"][0]) >= 32
    assert "WARNING" not in err


def test_serve_on_another_address_warns():
    line, err = serve("--host", "127.0.0.2")
    assert "WARNING: listening on 127.0.0.2" in err
    assert line.startswith("torvek workbench: http://127.0.0.2:")


def test_every_field_of_the_form_is_a_field_of_the_model(server):
    """The page places fields by record and key; each must be one `torvek fields` describes."""
    import re

    layout = (REPO / "python" / "torvek" / "workbench" / "static" / "layout.js").read_text()
    st, f, _ = request(server, "GET", "/api/fields")
    recs = f["records"]
    placed = re.findall(r"\{ key: '([\w.]+)', rec: '(\w+)'(?:, (?:from|like): '(\w+)')?", layout)
    assert len(placed) > 60
    for key, rec, alias in placed:
        assert rec in recs, rec
        keys = {x["key"] for x in recs[rec]["fields"]}
        assert (alias or key.split(".")[-1]) in keys, (key, rec)


# ---- studies ------------------------------------------------------------------------
def wait_study(srv, sid, limit=120, until=("done", "failed", "cancelled")):
    end = time.time() + limit
    seen = []
    while time.time() < end:
        st, r, _ = request(srv, "GET", f"/api/studies/{sid}")
        assert st == 200
        seen.append(r["done"])
        if r["status"] in until:
            return r, seen
        time.sleep(0.1)
    raise AssertionError("the study did not end")


def test_a_study_runs_each_case_as_the_cli_would(server, tmp_path):
    """Three excavation depths: each row's maximum moment is the CLI's for that model."""
    model = example_model()
    depths = [8, 9, 10]
    st, r, _ = request(server, "POST", "/api/studies", {
        "model": model, "vary": [{"fields": ["wall.excavation", "wall.free_height"], "values": depths, "unit": "ft"}],
        "output": "max_moment"})
    assert st == 202, r
    assert r["total"] == 3 and r["inputs"] == ["wall.excavation, wall.free_height"]
    job = server.wb.studies[r["id"]]
    r, seen = wait_study(server, r["id"])
    assert r["status"] == "done" and r["done"] == 3, r
    # The study's scratch space (Dask's, the cases') is inside the server's working folder.
    assert any((job.folder / "tmp").iterdir())
    assert seen == sorted(seen)  # progress only grows
    assert [row["x"][0] for row in r["rows"]] == depths
    for d, row in zip(depths, r["rows"]):
        m = dict(model, wall=dict(model["wall"], excavation=f"{d} ft", free_height=f"{d} ft"))
        (tmp_path / f"e{d}.toml").write_text(__import__("tomli_w").dumps(m))
        cli = cli_results(tmp_path / f"e{d}.toml", tmp_path / f"out{d}")
        probs = [p for p in cli["problems"] if p.get("hasResults")]
        expect = max((p["extremes"]["moment"]["value"] for p in probs), key=abs)
        assert row["outcome"] == "completed"
        assert row["value"] == pytest.approx(expect, rel=1e-9)


def test_two_inputs_make_a_grid_and_a_failed_case_is_a_row_of_its_own(server):
    """Two inputs: every combination, the first input slowest; a case the engine refuses
    (an excavation below the toe) is its row's outcome, the others run."""
    vary = [{"fields": ["wall.excavation", "wall.free_height"], "values": ["10 ft", "40 ft"]},
            {"field": "soil[0].phi", "values": [30, 36], "unit": "deg"}]
    st, r, _ = request(server, "POST", "/api/studies", {"model": example_model(), "vary": vary, "output": "max_deflection"})
    assert st == 202, r
    r, _ = wait_study(server, r["id"])
    assert r["status"] == "done" and r["done"] == r["total"] == 4
    assert [row["inputs"] for row in r["rows"]] == [["10 ft", "30 deg"], ["10 ft", "36 deg"], ["40 ft", "30 deg"], ["40 ft", "36 deg"]]
    ok = [row for row in r["rows"] if row["outcome"] == "completed"]
    assert [row["inputs"][0] for row in ok] == ["10 ft", "10 ft"]
    assert abs(ok[0]["value"]) > abs(ok[1]["value"])  # the stronger sand deflects less
    assert all(row["outcome"] == "stopped" and "SOIL LAYER" in row["reason"] and row["value"] is None for row in r["rows"][2:])
    assert r["outputLabel"].startswith("max_deflection (")


@pytest.mark.parametrize("body,status,words", [
    ({"vary": [{"fields": ["wall.nothing"], "values": [1, 2]}]}, 422, "wall.nothing"),
    ({"vary": [{"fields": ["wall.excavation"], "values": [1, 2], "unit": "ft"}], "output": "beauty"}, 400, "unknown output"),
    ({"vary": []}, 400, "one or two"),
    ({"vary": [{"field": "wall.excavation", "values": [1]}] * 3}, 400, "one or two"),
    ({"vary": [{"fields": ["wall.excavation"], "start": 1, "stop": 2}]}, 400, "start, stop and num"),
    ({"vary": [{"fields": ["wall.excavation"], "start": 1, "stop": 9, "num": 7, "unit": "ft"},
               {"fields": ["soil[0].phi"], "values": [30, 31, 32], "unit": "deg"}]}, 413, "21 cases"),
    ({"vary": [{"fields": ["wall.excavation"], "start": 1, "stop": 9, "num": 10 ** 9, "unit": "ft"}]}, 413, "cases"),
])
def test_bad_or_too_large_studies_are_refused_before_they_start(server, body, status, words):
    server.wb.limits.max_study_cases = 20
    try:
        st, r, _ = request(server, "POST", "/api/studies", {"model": example_model(), **body})
    finally:
        server.wb.limits.max_study_cases = Limits().max_study_cases
    assert st == status and words in r["error"], r
    assert all(j.status != "running" for j in server.wb.studies.values())


@pytest.fixture
def own_server():
    s = Running(Limits(max_study_cases=12))
    yield s
    s.close()


def test_a_study_is_cancelled_with_every_process_it_started(own_server):
    """Cancel ends the study's process group (its Dask workers and engines); one study runs at a time."""
    import os

    tight = own_server
    vary = [{"fields": ["wall.excavation", "wall.free_height"], "start": 6, "stop": 10, "num": 12, "unit": "ft"}]
    st, r, _ = request(tight, "POST", "/api/studies", {"model": example_model(), "vary": vary})
    assert st == 202, r
    job = tight.wb.studies[r["id"]]
    st2, r2, _ = request(tight, "POST", "/api/studies", {"model": example_model(), "vary": vary})
    assert st2 == 429 and "already running" in r2["error"]
    st, r, _ = request(tight, "POST", f"/api/studies/{r['id']}/cancel", {})
    assert st == 200 and r["status"] == "cancelled"
    assert job.proc.poll() is not None
    with pytest.raises(ProcessLookupError):
        os.killpg(job.proc.pid, 0)  # nothing of the group is left
    st, r, _ = request(tight, "DELETE", f"/api/studies/{job.id}")
    assert st == 200 and not job.folder.exists()


# ---- malformed requests: each a 4xx with a JSON message, never a 500 or a reset ----------
def raw_exchange(srv, data, timeout=30):
    """Sends bytes as they are and reads the whole answer: (status, JSON body)."""
    with socket.create_connection(("127.0.0.1", srv.wb.port), timeout=timeout) as s:
        try:
            s.sendall(data)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the server answered before taking the whole body: its answer is still there
        out = b""
        while chunk := s.recv(1 << 16):
            out += chunk
    head, _, body = out.partition(b"\r\n\r\n")
    status = int(head.split(b" ", 2)[1])
    return status, json.loads(body)


def post_bytes(srv, path, body, ctype=b"application/json", extra=b""):
    return (b"POST " + path.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Torvek-Token: " + srv.wb.token.encode()
            + b"\r\nContent-Type: " + ctype + b"\r\nContent-Length: " + str(len(body)).encode() + b"\r\n" + extra
            + b"Connection: close\r\n\r\n" + body)


def call_bytes(srv, method, path, extra=b""):
    return (method + b" " + path + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Torvek-Token: " + srv.wb.token.encode()
            + b"\r\n" + extra + b"Connection: close\r\n\r\n")


DEEP = b'{"model": ' + b"[" * 5000 + b"]" * 5000 + b"}"
MALFORMED = [
    # (what, the request as bytes (a function of the server), status, words in the message)
    ("not JSON", lambda s: post_bytes(s, "/api/validate", b"{model: 1"), 400, "not JSON"),
    ("an array, not an object", lambda s: post_bytes(s, "/api/validate", b"[1, 2]"), 400, "not an array"),
    ("null", lambda s: post_bytes(s, "/api/runs", b"null"), 400, "not null"),
    ("an empty body", lambda s: post_bytes(s, "/api/validate", b""), 400, "empty"),
    ("the model missing", lambda s: post_bytes(s, "/api/validate", b'{"modle": {}}'), 400, "model: missing"),
    ("the model a list", lambda s: post_bytes(s, "/api/runs", b'{"model": [1]}'), 400, "model: must be a JSON object"),
    ("the deck text a number", lambda s: post_bytes(s, "/api/deck/import", b'{"text": 5}'), 400, "text:"),
    ("the model file's text missing", lambda s: post_bytes(s, "/api/model/parse", b"{}"), 400, "text:"),
    ("a label that is no string", lambda s: post_bytes(s, "/api/runs", b'{"model": {}, "label": [1]}'), 400, "label"),
    ("a study's vary a string", lambda s: post_bytes(s, "/api/studies", b'{"model": {}, "vary": "x"}'), 400, "one or two"),
    ("a value TOML cannot hold", lambda s: post_bytes(s, "/api/model/toml", b'{"model": {"wall": null}}'), 400, "TOML"),
    ("NaN", lambda s: post_bytes(s, "/api/validate", b'{"model": {"wall": {"height": NaN}}}'), 400, "NaN"),
    ("a number out of range", lambda s: post_bytes(s, "/api/validate", b'{"model": {"wall": {"height": 1e999}}}'), 400, "out of range"),
    ("an integer of 5000 digits", lambda s: post_bytes(s, "/api/validate", b'{"model": {"x": ' + b"9" * 5000 + b"}}"), 400, "not JSON"),
    ("nested 5000 deep", lambda s: post_bytes(s, "/api/validate", DEEP), 400, "nested"),
    ("a lone surrogate", lambda s: post_bytes(s, "/api/deck/import", b'{"text": "\\ud800"}'), 400, "not Unicode"),
    ("bytes that are not UTF-8", lambda s: post_bytes(s, "/api/validate", b'{"model": "\xff\xfe"}'), 400, "UTF-8"),
    ("a huge body", lambda s: post_bytes(s, "/api/validate", b"{" + b" " * (3 << 20) + b"}"), 413, "larger than"),
    ("a Content-Length that is no number", lambda s: call_bytes(s, b"POST", b"/api/validate",
        b"Content-Type: application/json\r\nContent-Length: many\r\n"), 400, "Content-Length"),
    ("two Content-Lengths", lambda s: post_bytes(s, "/api/validate", b"{}", extra=b"Content-Length: 3\r\n"), 400, "Content-Length"),
    ("a chunked body", lambda s: call_bytes(s, b"POST", b"/api/validate", b"Content-Type: application/json\r\n"
        b"Transfer-Encoding: chunked\r\n") + b"2\r\n{}\r\n0\r\n\r\n", 411, "Content-Length"),
    ("a body on a GET", lambda s: call_bytes(s, b"GET", b"/api/runs", b"Content-Length: 2\r\n") + b"{}", 400, "no request body"),
    ("an unknown call", lambda s: call_bytes(s, b"GET", b"/api/nothing"), 404, "no such call"),
    ("a call with the wrong method", lambda s: call_bytes(s, b"GET", b"/api/validate"), 405, "GET"),
    ("an unknown method", lambda s: call_bytes(s, b"PUT", b"/api/runs"), 405, "PUT"),
    ("OPTIONS (a CORS preflight)", lambda s: call_bytes(s, b"OPTIONS", b"/api/runs"), 405, "OPTIONS"),
    ("a page that does not exist", lambda s: call_bytes(s, b"GET", b"/nothing.html"), 404, "not found"),
    ("a bad query string", lambda s: call_bytes(s, b"GET", b"/api/runs/%ff?%zz&=&&token=%ff"), 404, "no such run"),
    ("a request line that is no request", lambda s: b"GARBAGE\r\n\r\n", 400, "request"),
    ("HTTP/2.0 in the request line", lambda s: b"GET / HTTP/2.0\r\nHost: 127.0.0.1\r\n\r\n", 400, "version"),
    ("a request line of 70,000 characters", lambda s: b"GET /" + b"a" * 70000 + b" HTTP/1.1\r\n\r\n", 414, ""),
    ("200 headers", lambda s: b"GET / HTTP/1.1\r\n" + b"X-A: b\r\n" * 200 + b"\r\n", 431, ""),
]


@pytest.mark.parametrize("what,data,status,words", MALFORMED, ids=[m[0] for m in MALFORMED])
def test_a_malformed_request_gets_a_4xx_with_a_message(server, what, data, status, words):
    st, r = raw_exchange(server, data(server))
    assert st == status, r
    assert isinstance(r["error"], str) and words in r["error"], r
    # The server is still there and answers the next request.
    assert request(server, "GET", "/api/runs")[0] == 200


# ---- the queue: runs and checks share it ------------------------------------------------
def in_threads(n, call):
    out, threads = [None] * n, []
    for i in range(n):
        def one(i=i):
            try:
                out[i] = call(i)
            except OSError as e:  # a reset or a refused connection: what must not happen
                out[i] = (type(e).__name__, None, None)
        threads.append(threading.Thread(target=one))
        threads[-1].start()
    return out, threads


def wait_until(cond, limit=60):
    end = time.time() + limit
    while not cond():
        assert time.time() < end, "timed out"
        time.sleep(0.02)


@pytest.fixture
def narrow():
    """One analysis at a time, two waiting or running at most."""
    s = Running(Limits(parallel=1, max_pending=2, run_seconds=60))
    yield s
    s.close()


def test_too_many_validations_at_once_are_refused_and_share_the_runs_queue(narrow):
    """A run holds one of the two places; of three validations at once one waits for the
    analysis slot, the other two are answered 429 at once; released, the run and the
    waiting validation end well."""
    narrow.wb.slots.acquire()  # the one slot busy: what is admitted waits
    try:
        st, run, _ = request(narrow, "POST", "/api/runs", {"model": example_model()})
        assert st == 202 and narrow.wb.pending == 1
        out, threads = in_threads(3, lambda i: request(narrow, "POST", "/api/validate", {"model": example_model()}))
        wait_until(lambda: narrow.wb.pending == 2 and sum(o is not None for o in out) == 2)
        refused = [o for o in out if o is not None]
        assert [o[0] for o in refused] == [429, 429]
        assert all("waiting or running" in o[1]["error"] and o[2].getheader("Retry-After") for o in refused)
    finally:
        narrow.wb.slots.release()
    for t in threads:
        t.join(60)
    waited = [o for o in out if o[0] != 429]
    assert len(waited) == 1 and waited[0][:2] == (200, {"ok": True, "diagnostics": []})
    assert wait_run(narrow, run["id"])["status"] == "done"
    assert narrow.wb.pending == 0


def test_a_burst_of_runs_gets_202_or_429_never_a_reset(narrow):
    narrow.wb.slots.acquire()  # nothing ends during the burst: exactly two places
    try:
        out, threads = in_threads(24, lambda i: request(narrow, "POST", "/api/runs", {"model": example_model()}))
        for t in threads:
            t.join(60)
    finally:
        narrow.wb.slots.release()
    codes = sorted(o[0] for o in out)
    assert codes == [202] * 2 + [429] * 22, codes
    assert all("waiting or running" in o[1]["error"] for o in out if o[0] == 429)
    for o in out:
        if o[0] == 202:
            assert wait_run(narrow, o[1]["id"])["status"] == "done"


def test_a_validation_past_the_time_limit_is_stopped(tmp_path):
    """A model whose writing takes long (one table of 6,000 rows) is stopped at the time limit
    with a message, and the server answers meanwhile."""
    import multiprocessing

    s = Running(Limits(run_seconds=1.0))
    try:
        model = example_model()
        model["wall"]["section"][0]["cross_section"]["moment_curvature"] = [[i * 1e-6, i * 10.0] for i in range(6000)]
        out, threads = in_threads(1, lambda i: request(s, "POST", "/api/validate", {"model": model}))
        wait_until(lambda: s.wb.pending == 1 or out[0] is not None)
        t0 = time.time()
        assert request(s, "GET", "/api/runs")[0] == 200
        assert time.time() - t0 < 1.0
        threads[0].join(60)
        st, r, _ = out[0]
        assert st == 422 and "time limit of 1 s" in r["error"], r
        assert not multiprocessing.active_children()  # the conversion's process is gone
        assert s.wb.pending == 0
    finally:
        s.close()
