"""Writes a zip archive for the archive tests: make_zip.py OUT ENTRY...

Each entry is NAME=TEXT for a file, NAME/ for a folder, NAME->TARGET for a Unix
symbolic link, or cp932:HEX=TEXT for a file whose stored name is the given bytes
without the UTF-8 flag, as a Japanese system writes it."""
import sys
import zipfile

out, entries = sys.argv[1], sys.argv[2:]
raw_names = []
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
    for entry in entries:
        if entry.startswith("cp932:"):
            hexname, _, text = entry[len("cp932:"):].partition("=")
            raw = bytes.fromhex(hexname)
            # A stand-in of the same length, replaced by the raw bytes below.
            stand_in = ("r%d" % len(raw_names)).ljust(len(raw), "_").encode("ascii")
            raw_names.append((stand_in, raw))
            archive.writestr(stand_in.decode("ascii"), text)
        elif "->" in entry:
            name, _, target = entry.partition("->")
            info = zipfile.ZipInfo(name)
            info.create_system = 3
            info.external_attr = 0o120777 << 16
            archive.writestr(info, target)
        elif entry.endswith("/"):
            archive.writestr(zipfile.ZipInfo(entry), "")
        else:
            name, _, text = entry.partition("=")
            archive.writestr(name, text)
if raw_names:
    with open(out, "rb") as handle:
        data = handle.read()
    for stand_in, raw in raw_names:
        data = data.replace(stand_in, raw)
    with open(out, "wb") as handle:
        handle.write(data)
