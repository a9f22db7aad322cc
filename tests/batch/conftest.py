"""A test file whose every test was skipped (a missing Python module, not root) ends with status 77, which CTest
reports as skipped, not passed."""


def pytest_sessionfinish(session, exitstatus):
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    # 5: nothing collected, as when a module skips itself whole.
    if reporter is None or exitstatus not in (0, 5):
        return
    stats = reporter.stats
    if stats.get("skipped") and not stats.get("passed"):
        session.exitstatus = 77
