"""Dask: a dask.bag over a JSON Lines file, each partition through the Python module's tavex.batch on a
distributed.LocalCluster of worker processes, gives the records `tavex batch` gives."""
import json

import pytest

from batchtest import batch, jsonl, lines
from test_stream import mixed

tavex = pytest.importorskip("tavex", reason="the tavex Python module is not on PYTHONPATH (TAVEX_PYTHON_MODULE_DIR)")
if not hasattr(tavex, "batch"):
    pytest.skip("this tavex Python module has no batch()", allow_module_level=True)
db = pytest.importorskip("dask.bag")
distributed = pytest.importorskip("distributed")


def test_bag_on_a_local_cluster(tmp_path):
    records = [r for r in mixed(600, seed=9) if not isinstance(r, str)]
    path = tmp_path / "in.jsonl"
    path.write_text(jsonl(records))
    expected = [json.loads(l) for l in lines(batch(records))]
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        bag = db.read_text(str(path), blocksize=16_000).map(json.loads)
        assert bag.npartitions >= 4
        got = bag.map_partitions(tavex.batch).compute()
    assert len(got) == len(expected)
    assert sum(1 for e in expected if not e["ok"]) > 10
    for g, e in zip(got, expected):
        if e["ok"]:
            assert g == e
        else:
            # A list's records are numbered from 1 within it: here within its partition.
            assert {k: v for k, v in g.items() if k != "line"} == {k: v for k, v in e.items() if k != "line"}
            assert 1 <= g["line"] <= e["line"]
