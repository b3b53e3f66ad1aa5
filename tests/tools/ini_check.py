#!/usr/bin/env python3
"""Checks a written ini file from outside the program.

Usage: ini_check.py FILE DUMP

FILE must be UTF-8 without a byte-order mark with CR LF after every line, and
Python's configparser must read the sections, keys, order and values that the
program's own reader read (DUMP: a JSON list of [section, [[key, value], ...]]
in file order). configparser strips blanks around keys and values, so values
are compared stripped; the raw bytes are checked by the caller's golden files.
"""

import configparser
import json
import sys


def check_bytes(data):
    errors = []
    if data.startswith(b"\xef\xbb\xbf"):
        errors.append("byte-order mark")
    try:
        data.decode("utf-8", errors="strict")
    except UnicodeDecodeError as error:
        errors.append("not UTF-8: %s" % error)
    if data and not data.endswith(b"\r\n"):
        errors.append("last line without CR LF")
    for number, line in enumerate(data.split(b"\r\n")[:-1], 1):
        if b"\r" in line or b"\n" in line:
            errors.append("line %d: lone CR or LF" % number)
    return errors


def main():
    path, dump_path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as handle:
        data = handle.read()
    errors = check_bytes(data)

    parser = configparser.RawConfigParser(
        delimiters=("=",), comment_prefixes=(";",), strict=False, interpolation=None)
    parser.optionxform = str
    parser.read_string(data.decode("utf-8", errors="replace"), source=path)
    theirs = [(section, [(key, value) for key, value in parser.items(section)])
              for section in parser.sections()]

    with open(dump_path, encoding="utf-8") as handle:
        ours = [(section, [(key.strip(), value.strip()) for key, value in keys])
                for section, keys in json.load(handle)]

    if [name for name, _ in theirs] != [name for name, _ in ours]:
        errors.append("sections differ: %r != %r" % ([n for n, _ in theirs], [n for n, _ in ours]))
    else:
        for (name, their_keys), (_, our_keys) in zip(theirs, ours):
            if their_keys != our_keys:
                errors.append("section %s: %r != %r" % (name, their_keys, our_keys))

    for error in errors:
        print("%s: %s" % (path, error), file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
