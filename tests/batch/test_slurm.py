"""A single-node Slurm started here (munged, slurmctld, slurmd, with a configuration written here) runs
examples/batch/slurm-array.sh as a job array: the merged output is one `tavex batch` of the whole input. Every
daemon the test started is stopped."""
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from pathlib import Path

import pytest

from batchtest import SOURCE, TAVEX, batch, jsonl
from test_stream import mixed

if os.geteuid() != 0:
    pytest.skip("slurmd starts job steps as their users, which needs root", allow_module_level=True)

SCRIPT = SOURCE / "examples" / "batch" / "slurm-array.sh"


def free_ports(n):
    socks = [socket.socket() for _ in range(n)]
    for s in socks:
        s.bind(("127.0.0.1", 0))
    ports = [s.getsockname()[1] for s in socks]
    for s in socks:
        s.close()
    return ports


def wait_for(what, check, seconds=60):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if check():
            return
        time.sleep(0.2)
    raise AssertionError(f"{what} did not come up in {seconds} s")


@pytest.fixture(scope="module")
def cluster():
    # munged wants every directory above its socket searchable by all.
    root = Path(tempfile.mkdtemp(prefix="tavex-slurm-"))
    root.chmod(0o755)
    munge = root / "munge"
    munge.mkdir(mode=0o755)
    for d in ("state", "spool", "work"):
        (root / d).mkdir()
    key, sock = munge / "munge.key", munge / "munge.socket"
    subprocess.run(["mungekey", "--create", "--keyfile", str(key)], check=True)
    subprocess.run(["munged", f"--socket={sock}", f"--key-file={key}", f"--pid-file={munge / 'munged.pid'}",
                    f"--log-file={munge / 'munged.log'}", f"--seed-file={munge / 'munged.seed'}"], check=True)
    daemons = []
    try:
        host = socket.gethostname().split(".")[0]
        ctld_port, d_port = free_ports(2)
        conf = root / "slurm.conf"
        conf.write_text(f"""ClusterName=tavextest
SlurmctldHost={host}(127.0.0.1)
SlurmctldPort={ctld_port}
SlurmdPort={d_port}
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket={sock}
StateSaveLocation={root / 'state'}
SlurmdSpoolDir={root / 'spool'}
SlurmctldPidFile={root / 'slurmctld.pid'}
SlurmdPidFile={root / 'slurmd.pid'}
SlurmctldLogFile={root / 'slurmctld.log'}
SlurmdLogFile={root / 'slurmd.log'}
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
MpiDefault=none
SwitchType=switch/none
JobCompType=jobcomp/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
ReturnToService=2
SlurmdParameters=config_overrides
NodeName={host} NodeAddr=127.0.0.1 CPUs=4 State=UNKNOWN
PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP
""")
        env = {**os.environ, "SLURM_CONF": str(conf)}
        for cmd in (["slurmctld", "-D", "-f", str(conf)], ["slurmd", "-D", "-f", str(conf), "-N", host]):
            daemons.append(subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

        def idle():
            p = subprocess.run(["sinfo", "-h", "-o", "%T"], env=env, capture_output=True, text=True)
            return p.returncode == 0 and p.stdout.strip() == "idle"

        wait_for("the Slurm node", idle)
        yield root, env
    finally:
        for d in daemons:
            d.send_signal(signal.SIGTERM)
        for d in daemons:
            try:
                d.wait(30)
            except subprocess.TimeoutExpired:
                d.kill()
                d.wait()
        subprocess.run(["munged", f"--socket={sock}", "--stop"], check=False)
        wait_for("munged's end", lambda: not (munge / "munged.pid").exists(), 30)
        shutil.rmtree(root, ignore_errors=True)


def test_job_array_gives_one_batch_run(cluster):
    root, env = cluster
    work = root / "work"
    records = mixed(700, seed=12)
    (work / "in.jsonl").write_text(jsonl(records))
    expected = batch(records)
    sub = subprocess.run(["sbatch", "--wait", "--array=0-3", str(SCRIPT), "in.jsonl", "out.jsonl"], cwd=work,
                         env={**env, "TAVEX": TAVEX}, capture_output=True, text=True, timeout=900)
    logs = "\n".join(p.read_text() for p in work.glob("slurm-*.out"))
    # The job's status is tavex batch's: some records fail.
    assert sub.returncode == expected.returncode == 1, (sub.stderr, logs)
    assert len(list(work.glob("slurm-*_*.out"))) == 4, "four array tasks ran"
    assert (work / "out.jsonl").read_bytes() == expected.stdout
    left = sorted(p.name for p in work.iterdir() if not p.name.startswith("slurm-"))
    assert left == ["in.jsonl", "out.jsonl"], "shards, marks and lock removed"
