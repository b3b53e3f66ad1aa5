#!/usr/bin/env python3
"""Prints one section of an ini file as configparser reads it.

Usage: ini_section.py FILE SECTION

Each key of the section on a line of its own as "key=value", in file order;
nothing when the section is missing.
"""

import configparser
import sys


def main():
    path, section = sys.argv[1], sys.argv[2]
    parser = configparser.RawConfigParser(delimiters=("=",), comment_prefixes=(";",), strict=False,
                                          interpolation=None)
    parser.optionxform = str
    with open(path, encoding="utf-8") as handle:
        parser.read_file(handle, source=path)
    if parser.has_section(section):
        for key, value in parser.items(section):
            print("%s=%s" % (key, value))
    return 0


if __name__ == "__main__":
    sys.exit(main())
