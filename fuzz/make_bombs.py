#!/usr/bin/env python3
"""Writes the seed files that cost a careless reader time or memory into corpus/<ext>/:
particles of no bytes as many as an int holds, counts past what a file holds, counts and
names backed by gzip bombs, huge words, lines and word lists. The gzip bombs stay small
(a few KB expanding to 4 MiB), below the fuzzer's input limit; the tests build large ones."""
import gzip
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures")
INT_MAX = 2**31 - 1
BOMB = 4 << 20  # bytes of filler behind each gzip bomb


def out(ext, name, data):
    folder = os.path.join(HERE, "corpus", ext)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "bomb-" + name + "." + ext), "wb") as f:
        f.write(data)


def gz(data):
    return gzip.compress(data, 9, mtime=0)


def fixture(path):
    with open(os.path.join(FIXTURES, path), "rb") as f:
        return f.read()


def patched(data, at, value):
    return data[:at] + value + data[at + len(value):]


def pdc_header(particles, attributes):
    return b"PDC " + struct.pack(">6i", 1, 1, 0, 0, particles, attributes)


def pdb_start(bits, particles, code):
    pointer = bits // 8
    header = struct.pack("<ihhfii", 670, 1, 0, 1.0, 0, particles) + struct.pack("<i", 1) + b"\0" * (32 + pointer)
    channel = bytearray(56 if bits == 64 else 36)
    channel[pointer:pointer + 4] = struct.pack("<i", code)
    return header + b"\0\0\x01\0\0\0" + bytes(channel)


def pdb_data(bits, code, width, particles):
    return struct.pack("<4i", code, width, particles, 1) + b"\0" * (bits // 8)


def mc_start(group_size):
    header = b"CACH" + b"VRSN" + struct.pack(">I", 4) + b"0.1\0" + b"STIM" + struct.pack(">II", 4, 250) + \
        b"ETIM" + struct.pack(">II", 4, 250)
    return b"FOR4" + struct.pack(">I", 40) + header + b"FOR4" + struct.pack(">I", group_size) + b"MYCH"


def main():
    zeros, letters, words = b"\0" * BOMB, b"a" * BOMB, b"a " * (BOMB // 2)
    claim = BOMB - 4096
    geo_header = (b"PGEOMETRY V5\nNPoints 2147483647 NPrims 0\nNPointGroups 0 NPrimGroups 0\n"
                  b"NPointAttrib 0 NVertexAttrib 0 NPrimAttrib 0 NAttrib 0\n")
    id_channel = b"CHNM" + struct.pack(">I", 5) + b"p_id\0\0\0\0" + b"SIZE" + struct.pack(">II", 4, INT_MAX) + \
        b"DBLA" + struct.pack(">I", 8) + b"\0" * 8
    prt = fixture("prt/basic.prt")

    # Particles of no bytes, as many as an int holds.
    out("pdc", "zero-width", pdc_header(INT_MAX, 0))
    out("pdb32", "zero-width", pdb_start(32, INT_MAX, 2) + b"a\0" + pdb_data(32, 2, 0, INT_MAX))
    out("pdb", "zero-width", pdb_start(32, INT_MAX, 2) + b"a\0" + pdb_data(32, 2, 0, INT_MAX))
    out("pdb64", "zero-width-gz", gz(pdb_start(64, INT_MAX, 2) + b"a\0" + pdb_data(64, 2, 0, INT_MAX) + b"\0" * 900))
    out("prt", "zero-width", patched(patched(prt, 48, struct.pack("<q", 1836216134)), 60, struct.pack("<i", 0)))
    out("pda", "zero-width", b"ATTRIBUTES\nTYPES\nNUMBER_OF_PARTICLES: 2147483647\nBEGIN DATA\n")
    out("pcd", "zero-width", b"VERSION .7\nFIELDS\nSIZE\nTYPE\nCOUNT\nWIDTH 1\nPOINTS 2147483647\nDATA ascii\n")
    out("mc", "zero-width", mc_start(4 + len(id_channel)) + id_channel)

    # Counts past what the file holds, plain and over gzip bombs of zeros.
    out("bin", "huge-count", patched(fixture("bin/basic.bin"), 276, struct.pack("<i", INT_MAX)))
    out("ptc", "huge-count", patched(fixture("ptc/basic.ptc"), 8, struct.pack("<d", INT_MAX)))
    out("prt", "huge-count", patched(prt, 48, struct.pack("<q", INT_MAX)))
    out("pdc", "count-bomb", gz(pdc_header(INT_MAX, 1) + zeros))
    out("bgeo", "count-bomb", gz(b"BgeoV" + struct.pack(">9i", 5, INT_MAX, 0, 0, 0, 0, 0, 0, 0) + zeros))
    out("geo", "count-bomb", gz(geo_header + zeros))
    out("pdb64", "count-bomb", gz(pdb_start(64, INT_MAX, 2) + b"a\0" + pdb_data(64, 2, 4, INT_MAX) + zeros))
    out("pda", "count-bomb", gz(b"ATTRIBUTES a\nTYPES R\nNUMBER_OF_PARTICLES: 2147483647\nBEGIN DATA\n" + zeros))
    out("pcd", "count-bomb", gz(b"VERSION .7\nFIELDS x y z\nSIZE 4 4 4\nTYPE F F F\nCOUNT 1 1 1\nWIDTH 1\n"
                                b"POINTS 2147483647\nDATA ascii\n" + zeros))
    out("mc", "count-bomb", gz(mc_start(0xFFFFFFF0) + zeros))
    out("ptc", "count-bomb", gz(patched(fixture("ptc/basic.ptc"), 8, struct.pack("<d", INT_MAX))))

    # Names, words and lines longer than any reader takes.
    out("pdb32", "name-bomb", gz(pdb_start(32, 1, 2) + letters))
    out("pdb", "name-bomb", gz(pdb_start(64, 1, 2) + letters))
    out("pdc", "name-bomb", gz(pdc_header(1, 1) + struct.pack(">i", claim) + letters))
    out("mc", "name-bomb", gz(mc_start(claim) + b"CHNM" + struct.pack(">I", claim - 64) + letters))
    out("geo", "word-bomb", gz(b"PGEOMETRY V5\nNPoints " + letters))
    out("pda", "word-bomb", gz(b"ATTRIBUTES " + letters))
    out("pcd", "word-bomb", gz(b"VERSION .7\nFIELDS " + letters))
    out("pts", "line-bomb", b"1\n" + b"a" * 4096 + b"\n")
    out("xyz", "line-bomb", b"a" * 4096 + b"\n")

    # Word lists of millions of words.
    out("pcd", "list-bomb", gz(b"VERSION .7\nFIELDS " + words))
    out("pda", "list-bomb", gz(b"ATTRIBUTES " + words))


if __name__ == "__main__":
    main()
