"""Bad input raises tavex.InputError, a ValueError, naming the value, with the command line's words; nothing is
printed."""
import math
import subprocess

import pytest

from conftest import BINARY, GOLD, family_line, tavex

# (what, the call, a text the message holds)
BAD = [
    ("an empty dict", lambda: tavex.Particle({}), "empty"),
    ("a zero index", lambda: tavex.Particle({(0, 0, 0): 1.0}), "(0 0 0)"),
    ("a negative energy", lambda: tavex.Particle({(1, 1, 1): 1.0, (1, 0, 0): -1.5}), "-1.5"),
    ("an unknown point group", lambda: tavex.Particle(GOLD, point_group="m-4m"), "'m-4m'"),
    ("a group the cell does not keep", lambda: tavex.Particle(GOLD, lattice="hexagonal:1,1.6", point_group="m-3m"),
     "m-3m"),
    ("a bad cell", lambda: tavex.Particle(GOLD, lattice="cubic:-1"), "-1"),
    ("a value that is not a number", lambda: tavex.Particle({(1, 1, 1): "one"}), "'one'"),
    ("a value that is not finite", lambda: tavex.Particle({(1, 1, 1): math.inf}), "inf"),
    ("a form that is not indices", lambda: tavex.Particle({"111": 1.0}), "'111'"),
    ("a four-index form with i != -(h + k)", lambda: tavex.Particle({(1, 0, 1, 1): 1.0}, lattice="hexagonal:1,1.6"),
     "(1, 0, 1, 1)"),
    ("an index too large", lambda: tavex.Particle({(40000, 1, 1): 1.0}), "40000"),
    ("an unknown structure", lambda: tavex.Particle(GOLD).atoms(structure="wurtzite"), "'wurtzite'"),
    ("hcp on a cubic cell", lambda: tavex.Particle(GOLD).atoms(structure="hcp"), "needs a hexagonal cell"),
    ("too few species", lambda: tavex.Particle(GOLD).atoms(structure="rocksalt", a=5.64, element="Na"), "species"),
    ("a cell and a lattice", lambda: tavex.Particle(GOLD, lattice="cubic:1", cell="x.vasp"), "not both"),
    ("an interface energy without a base", lambda: tavex.Particle(GOLD, interface_energy=0.1), "B"),
    ("an unknown energy unit", lambda: tavex.Particle(GOLD, energy_unit="kcal"), "'kcal'"),
    ("a cubic structure on a hexagonal cell", lambda: tavex.Particle({(0, 0, 1): 1.0, (1, 0, 0): 1.0},
                                                                      lattice="hexagonal:1,1.6").atoms(structure="fcc"),
     "hexagonal:1,1.6"),
    ("an unknown rounding", lambda: tavex.Particle(GOLD).atoms(structure="fcc", natoms=10, rounding="up"), "'up'"),
    ("an unknown element", lambda: tavex.Particle(GOLD).atoms(structure="fcc", element="Xx"), "'Xx'"),
    ("no atom", lambda: tavex.Particle(GOLD).atoms(structure="fcc", natoms=0), "0"),
    ("two sizes", lambda: tavex.Particle(GOLD).scaled(volume=1.0, diameter=2.0), "one of"),
    ("a size of an open shape", lambda: tavex.Particle({(1, 0, 0): 1.0}, point_group="4/mmm").scaled(volume=1.0),
     "closed"),
    ("an unknown export format", lambda: tavex.Particle(GOLD).write("np.ply"), "'.ply'"),
]


def facet_file(tmp_path, text):
    path = tmp_path / "f.facets"
    path.write_text(text)
    return path


# Legacy facet files: where the family is, and what.
BAD_FILES = [
    ("a negative value", "2\nS 1 1 1 w 1.0 x 1\nS 1 0 0 w -1.5 x 1\n", "line 3: family 2: the value -1.5"),
    ("a field that is not a number", "1\nS 1 1 1 w one x 1\n", "line 2: expected a finite real"),
    ("an unknown code", "1\nS 1 1 1 w 1.0 x 7\n", "line 2: family 1: the multiplicity code 7"),
    ("a zero index", "1\nS 0 0 0 w 1.0 x 1\n", "line 2: family 1: the indices (0 0 0)"),
    ("too few families", "3\nS 1 1 1 w 1.0 x 1\n", "f.facets"),
]


@pytest.mark.parametrize("what, text, named", BAD_FILES, ids=[b[0] for b in BAD_FILES])
def test_bad_facet_files(capfd, tmp_path, what, text, named):
    path = facet_file(tmp_path, text)
    with pytest.raises(tavex.InputError) as e:
        tavex.from_facet_file(path)
    assert str(e.value).startswith(str(path)) and named in str(e.value)
    assert capfd.readouterr() == ("", "")


@pytest.mark.parametrize("what, call, named", BAD, ids=[b[0] for b in BAD])
def test_bad_input_raises_naming_the_value(capfd, what, call, named):
    with pytest.raises(ValueError) as e:
        call()
    assert isinstance(e.value, tavex.InputError)
    assert named in str(e.value)
    assert capfd.readouterr() == ("", "")


def test_the_messages_are_the_command_lines(cli):
    """The same cell and group on the command line: its words after "tavex: ". (A bad family is answered there by
    the legacy run's own lines instead.)"""
    def cli_message(lines, args=()):
        d = cli.root / f"bad{len(list(cli.root.iterdir()))}"
        d.mkdir()
        (d / "p.facets").write_text(f"{len(lines)}\n" + "\n".join(lines) + "\n")
        (d / "Input_TAVEX.input").write_text("bad\n'p.facets'\n0 1.0\n0\n3\n1.0\n0\n2\n")
        r = subprocess.run([BINARY, "-C", str(d), *args], capture_output=True, text=True)
        assert r.returncode in (1, 2)
        return r.stderr.strip().splitlines()[-1]

    def message(call):
        with pytest.raises(tavex.InputError) as e:
            call()
        return str(e.value)

    bad_field = cli.root / "field.facets"
    bad_field.write_text("2\nS 1 1 1 w 1.0 x 1\nS 1 0 0 w one x 1\n")
    ours = message(lambda: tavex.from_facet_file(bad_field))
    assert "tavex: " + ours == cli_message(["S 1 1 1 w 1.0 x 1", "S 1 0 0 w one x 1"]).replace("p.facets",
                                                                                             str(bad_field))
    ours = message(lambda: tavex.Particle({(1, 1, 1): 1.0}, point_group="m-4m"))
    assert "tavex: " + ours == cli_message([family_line("S", (1, 1, 1), 1.0)], ["--point-group", "m-4m"])
    ours = message(lambda: tavex.Particle({(1, 1, 1): 1.0}, lattice="cubic:0"))
    assert "tavex: " + ours == cli_message([family_line("S", (1, 1, 1), 1.0)], ["--lattice", "cubic:0"])


def test_an_open_shape_is_not_an_error():
    p = tavex.Particle({(1, 0, 0): 1.0}, point_group="4/mmm")
    assert not p.closed and p.volume is None and p.shape_factor is None and p.effective_radius is None
    # where it is open: the engine's answer, the command line's sentence
    d = p.open_direction
    assert d["uvw"] == [0, 0, 1] and d["both_ways"] is True
    assert d["text"].startswith("the planes leave the solid open along [0 0 1] (and [0 0 -1])")
    assert p.summary()["solid"]["volume"] is None
