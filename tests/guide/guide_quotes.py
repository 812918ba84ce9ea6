#!/usr/bin/env python3
"""Every C block the guide quotes must stand, to the letter, in one of the example programs, so that the
guide shows only code that the tests compile and run."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
guide = (root / "docs" / "guide.md").read_text(encoding="utf-8")
sources = {path.name: path.read_text(encoding="utf-8")
           for path in sorted((root / "examples" / "guide").glob("*.[ch]"))}
blocks = re.findall(r"^```c\n(.*?)^```$", guide, flags=re.MULTILINE | re.DOTALL)
if not blocks:
    sys.exit("FAIL: the guide quotes no C code")
stray = [block for block in blocks if not any(block in source for source in sources.values())]
for block in stray:
    print("FAIL: the guide quotes code that no example holds:\n" + block, file=sys.stderr)
if stray:
    sys.exit(1)
print(f"guide quotes: {len(blocks)} blocks, all in {', '.join(sources)}")
