#!/usr/bin/env python3
"""A test program whose case server goes idle as a request arrives, for tests/core/CaseServerTest.

Started as a server (--qv-case-server=NAME), the first one ends as soon as a request is queued,
without taking it, as a real server's idle end can; any later one says that it cannot serve.
Run directly, it says so and ends with 7. QV_CASE_IDLE_STATE names the file that counts starts."""
import os
import select
import socket
import sys
import time

state = os.environ["QV_CASE_IDLE_STATE"]
flag = "--qv-case-server="
if len(sys.argv) == 2 and sys.argv[1].startswith(flag):
    with open(state, "a") as f:
        f.write("server\n")
    with open(state) as f:
        if f.read().count("server") > 1:
            sys.exit(3)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    listener.bind("\0" + sys.argv[1][len(flag):])
    listener.listen(8)
    select.select([listener], [], [], 60)
    time.sleep(0.3)  # the asker's request is queued too
    sys.exit(0)
print("ran directly", " ".join(sys.argv[1:]), flush=True)
sys.exit(7)
