"""tavex.batch in Python: the lines `tavex batch` writes for the same records, for any thread count, with the
records given as dicts, as JSON lines or holding numpy values; a record with no JSON text is its own error."""
import json

import pytest

from batchtest import batch, lines
from test_stream import mixed

import numpy as np
import tavex


def test_the_records_of_the_command_line_for_any_thread_count():
    records = mixed(120, seed=4)
    expected = [json.loads(l) for l in lines(batch(records))]
    assert sum(1 for e in expected if not e["ok"]) > 5 and any(isinstance(r, str) for r in records)
    for threads in (1, 4, 0):
        assert tavex.batch(records, threads=threads) == expected
    # A piece of a longer list keeps the whole list's line numbers.
    assert tavex.batch(records[50:], first_line=51) == expected[50:]


def test_numpy_values_and_records_that_are_not_json():
    rec = {"id": np.int64(7), "facets": [{"hkl": np.array([1, 1, 1]), "w": np.float64(1.0)}], "point_group": "m-3m"}
    plain = {"id": 7, "facets": [{"hkl": [1, 1, 1], "w": 1.0}], "point_group": "m-3m"}
    got = tavex.batch([rec, {"id": "s", "facets": {1, 2}}, plain])
    assert got[0] == got[2] and got[0]["ok"] and got[0]["summary"]["solid"]["faces"] == 8
    assert got[1]["ok"] is False and got[1]["line"] == 2 and "not JSON" in got[1]["error"] and "set" in got[1]["error"]
    with pytest.raises(tavex.UsageError, match="threads"):
        tavex.batch([plain], threads=-1)
