"""Independent readers of the engine's report and plot-data file, for checking BASE.json.

They know the printed layouts only; they share no code with the front end.
"""
import re

NUM = r"[-+]?\d*\.\d+(?:[EeDd][-+]?\d+|[-+]\d{3})?"


def to_float(text):
    t = text.replace("D", "E").replace("d", "E")
    m = re.fullmatch(r"([-+]?\d*\.\d+)([-+]\d{3})", t)  # three-digit exponent without its letter
    if m:
        t = m.group(1) + "E" + m.group(2)
    return float(t)


def print_tolerance(text):
    """Half a unit in the last printed digit of a number as printed."""
    t = text.replace("D", "E")
    mant, _, exp = t.upper().partition("E")
    if not exp:
        m = re.fullmatch(r"([-+]?\d*\.\d+)([-+]\d{3})", t)
        if m:
            mant, exp = m.group(1), m.group(2)
    decimals = len(mant.split(".")[1]) if "." in mant else 0
    return 0.5 * 10.0 ** (int(exp or 0) - decimals) * 1.000001


def split_problems(report_text):
    parts = report_text.split("Time and Date of Analysis")
    return parts[1:]


def station_rows(problem_text):
    """(station, [texts of X, DEFL., SLOPE, MOMENT, SHEAR, SOIL_REACT, NET_FORCE, EI])."""
    rows = []
    lines = problem_text.splitlines()
    for i, line in enumerate(lines):
        if line.strip().startswith("STA I") and "DEFL." in line:
            for row in lines[i + 3:]:
                f = row.split()
                if len(f) != 9 or not f[0].isdigit():
                    break
                rows.append((int(f[0]), f[1:]))
    return rows


def table_after(problem_text, heading, ncols, lead_ints):
    lines = problem_text.splitlines()
    out = []
    for i, line in enumerate(lines):
        if line.strip() == heading:
            started = False
            for row in lines[i + 1:]:
                f = row.split()
                ok = len(f) == ncols and all(x.lstrip("-").isdigit() for x in f[:lead_ints])
                if ok:
                    try:
                        [to_float(x) for x in f[lead_ints:]]
                    except ValueError:
                        ok = False
                if ok:
                    out.append(f)
                    started = True
                elif started and row.strip():
                    break
    return out


def iterations(problem_text):
    m = re.search(r"NUMBER OF ITERATIONS :\s+(\d+)", problem_text)
    return int(m.group(1)) if m else None


def plot_station_rows(plot_text):
    """Every block of station rows (seven E13.4 values, as printed), in file order."""
    blocks, current = [], None
    for line in plot_text.splitlines():
        f = line.split()
        if len(f) == 7 and all(re.fullmatch(NUM, x) for x in f) and len(line) >= 7 * 14 - 1:
            if current is None:
                current = []
                blocks.append(current)
            current.append(f)
        else:
            current = None
    return blocks


def user_curve_stations(problem_text):
    """The station of every user p-y curve, from the first value of its echo line."""
    lines = problem_text.splitlines()
    return [int(lines[i + 1].split()[0]) for i, line in enumerate(lines)
            if line.strip().startswith("FROM TO CONTD") and "P-MULTIPLIER" in line]
