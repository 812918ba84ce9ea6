#!/usr/bin/env python3
"""Share of the words of a reference text that an OCR text contains (each word counted as often as
it occurs in the reference): word_recall.py REFERENCE.txt OCR.txt"""
import collections
import re
import sys


def words(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return collections.Counter(w.lower() for w in re.findall(r"[A-Za-z0-9]{2,}", f.read()))


def main():
    reference, ocr = words(sys.argv[1]), words(sys.argv[2])
    total = sum(reference.values())
    found = sum(min(count, ocr[word]) for word, count in reference.items())
    print(f"{100.0 * found / total:.1f}" if total else "n/a")


if __name__ == "__main__":
    main()
