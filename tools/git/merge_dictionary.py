#!/usr/bin/env python3
"""Git merge driver for app/assets/i18n/ur.json: a three-way merge by key, so that branches that
each add rows never conflict. Written back as one row a line, sorted by key.

Set up once per clone:
  git config merge.dictionary.name "Roman Urdu dictionary rows"
  git config merge.dictionary.driver "python3 tools/git/merge_dictionary.py %O %A %B"
"""
import json
import sys


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return {k: v for k, v in json.load(f)}
    except (OSError, ValueError):
        return {}


def main():
    base, ours, theirs = (load(p) for p in sys.argv[1:4])
    merged = dict(ours)
    for key in set(base) | set(ours) | set(theirs):
        b, o, t = base.get(key), ours.get(key), theirs.get(key)
        if t == b or t == o:
            continue
        if o == b:  # only their side changed it
            if t is None:
                merged.pop(key, None)
            else:
                merged[key] = t
        else:  # both changed it differently: keep ours, say so
            sys.stderr.write("dictionary: both sides changed %r; kept ours\n" % key)
    rows = sorted(merged.items())
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write("[\n" + ",\n".join(json.dumps([k, v], ensure_ascii=False) for k, v in rows) + "\n]\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
