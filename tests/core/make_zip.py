"""Writes a zip archive for the archive tests: make_zip.py OUT ENTRY...

Each entry is NAME=TEXT for a file, NAME/ for a folder, NAME->TARGET for a Unix
symbolic link, or cp932:HEX=TEXT for a file whose stored name is the given bytes
without the UTF-8 flag, as a Japanese system writes it. stated:SIZE:NAME=TEXT
is a file whose headers state SIZE bytes whatever TEXT unpacks to, and
repeat:COUNT:NAME=TEXT stands for COUNT files, "{}" in NAME numbering them.
folders:COUNT, the only entry, makes an archive of COUNT empty folders and nothing else."""
import struct
import sys
import zipfile


def folders(out, count):
    """Stored folder entries written directly, with the zip64 end records that a
    count above 65535 needs: zipfile spends seconds on a few hundred thousand."""
    local, central = bytearray(), bytearray()
    for i in range(count):
        name = ("%x/" % i).encode("ascii")
        offset = len(local)
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 10, 0, 0, 0, 0, 0, 0, 0, len(name), 0) + name
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 10, 0, 0, 0, 0, 0, 0, 0, len(name), 0, 0, 0, 0,
                               0x10, offset) + name
    start, size = len(local), len(central)
    tail = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, count, count, size, start)
    tail += struct.pack("<IIQI", 0x07064B50, 0, start + size, 1)
    tail += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    with open(out, "wb") as handle:
        handle.write(local + central + tail)


out, entries = sys.argv[1], sys.argv[2:]
if len(entries) == 1 and entries[0].startswith("folders:"):
    folders(out, int(entries[0][len("folders:"):]))
    sys.exit(0)
raw_names = []
stated = []
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
    for entry in entries:
        if entry.startswith("cp932:"):
            hexname, _, text = entry[len("cp932:"):].partition("=")
            raw = bytes.fromhex(hexname)
            # A stand-in of the same length, replaced by the raw bytes below.
            stand_in = ("r%d" % len(raw_names)).ljust(len(raw), "_").encode("ascii")
            raw_names.append((stand_in, raw))
            archive.writestr(stand_in.decode("ascii"), text)
        elif entry.startswith("stated:"):
            size, _, rest = entry[len("stated:"):].partition(":")
            name, _, text = rest.partition("=")
            stated.append((name.encode("utf-8"), int(size)))
            archive.writestr(name, text)
        elif entry.startswith("repeat:"):
            count, _, rest = entry[len("repeat:"):].partition(":")
            name, _, text = rest.partition("=")
            # Stored: a compressor made for each of thousands of files costs seconds.
            for i in range(int(count)):
                archive.writestr(name.replace("{}", str(i)), text, compress_type=zipfile.ZIP_STORED)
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
if raw_names or stated:
    with open(out, "rb") as handle:
        data = bytearray(handle.read())
    for stand_in, raw in raw_names:
        data = data.replace(stand_in, raw)
    # The unpacked size sits at offset 22 of a local header and 24 of a central one.
    for signature, size_at, name_length_at, name_at in ((b"PK\x03\x04", 22, 26, 30), (b"PK\x01\x02", 24, 28, 46)):
        at = data.find(signature)
        while at >= 0:
            (length,) = struct.unpack_from("<H", data, at + name_length_at)
            name = bytes(data[at + name_at:at + name_at + length])
            for wanted, size in stated:
                if name == wanted:
                    struct.pack_into("<I", data, at + size_at, size)
            at = data.find(signature, at + 4)
    with open(out, "wb") as handle:
        handle.write(data)
