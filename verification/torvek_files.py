"""Readers of the engine's files, for the verification runner: the plot-data
file (results block of each problem), the p-y curve file and the
pressure-profile file. Only the records the verification reads are turned
into numbers; everything is read as the free-format records the engine
writes (values separated by blanks)."""

from dataclasses import dataclass, field


@dataclass
class StationRow:
    depth: float       # s*h, in the unit of the increment length
    deflection: float
    moment: float
    shear: float
    net_force: float
    ei: float
    soil_reaction: float


@dataclass
class ProblemResults:
    indicator: int
    rows: list = field(default_factory=list)  # StationRow per station 0..N


def _numbers(line):
    return [float(v.replace("D", "E")) for v in line.split()]


def read_plot_results(path):
    """Results blocks of every problem in a plot-data file. The results block
    starts with the record (indicator, station count, units) followed by that
    many 7-value station rows; a failed problem has the single record
    (0, count, units) and no rows. The earth-pressure and p-y blocks before
    it are skipped by shape: a results header is a 3-integer record followed
    by exactly `count` rows of seven values."""
    with open(path, encoding="latin-1") as f:
        lines = [ln for ln in f.read().splitlines() if ln.strip()]
    problems = []
    i = 0
    while i < len(lines):
        parts = lines[i].split()
        if len(parts) == 3 and all(p.lstrip("-").isdigit() for p in parts):
            ind, count, _units = (int(p) for p in parts)
            block = lines[i + 1:i + 1 + count]
            if count > 0 and len(block) == count and all(len(b.split()) == 7 for b in block):
                rows = [StationRow(*_numbers(b)) for b in block]
                problems.append(ProblemResults(ind, rows))
                i += 1 + count
                continue
        i += 1
    return problems


@dataclass
class PyCurveSide:
    x: float            # depth of the generation point below the top of the wall
    excavation: list    # 17 (y, p) pairs, excavation side, increasing y
    backfill: list      # 17 (y, p) pairs, retained side, increasing y


def read_pyc(path):
    """Generated curves of a p-y curve file: count record, then per curve a
    header (X, 34) and 34 records (index, p, y): 1-17 the excavation side,
    18-34 the retained side. User curves (header with a station and its own
    point count) are skipped."""
    with open(path, encoding="latin-1") as f:
        vals = [ln.split() for ln in f.read().splitlines() if ln.strip()]
    count = int(vals[0][0])
    curves = []
    i = 1
    for _ in range(count):
        head = vals[i]
        npts = int(head[1])
        pts = [_numbers(" ".join(v)) for v in vals[i + 1:i + 1 + npts]]
        i += 1 + npts
        generated = npts == 34 and any(c in head[0] for c in ".Ee")
        if generated:
            exc = [(p[2], p[1]) for p in pts[:17]]
            back = [(p[2], p[1]) for p in pts[17:]]
            curves.append(PyCurveSide(float(head[0]), exc, back))
    return curves


def read_prs(path):
    """Rows of the pressure-profile file: count, then rows of 13 values
    (depth, then the pressure columns 2 to 13 per unit width)."""
    with open(path, encoding="latin-1") as f:
        lines = [ln for ln in f.read().splitlines() if ln.strip()]
    n = int(lines[0].split()[0])
    return [_numbers(ln) for ln in lines[1:1 + n]]


def report_outcomes(path):
    """The outcome lines of each problem in the report."""
    keys = ("ANALYSIS COMPLETED", "EXCEEDED", "NOT CLOSED", "ERROR", "TOO MUCH DATA")
    out = []
    last = ""
    with open(path, encoding="latin-1") as f:
        for ln in f:
            if any(k in ln for k in keys):
                out.append(ln.strip())
            if ln.strip() and "END OF ANALYSIS" not in ln:
                last = ln.strip()
    # A run stopped by an input message of its own: that message is the outcome.
    return out or ([last] if last else [])
