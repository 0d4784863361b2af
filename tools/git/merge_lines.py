#!/usr/bin/env python3
"""Merges a file that is a set of lines (the tour's known findings): a line stays when neither
side struck it, and a line either side added is kept once. Order follows our side.
usage: merge_lines.py BASE OURS THEIRS (writes OURS)"""
import sys


def lines(path):
    with open(path, encoding="utf-8") as f:
        return f.read().splitlines()


base, ours, theirs = (lines(p) for p in sys.argv[1:4])
base_set, theirs_set, ours_set = set(base), set(theirs), set(ours)
out = [l for l in ours if l not in base_set or l in theirs_set or l.startswith("#") or not l.strip()]
out += [l for l in theirs if l not in base_set and l not in ours_set]
with open(sys.argv[2], "w", encoding="utf-8") as f:
    f.write("\n".join(out) + "\n")
