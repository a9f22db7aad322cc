"""Shared helpers of the batch tests: the binary, runs of `tavex batch`, and the command line's run of the same
particle from a control file and a facet file written here."""
import json
import os
import pathlib
import re
import subprocess
import tempfile

TAVEX = os.environ["TAVEX"]
SOURCE = pathlib.Path(os.environ["TAVEX_SOURCE_DIR"])
# A sanitized build's memory figures say nothing about the program's own.
SANITIZED = os.environ.get("TAVEX_SANITIZED", "") not in ("", "0", "OFF", "FALSE")

STRUCTURES = {"sc": 1, "bcc": 2, "fcc": 3, "diamond": 4}


def jsonl(records):
    """The JSON Lines text of records (dicts are dumped, strings taken as lines)."""
    return "".join((r if isinstance(r, str) else json.dumps(r)) + "\n" for r in records)


def batch(records, *args, cwd=None, timeout=900, text=None):
    """Runs `tavex batch ARGS` with the records on standard input."""
    data = (text if text is not None else jsonl(records)).encode()
    return subprocess.run([TAVEX, "batch", *args], input=data, capture_output=True, cwd=cwd, timeout=timeout)


def lines(proc):
    return proc.stdout.decode().splitlines()


def compact(text):
    """JSON text with the whitespace outside strings removed (every token as written)."""
    out, in_string, escaped = [], False, False
    for c in text:
        if in_string:
            out.append(c)
            if escaped:
                escaped = False
            elif c == "\\":
                escaped = True
            elif c == '"':
                in_string = False
        elif c == '"':
            in_string = True
            out.append(c)
        elif c not in " \n\t\r":
            out.append(c)
    return "".join(out)


def summary_text(line):
    """The text of an ok output line's summary, as written."""
    head = line.index('"summary":') + len('"summary":')
    assert line.endswith("}")
    return line[head:-1]


def without_size(summary):
    """A summary's text without the size it was asked for: the top-level size as null (after the solid), the
    atoms' size block left out (the size search's own record)."""
    summary = re.sub(r'\},"size":\{[^}]*\}', '},"size":null', summary)
    return re.sub(r',"size":\{[^}]*\}', "", summary)


def cli_case(record, directory, ws=None):
    """Writes the control file and the facet file of `record` into `directory` for the command line and returns its
    options. ws: the w of each facet instead of the record's (a size the command line cannot ask for: the w the batch
    scaled to). The summary's title is empty in both."""
    directory = pathlib.Path(directory)
    size = record.get("size") or {}
    structure = size.get("structure")
    element = size.get("element")
    elements = element.split(",") if isinstance(element, str) else list(element or [])
    # The four cubic names with one species are the control file's lattice kinds; any other structure is --structure.
    legacy = structure in STRUCTURES and len(elements) <= 1
    filled = structure or record.get("cell")
    control = ["", "'f.facets'", "0 1.0", "1" if filled else "0", str(STRUCTURES.get(structure, 3)),
               repr(size.get("a", 1.0)), "0", "4"]
    (directory / "Input_TAVEX.input").write_text("\n".join(control) + "\n")
    facets = [str(len(record["facets"]))]
    for i, f in enumerate(record["facets"]):
        w = ws[i] if ws is not None else f.get("energy", f.get("w"))
        h, k, l = f["hkl"]
        facets.append(f"{f.get('type', 'S')} {h} {k} {l} w {w!r} x {f.get('code', 1)}")
    (directory / "f.facets").write_text("\n".join(facets) + "\n")
    options = ["--export", "json"]
    if record.get("lattice"):
        options += ["--lattice", record["lattice"]]
    if record.get("point_group"):
        options += ["--point-group", record["point_group"]]
    if "natoms" in size and ws is None:
        options += ["--atoms", str(size["natoms"])]
        if "rounding" in size:
            options += ["--rounding", size["rounding"]]
    if structure and not legacy:
        options += ["--structure", structure]
    if elements and not legacy:
        options += ["--element", ",".join(elements)]
    if record.get("cell"):
        (directory / "cell.in").write_text(record["cell"])
        options += ["--cell", "cell.in"]
    if "interface_energy" in record and ws is None:
        options += ["--interface-energy", repr(record["interface_energy"])]
    if "energy_unit" in record:
        options += ["--energy-unit", record["energy_unit"]]
    twinned = record.get("twinned")
    if twinned:
        options += ["--twinned", twinned["kind"], "--twin-energy", repr(twinned.get("twin_energy", 0.0))]
        if twinned.get("strain_energy") is not None:
            options += ["--strain-energy", repr(twinned["strain_energy"])]
    return options


class CliRun:
    def __init__(self, proc, directory):
        self.status = proc.returncode
        self.stdout = proc.stdout.decode(errors="replace")
        self.stderr = proc.stderr.decode(errors="replace")
        path = pathlib.Path(directory) / "out.summary.json"
        self.summary = compact(path.read_text()) if path.exists() else None
        self.files = {p.name: p.read_bytes() for p in pathlib.Path(directory).iterdir() if p.name.startswith("out.")}


def cli(record, ws=None, extra=()):
    """The command line's run of the record's particle in a fresh directory."""
    with tempfile.TemporaryDirectory() as d:
        options = cli_case(record, d, ws)
        proc = subprocess.run([TAVEX, *options, *extra], cwd=d, capture_output=True, stdin=subprocess.DEVNULL,
                              timeout=600)
        return CliRun(proc, d)


def euler_line(stdout):
    """The counts of the command line's Euler check: (F, E, V, F - E + V)."""
    lines_ = stdout.splitlines()
    at = next(i for i, l in enumerate(lines_) if l.strip() == "HERE:")
    return tuple(int(x) for x in re.findall(r"-?\d+", lines_[at + 1]))


def family_ws(summary):
    return [f["w"] for f in json.loads(summary)["families"]]
