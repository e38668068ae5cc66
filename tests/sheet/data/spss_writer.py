#!/usr/bin/env python3
"""Writes handmade.sav, a small bytecode-compressed SPSS system file laid out
by hand from the published file layout (little-endian), and the values an
import must find in it (handmade.expected.txt).

Layout written: 176-byte header; variable records (type 2) with labels and
declared missing values; value labels (3) and their variable list (4); a
document (6); extension records (7) of subtypes 3, 4, 11, 99 and 13 (long
names); the end record 999 with its filler; then blocks of eight command
bytes, each followed by the raw 8-byte values that its 253 codes ask for.
"""
import datetime
import struct
import sys

BIAS = 100.0
LONG64 = ("heart_rate_variability_root_mean_square_of_successive_differences")[:64]


def i32(v):
    return struct.pack("<i", v)


def f64(v):
    return struct.pack("<d", v)


def header(ncases):
    h = b"$FL2"
    h += b"@(#) handmade test file".ljust(60, b" ")
    h += i32(2) + i32(-1) + i32(1) + i32(0) + i32(ncases) + f64(BIAS)
    h += b"14 Dec 26" + b"08:42:09" + b"file label".ljust(64, b" ") + b"\0\0\0"
    assert len(h) == 176
    return h


def variable(type_code, name, print_type=5, label=None, missing=()):
    """missing: a tuple of doubles; a negative count marks a range."""
    count = len(missing)
    if isinstance(missing, list):  # range written as a list
        count = -len(missing)
    fmt = bytes([2, 8, print_type, 0])
    r = i32(2) + i32(type_code) + i32(1 if label is not None else 0) + i32(count) + fmt + fmt
    r += name.encode("ascii").ljust(8, b" ")
    if label is not None:
        raw = label.encode("ascii")
        r += i32(len(raw)) + raw + b" " * ((-len(raw)) % 4)
    for m in missing:
        r += f64(m)
    return r


def value_labels(pairs, variables):
    r = i32(3) + i32(len(pairs))
    for value, text in pairs:
        raw = text.encode("ascii")
        chunk = bytes([len(raw)]) + raw
        r += f64(value) + chunk + b" " * ((-len(chunk)) % 8)
    r += i32(4) + i32(len(variables)) + b"".join(i32(v) for v in variables)
    return r


def extension(subtype, size, payload):
    assert len(payload) % size == 0
    return i32(7) + i32(subtype) + i32(size) + i32(len(payload) // size) + payload


def compress(cases):
    """cases: lists of ('c', code) or ('raw', 8 bytes); returns the data section."""
    commands = [c for case in cases for c in case] + [("c", 252)]
    out = b""
    for start in range(0, len(commands), 8):
        block = commands[start:start + 8]
        codes = bytes(253 if k == "raw" else v for k, v in block)
        codes += b"\0" * (8 - len(codes))
        out += codes + b"".join(v for k, v in block if k == "raw")
    return out


def seconds_since_1582(y, m, d):
    return (datetime.datetime(y, m, d) - datetime.datetime(1582, 10, 14)).total_seconds()


def main(sav_path, expected_path):
    dict_ = b""
    dict_ += variable(0, "A", label="first numeric", missing=(1.0, 2.0, 3.0))
    dict_ += variable(20, "S", print_type=1, label="a string of width twenty")
    dict_ += variable(-1, "", print_type=0)
    dict_ += variable(-1, "", print_type=0)
    dict_ += variable(0, "B", missing=[0.0, 9.0])
    dict_ += variable(0, "LONGVAR", print_type=20, label="visit date")
    dict_ += variable(0, "L64")
    dict_ += variable(0, "C", label="x" * 255)
    dict_ += value_labels([(1.0, "one"), (2.0, ""), (3.0, "y" * 255)], [1, 5])
    dict_ += i32(6) + i32(2) + b"first document line".ljust(80, b" ") + b"second".ljust(80, b" ")
    dict_ += extension(3, 4, b"".join(i32(v) for v in (20, 0, 0, 0, 1, 1, 2, 1252)))
    dict_ += extension(4, 8, f64(-1.7976931348623157e308) + f64(1.7976931348623157e308) + f64(-1.7976931348623155e308))
    dict_ += extension(99, 1, b"an extension nobody knows")
    dict_ += extension(13, 1, ("LONGVAR=visit_date\tL64=" + LONG64).encode("ascii"))
    dict_ += i32(999) + i32(0)

    leap = seconds_since_1582(2000, 2, 29)
    case1 = [("c", 101), ("raw", b"abcdefgh"), ("c", 254), ("c", 254), ("c", 105), ("c", 255),
             ("raw", f64(3.25)), ("c", 1)]
    case2 = [("c", 255), ("c", 254), ("c", 254), ("c", 254), ("raw", f64(1e300)), ("raw", f64(leap)),
             ("c", 100), ("c", 0), ("raw", f64(-0.5))]
    data = compress([case1, case2])
    with open(sav_path, "wb") as f:
        f.write(header(2) + dict_ + data)

    d = datetime.datetime(1582, 10, 14) + datetime.timedelta(seconds=leap)
    with open(expected_path, "w") as f:
        f.write("# Written by spss_writer.py beside handmade.sav: one line per column,\n")
        f.write("# name TAB values of rows 1 and 2 (M = missing).\n")
        f.write("A\t1\tM\n")
        f.write("B\t5\t1e300\n")
        f.write("visit_date\tM\t%d\n" % d.day)
        f.write("visit_date\tM\t%d\n" % d.month)
        f.write("visit_date\tM\t%d\n" % d.year)
        f.write("%s\t3.25\t0\n" % LONG64[:59])
        f.write("C\t%r\t-0.5\n" % (1 - BIAS))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
