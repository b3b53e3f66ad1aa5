"""Runs the tests' Python reference scripts, one after another, in one interpreter.

numpy and scipy take most of a reference script's start; a test program that asks for
dozens of references pays it once. A request on standard input is a line "<arguments>
<environment entries>" and then, each as a line of its length in bytes and the bytes, the
folder to run in, the script and its arguments, and the "NAME=value" entries. The answer on
standard output is a line "<status> <output bytes> <error bytes>" and those bytes. The
script runs as __main__ with its own globals, as it would in a fresh interpreter.
"""
import io
import os
import runpy
import sys
import traceback


def exit_status(code):
    if code is None:
        return 0
    if isinstance(code, int):
        return code & 0xFF
    print(code, file=sys.stderr)
    return 1


def field(stream):
    size = int(stream.readline())
    return os.fsdecode(stream.read(size))


def run(cwd, argv, environment):
    os.chdir(cwd)
    os.environ.clear()
    for entry in environment:
        name, _, value = entry.partition("=")
        os.environ[name] = value
    out, err = io.StringIO(), io.StringIO()
    saved = sys.stdin, sys.stdout, sys.stderr, sys.argv, list(sys.path)
    numpy = sys.modules.get("numpy")
    options = (numpy.get_printoptions(), numpy.geterr()) if numpy is not None else None
    sys.stdin, sys.stdout, sys.stderr = io.StringIO(), out, err
    sys.argv = list(argv)
    sys.path[0] = os.path.dirname(os.path.abspath(argv[0]))
    status = 0
    try:
        runpy.run_path(argv[0], run_name="__main__")
    except SystemExit as end:
        status = exit_status(end.code)
    except BaseException:  # noqa: B902 - a failing script is an answer, not the runner's end
        traceback.print_exc()
        status = 1
    finally:
        sys.stdin, sys.stdout, sys.stderr, sys.argv, sys.path[:] = saved
        if options is not None:
            numpy.set_printoptions(**options[0])
            numpy.seterr(**options[1])
    return status, os.fsencode(out.getvalue()), os.fsencode(err.getvalue())


def main():
    try:
        import numpy  # noqa: F401 - loaded once for every script; its options are kept per run
    except ImportError:
        pass
    # What a library writes past sys.stdout goes to the errors, not into an answer.
    requests, answers = sys.stdin.buffer, os.fdopen(os.dup(1), "wb")
    os.dup2(2, 1)
    while True:
        header = requests.readline()
        if not header:
            return
        count, entries = (int(n) for n in header.split())
        cwd = field(requests)
        argv = [field(requests) for _ in range(count)]
        environment = [field(requests) for _ in range(entries)]
        status, out, err = run(cwd, argv, environment)
        answers.write(b"%d %d %d\n" % (status, len(out), len(err)) + out + err)
        answers.flush()


if __name__ == "__main__":
    main()
