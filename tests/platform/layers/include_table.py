#!/usr/bin/env python3
"""Reads the include lines of every source folder against one table of allowed
folders, and the compile commands for toolkit include folders in the model.

usage: include_table.py <source dir> <build dir>

The build already refuses most wrong includes (a library sees only the folders
it links); this also catches what links cannot: a header of a folder that the
library links for another reason, a toolkit header, a folder a new library
might link by mistake. It first runs itself on small planted trees, so a check
that stopped finding faults fails too.
"""

import json
import os
import re
import sys
import tempfile

PLATFORM = {"platform"}
CORE = PLATFORM | {"core"}
MEDIA = CORE | {"media", "shaders"}
MODEL = MEDIA | {"project", "effect", "render"}
# The window layer (panels, docking, widgets) sits on the model alone: the plug-in host builds
# plug-in windows as panels on it.
WINDOW = MODEL | {"window"}
HOSTS = MODEL | {"plugin", "script"}
INTERFACE = HOSTS | {"window", "dialog", "command", "panel"}

# Folder -> the folders its files may include ("folder/..." include lines).
ALLOWED = {
    "platform": PLATFORM,
    "shaders": PLATFORM | {"shaders"},
    "core": CORE,
    "media": MEDIA,
    "project": MODEL,
    "effect": MODEL,
    "render": MODEL,
    "plugin": WINDOW | {"plugin"},
    "script": HOSTS,
    "window": WINDOW,
    "dialog": INTERFACE,
    "command": INTERFACE,
    "panel": INTERFACE,
    "app": INTERFACE | {"app"},
}

# Toolkit headers: only the layer that wraps them and the interface may see them.
TOOLKIT = re.compile(r"^(Q[A-Za-z]+|Qt[A-Za-z]+/.*|GL/.*|GLES\d*/.*|EGL/.*|KHR/.*|SDL2?/.*|SDL[a-z_]*\.h|libav[a-z]*/.*|libsw[a-z]*/.*)$")
TOOLKIT_ALLOWED = {"platform", "window", "dialog", "command", "panel"}

# Object files that must not be compiled with a toolkit include folder.
NO_TOOLKIT_FOLDERS = ["core", "media", "project", "effect", "render"]
TOOLKIT_FLAG = re.compile(r"(?:^|\s)(?:-I|-isystem\s*|-iquote\s*)(\S*(?:qt6|qt5|Qt6|QtCore|QtGui|QtWidgets)\S*)")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCES = (".h", ".hpp", ".c", ".cc", ".cpp")


def include_lines(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1), m.group(2)


def check_tree(root):
    """Returns (violations, include lines read)."""
    violations = []
    count = 0
    for folder in sorted(ALLOWED):
        base = os.path.join(root, folder)
        for dirpath, _, files in os.walk(base):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(dirpath, name)
                shown = os.path.relpath(path, root)
                for number, kind, target in include_lines(path):
                    count += 1
                    if kind == "<":
                        if TOOLKIT.match(target) and folder not in TOOLKIT_ALLOWED:
                            violations.append(f"{shown}:{number}: toolkit header <{target}> outside the platform layer and the interface")
                        continue
                    if "/" not in target:
                        continue  # beside the including file
                    top = target.split("/", 1)[0]
                    if top not in ALLOWED[folder]:
                        violations.append(f"{shown}:{number}: {folder}/ may not include \"{target}\"")
    return violations, count


def check_compile_commands(build):
    """Returns (violations, object files of the checked folders seen)."""
    path = os.path.join(build, "compile_commands.json")
    if not os.path.isfile(path):
        return [f"{path} is missing (CMAKE_EXPORT_COMPILE_COMMANDS)"], {}
    with open(path, encoding="utf-8") as f:
        entries = json.load(f)
    violations = []
    seen = {folder: 0 for folder in NO_TOOLKIT_FOLDERS}
    source = os.path.realpath(os.environ.get("QV_SOURCE_DIR", os.path.dirname(build)))
    for entry in entries:
        file = os.path.realpath(os.path.join(entry.get("directory", ""), entry["file"]))
        rel = os.path.relpath(file, source)
        top = rel.split(os.sep, 1)[0]
        if top not in seen:
            continue
        seen[top] += 1
        command = entry.get("command") or " ".join(entry.get("arguments", []))
        m = TOOLKIT_FLAG.search(command)
        if m:
            violations.append(f"{rel}: compiled with the toolkit include folder {m.group(1)}")
    for folder, n in seen.items():
        if n == 0:
            violations.append(f"compile_commands.json has no object file of {folder}/")
    return violations, seen


# Planted trees: (name, files, how many violations the check must report).
PLANTED = [
    ("clean tree", {"core/A.h": '#include "platform/os/File.h"\n#include <vector>\n',
                    "media/B.cpp": '#include "core/A.h"\n#include "shaders/S.h"\n#include "B.h"\n',
                    "panel/P.cpp": '#include <QWidget>\n#include "window/W.h"\n#include "effect/E.h"\n',
                    "app/M.cpp": '#include "panel/P.h"\n'}, 0),
    ("core includes media", {"core/A.cpp": '#include "media/ColorF.h"\n'}, 1),
    ("model includes the interface", {"project/A.cpp": '#include "window/W.h"\n',
                                      "render/B.h": '#  include "dialog/D.h"\n'}, 2),
    ("platform includes core", {"platform/os/A.cpp": '#include "core/Log.h"\n'}, 1),
    ("Qt header in media", {"media/A.cpp": "#include <QImage>\n"}, 1),
    ("Qt module header in effect", {"effect/A.cpp": "#include <QtGui/QImage>\n"}, 1),
    ("GL and EGL headers in render", {"render/A.cpp": "#include <GL/gl.h>\n#include <EGL/egl.h>\n"}, 2),
    ("SDL header in core", {"core/A.cpp": "#include <SDL2/SDL.h>\n#include <SDL.h>\n"}, 2),
    ("toolkit header in a host", {"script/A.cpp": "#include <QString>\n"}, 1),
    ("codec library headers in plugin", {"plugin/A.cpp": "#include <libavcodec/avcodec.h>\n#include <libswscale/swscale.h>\n"}, 2),
    ("anything includes app", {"panel/A.cpp": '#include "app/Application.h"\n'}, 1),
    ("plugin includes script", {"plugin/A.cpp": '#include "script/S.h"\n'}, 1),
]


def self_test():
    failures = []
    for name, files, expected in PLANTED:
        with tempfile.TemporaryDirectory() as root:
            for rel, text in files.items():
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
            violations, _ = check_tree(root)
            if len(violations) != expected:
                failures.append(f"planted '{name}': {len(violations)} violations, expected {expected}: {violations}")
    with tempfile.TemporaryDirectory() as build:
        entries = [
            {"directory": build, "file": "/src/core/A.cpp", "command": "c++ -I/build/include/core -isystem /usr/include/x86_64-linux-gnu/qt6/QtCore -c A.cpp"},
            {"directory": build, "file": "/src/window/W.cpp", "command": "c++ -isystem /usr/include/x86_64-linux-gnu/qt6 -c W.cpp"},
        ]
        entries += [{"directory": build, "file": f"/src/{f}/X.cpp", "command": "c++ -I/build/include/core -c X.cpp"}
                    for f in NO_TOOLKIT_FOLDERS]
        with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as f:
            json.dump(entries, f)
        saved = os.environ.get("QV_SOURCE_DIR")
        os.environ["QV_SOURCE_DIR"] = "/src"
        try:
            violations, _ = check_compile_commands(build)
        finally:
            if saved is None:
                del os.environ["QV_SOURCE_DIR"]
            else:
                os.environ["QV_SOURCE_DIR"] = saved
        if violations != ["core/A.cpp: compiled with the toolkit include folder /usr/include/x86_64-linux-gnu/qt6/QtCore"]:
            failures.append(f"planted compile commands: {violations}")
    return failures


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    source, build = sys.argv[1], sys.argv[2]
    failures = self_test()
    violations, count = check_tree(source)
    if count < 1000:
        failures.append(f"only {count} include lines read under {source}")
    failures += violations
    db_violations, seen = check_compile_commands(build)
    failures += db_violations
    for line in failures:
        print(line)
    print(f"{count} include lines read; object files checked: {seen}")
    print(f"include table: {len(failures)} faults")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
