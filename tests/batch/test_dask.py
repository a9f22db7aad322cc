"""Dask: a dask.bag over a JSON Lines file, each partition through the Python module's tavex.batch on a
distributed.LocalCluster of worker processes, gives the records `tavex batch` gives."""
import json
import os
import socket
import subprocess
import time

import pytest

from batchtest import batch, jsonl, lines
from test_stream import mixed

import dask.bag as db
import distributed
import tavex


def records_and_expected(path, seed):
    records = [r for r in mixed(600, seed=seed) if not isinstance(r, str)]
    path.write_text(jsonl(records))
    return [json.loads(l) for l in lines(batch(records))]


def same_records(got, expected):
    assert len(got) == len(expected)
    assert sum(1 for e in expected if not e["ok"]) > 10
    for g, e in zip(got, expected):
        if e["ok"]:
            assert g == e
        else:
            # A list's records are numbered from 1 within it: here within its partition.
            assert {k: v for k, v in g.items() if k != "line"} == {k: v for k, v in e.items() if k != "line"}
            assert 1 <= g["line"] <= e["line"]


def test_bag_on_a_local_cluster(tmp_path):
    path = tmp_path / "in.jsonl"
    expected = records_and_expected(path, 9)
    with distributed.LocalCluster(n_workers=3, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        bag = db.read_text(str(path), blocksize=16_000).map(json.loads)
        assert bag.npartitions >= 4
        same_records(bag.map_partitions(tavex.batch).compute(), expected)


def test_bag_on_a_scheduler_by_address(tmp_path):
    """The README's code for several machines: a scheduler and workers started as their own processes, the client
    pointed at the scheduler's address, the output written by the workers."""
    path = tmp_path / "in.jsonl"
    expected = records_and_expected(path, 10)
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    address = f"tcp://127.0.0.1:{port}"
    logs = open(tmp_path / "dask.log", "w")
    procs = [subprocess.Popen(["dask", "scheduler", "--host", "127.0.0.1", "--port", str(port),
                               "--dashboard-address", ":0", "--no-show"], stdout=logs, stderr=logs)]
    try:
        procs += [subprocess.Popen(["dask", "worker", address, "--nthreads", "1", "--no-dashboard",
                                    "--local-directory", str(tmp_path / f"w{i}")], stdout=logs, stderr=logs,
                                   env=os.environ) for i in range(2)]
        with distributed.Client(address, timeout=60) as client:
            client.wait_for_workers(2, timeout=120)
            bag = db.read_text(str(path), blocksize=16_000).map(json.loads).map_partitions(tavex.batch)
            bag.map(json.dumps).to_textfiles(str(tmp_path / "out" / "part-*.jsonl"))
    finally:
        for p in procs[::-1]:
            p.terminate()
        for p in procs:
            p.wait(60)
        logs.close()
    parts = sorted((tmp_path / "out").glob("part-*.jsonl"), key=lambda p: int(p.stem.split("-")[1]))
    assert len(parts) >= 4
    same_records([json.loads(l) for p in parts for l in p.read_text().splitlines()], expected)
