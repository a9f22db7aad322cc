"""The README's Python example runs as written and gives the values its comments show."""
import ast
import os
import re
from pathlib import Path

from conftest import SOURCE_DIR
import tavex  # noqa: F401  (the module the example imports: the one under test)


def test_the_readme_example_gives_the_values_in_its_comments(tmp_path, monkeypatch):
    text = Path(SOURCE_DIR, "README.md").read_text(encoding="utf-8")
    block = re.search(r"<!-- test: python -->\s*\n```python\n(.*?)\n```", text, re.S).group(1)
    monkeypatch.chdir(tmp_path)
    names = {}
    exec(compile(block, "README.md", "exec"), names)
    checked = 0
    for line in block.splitlines():
        code, _, comment = line.partition("#")
        try:
            shown = ast.literal_eval(comment.strip())
        except (ValueError, SyntaxError):
            continue
        assert eval(code.strip(), names) == shown, line
        checked += 1
    assert checked >= 3
    p, a = names["p"], names["a"]
    assert (p.vertices.shape, p.edges.shape) == ((24, 3), (36, 2))
    assert len(a) == int(re.search(r"ase\.Atoms: (\d+) atoms", block).group(1))
    assert sorted(os.listdir(tmp_path)) == ["au.html", "au.stl", "au.xyz"]
