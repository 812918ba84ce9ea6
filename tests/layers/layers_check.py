#!/usr/bin/env python3
"""Checks the includes of src/ against the layer table, src/layers.txt.

Every file of src/ lies in a folder of the table; each quoted include names a header of its own
folder or of a folder that folder uses, directly or through the folders it uses. An include that
resolves to no file of src/ is refused too, so that nothing reaches around the table. Prints one
line per refused include and exits 1 when there is any.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = ('.h', '.hpp', '.c', '.cpp')


def read_table(path):
    """The folders from the bottom up and, for each, the folders it names."""
    uses = {}
    problems = []
    with open(path, encoding='utf-8') as table:
        for number, line in enumerate(table, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            folder, colon, named = line.partition(':')
            folder = folder.strip()
            if not colon or not folder:
                problems.append(f'{path}:{number}: not a "folder: folders" line')
                continue
            if folder in uses:
                problems.append(f'{path}:{number}: {folder} is listed twice')
            for used in named.split():
                if used not in uses:
                    problems.append(f'{path}:{number}: {folder} uses {used}, which is not listed above it')
            uses[folder] = named.split()
    return uses, problems


def below(uses):
    """For each folder, every folder it may include besides itself."""
    result = {}
    for folder, named in uses.items():  # bottom up: what a folder names is done already
        seen = set()
        for used in named:
            if used in result:
                seen |= {used} | result[used]
        result[folder] = seen
    return result


def folder_of(relative, folders):
    """The deepest folder of the table that holds a path relative to src/, or None."""
    parts = relative.split('/')[:-1]
    while parts:
        candidate = '/'.join(parts)
        if candidate in folders:
            return candidate
        parts.pop()
    return None


def check(src, table):
    uses, problems = read_table(table)
    allowed = below(uses)
    for directory, subdirectories, files in os.walk(src):
        subdirectories.sort()
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, src).replace(os.sep, '/')
            folder = folder_of(relative, uses)
            if folder is None:
                problems.append(f'{relative}: in no folder of {os.path.basename(table)}')
                continue
            with open(path, encoding='utf-8', errors='replace') as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = match.group(1)
                    target = None
                    for base in (directory, src):
                        candidate = os.path.normpath(os.path.join(base, included))
                        if os.path.isfile(candidate):
                            target = os.path.relpath(candidate, src).replace(os.sep, '/')
                            break
                    where = f'{relative}:{number}: "{included}"'
                    if target is None or target.startswith('../'):
                        problems.append(f'{where} is no header of src/ (name it from src/ or its own folder)')
                        continue
                    used = folder_of(target, uses)
                    if used is None:
                        problems.append(f'{where} is in no folder of {os.path.basename(table)}')
                    elif used != folder and used not in allowed[folder]:
                        may = ', '.join(sorted(allowed[folder])) or 'nothing'
                        problems.append(f'{where}: {folder} may not include {used} (it may include {may})')
    return problems


def main():
    if len(sys.argv) not in (2, 3):
        print('usage: layers_check.py SRC [TABLE]', file=sys.stderr)
        return 2
    src = os.path.abspath(sys.argv[1])
    table = sys.argv[2] if len(sys.argv) == 3 else os.path.join(src, 'layers.txt')
    problems = check(src, table)
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} includes or table lines break the layers of {table}')
        return 1
    print(f'every include of {src} keeps to {table}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
