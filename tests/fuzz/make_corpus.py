#!/usr/bin/env python3
"""Writes the hand-made part of the harnesses' regression corpus: the smallest
inputs that showed each fault of the readers, and copies of the project's
own fixtures. Run from tests/fuzz; inputs a fuzzer finds later are added
to corpus/<reader>/ as they are."""

import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "sheet", "data")


def put(reader, name, data):
    folder = os.path.join(HERE, "corpus", reader)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("latin-1"))


def copy(reader, fixture):
    put(reader, fixture, open(os.path.join(DATA, fixture), "rb").read())


# One full row far below the others: every column as long as that row
# (20,001 rows by 1,000 columns passes the harnesses' budget of 256 K cells).
far_row = b"0\n" + b"\n" * 20000 + b"\t".join([b"1"] * 1000) + b"\n"
nul_bytes = b"\0" * 4096

copy("worksheet", "mixed.dat")
put("worksheet", "far_row.dat", far_row)
put("worksheet", "fields_9999.dat", "\t".join(["1"] * 9999) + "\n")
put("worksheet", "fields_10000.dat", "\t".join(["1"] * 10000) + "\n")
put("worksheet", "names_9999.dat", "\t".join("n%d" % k for k in range(9999)) + "\r\n" + "1\r\n")
put("worksheet", "names_10000.dat", "\t".join("n%d" % k for k in range(10000)) + "\r\n" + "\t".join(["1"] * 10000) + "\r\n")
put("worksheet", "fields_10001.dat", "\t".join(["1"] * 10001) + "\n")
put("worksheet", "non_finite.dat", "a\tb\r\n1e999\t-1e999\r\nnan\tinf\r\n 1,5\t \r\n")
put("worksheet", "nul_bytes.dat", nul_bytes)
# Files cut into pieces: a column that ends early and one that stays empty
# (columns made ready for every row), and a row wider than the first lines.
put("worksheet", "short_column.dat", "a\tb\tc\r\n" + "".join("%d,5\t\t%s\r\n" % (k, "7" if k < 20 else "") for k in range(40)) + "1\t\t")
put("worksheet", "wider_later.dat", "".join("%d\t2\n" % k for k in range(30)) + "\t\t\t\t9\n" + "".join("%d\n" % k for k in range(30)))

copy("spss", "handmade.sav")
copy("spss", "readstat_visits.sav")

copy("qlt", "qlt_mood_anna.csv")
put("qlt", "stamp_1e999.csv", "DATE:;\n\n1e999 1.1.2024\n")
put("qlt", "stamp_nan.csv", "DATE:;\n\nnan.1.2024 10:30:00\n")
put("qlt", "stamp_1e19.csv", "DATE:;\n\n1.1.1e19 10:30:00;4\n")
put("qlt", "far_row.csv", "DATE:;A\n1.1.2024 10:30:00\n" + "\n" * 20000 + "1.1.2024 10:30:00;" + ";".join(["1"] * 1000) + "\n")
put("qlt", "long_name.csv", "DATE:;" + "N" * 5000 + ";B\n1.1.2024 10:30:00;1;2\n")
put("qlt", "nul_bytes.csv", nul_bytes)
put("qlt", "non_finite.csv", "DATE:;A;B;C\r\n13.03.2010 10:30:00;1e999;nan;-1e999\r\n")

put("series", "non_finite.txt", "1 1e999 2\n-1e999\n3")
put("series", "decimal_comma.txt", "Time Series\n1,5 2,5\n1e+5\n-")

put("labels", "gaps.txt", "0\ta\n5\tf\n")
put("labels", "front.txt", "".join("0\tline %d\n" % k for k in range(2000)))
put("labels", "encodings.bin", b"\xef\xbb\xbf0\tGr\xc3\xb6\xc3\x9fe\n1\t" + "\u00e4".encode() * 300 + b"\n")
put("labels", "windows1252.txt", b"0\tGr\xf6\xdfe\n2\t" + b"\xe4" * 300 + b"\n")
put("labels", "descending.txt", "".join("%d\tx%d\r\n" % (k, k) for k in range(300, -3, -1)))
# 1.2 MB of lines at the front: a reference that inserts into one array takes minutes here.
put("labels", "front_1_2_mb.txt", "".join("0\t%s\n" % ("" if k % 1000 else "k%d" % k) for k in range(400000)))

put("paste", "cells.txt", "1,5\t-\t\tabc\t0\n1e400\tnan\t-2.5e-3\n7\t8")
put("paste", "far_row.txt", far_row)

put("split", "table.txt", "a\t../up\ta\t\ttable\r\n1\t2\t3\t4\t5\r\n6\t\t8\t9\t\r\n10\t11\r\n\r\n12\t13\t14\t15\t16")
put("split", "headings_10000.txt", "\t".join(["h"] * 10000) + "\n1\n")
put("split", "long_field.txt", "a\tb\n" + "x" * 5000 + "\t2\n")
put("split", "nul_bytes.txt", nul_bytes)

put("merge", "series.txt", "1 2 3 4\n5,5 -6\n1e999\n")
