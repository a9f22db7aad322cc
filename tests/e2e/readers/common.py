"""Shared by the reader checks: the program's summary, relative comparison, skip and fail."""
import json
import os
import shutil
import sys

SKIP = 77  # CTest/GTest: the reader is not installed


def skip(why):
    print("skip:", why)
    sys.exit(SKIP)


def need_tool(name):
    path = shutil.which(name)
    if not path:
        skip(name + " not installed")
    return path


def need_module(name):
    try:
        return __import__(name, fromlist=["_"])
    except ImportError as e:
        skip("python module %s: %s" % (name, e))


FAILURES = []


def check(cond, what):
    if not cond:
        FAILURES.append(what)
        print("FAIL:", what)


def close(a, b, tol, what):
    err = abs(a - b) / max(abs(b), 1e-300)
    check(err <= tol, "%s: %r vs %r (relative %.3g > %.3g)" % (what, a, b, err, tol))
    return err


def done():
    if FAILURES:
        sys.exit(1)
    print("ok")
    sys.exit(0)


def summary(d):
    with open(os.path.join(d, "out.summary.json"), encoding="utf-8") as f:
        return json.load(f)
