"""The examples of docs/python.md run as they are written."""

import re

import pytest

from conftest import REPOSITORY

EXAMPLES = re.findall(r"```python\n(.*?)```", (REPOSITORY / "docs" / "python.md").read_text(), re.S)


def test_the_page_has_examples():
    assert len(EXAMPLES) >= 4


@pytest.mark.parametrize("number", range(len(EXAMPLES)))
def test_example_runs(number, in_tmp):
    exec(compile(EXAMPLES[number], f"docs/python.md example {number + 1}", "exec"), {})
