#!/usr/bin/env python3
"""Reads the editor's files from outside, with Python's configparser.

  project_check.py same-objects EXPECTED WRITTEN
      the object sections ("[0]") and effect sections ("[0.1]") of both files
      are present in both, with equal keys and values
  project_check.py history-first HISTORY PATH
      the recent-project list's first entry ("[project]" "1") names PATH
"""

import configparser
import re
import sys

OBJECT_OR_EFFECT = re.compile(r"^\d+(\.\d+)?$")


def read(path):
    parser = configparser.RawConfigParser(
        delimiters=("=",), comment_prefixes=(";",), strict=False, interpolation=None)
    parser.optionxform = str
    with open(path, encoding="utf-8", newline="") as handle:
        parser.read_string(handle.read(), source=path)
    return parser


def objects(parser):
    return {section: dict(parser.items(section))
            for section in parser.sections() if OBJECT_OR_EFFECT.match(section)}


def same_objects(expected_path, written_path):
    expected = objects(read(expected_path))
    written = objects(read(written_path))
    if not expected:
        print("%s holds no object" % expected_path)
        return 1
    errors = []
    for section in sorted(set(expected) | set(written)):
        if section not in written:
            errors.append("[%s] missing" % section)
        elif section not in expected:
            errors.append("[%s] not expected" % section)
        elif expected[section] != written[section]:
            errors.append("[%s] differs: %r != %r" % (section, expected[section], written[section]))
    for error in errors:
        print(error)
    if not errors:
        print("%d object and effect sections equal" % len(expected))
    return 1 if errors else 0


def history_first(history_path, path):
    parser = read(history_path)
    first = parser.get("project", "1", fallback=None)
    if first != path:
        print("first recent project is %r, not %r" % (first, path))
        return 1
    return 0


def main():
    command = sys.argv[1]
    if command == "same-objects":
        return same_objects(sys.argv[2], sys.argv[3])
    if command == "history-first":
        return history_first(sys.argv[2], sys.argv[3])
    print("unknown command %s" % command)
    return 2


if __name__ == "__main__":
    sys.exit(main())
