#!/usr/bin/env python3
"""Writes mixed.dat, a work-sheet file in Windows-1252 with CR LF line ends
and decimal commas, and mixed.expected, the values an independent reader
(Python's csv module, tab delimiter, no quoting, decimal comma turned into a
point, leading number of each field by regular expression) finds in it.

Run from this folder: python3 make_mixed_fixture.py
"""
import csv
import random
import re

NAMES = ["Größe", "Zeit (s)", "Wert €", "x", "lücke", "letzte Spalte"]
ROWS = 40


def field(rng, column, row):
    """The text of one cell as a person or another program might write it."""
    pick = rng.random()
    if column == 4 and row % 7 == 3:
        return ""           # empty: missing
    if pick < 0.05:
        return " "          # one space: missing
    if pick < 0.08:
        return ""
    if pick < 0.12:
        return "%d" % rng.randint(-500, 500)
    if pick < 0.16:
        return ("%.3e" % rng.uniform(-1e-3, 1e-3)).replace(".", ",")
    if pick < 0.19:
        return ("%.2E" % rng.uniform(1e10, 1e15)).replace(".", ",")
    if pick < 0.21:
        return "%.4f" % rng.uniform(-10, 10)  # a decimal point is read too
    if pick < 0.22:
        return "5abc"
    if pick < 0.23:
        return "-"
    return ("%.9g" % rng.uniform(-1000, 1000)).replace(".", ",")


def write_sheet(path):
    rng = random.Random(20261214)
    lines = ["\t".join(NAMES)]
    for row in range(ROWS):
        count = len(NAMES) if row != 17 else 3  # one short row
        lines.append("\t".join(field(rng, c, row) for c in range(count)))
    with open(path, "w", encoding="cp1252", newline="") as f:
        f.write("\r\n".join(lines))  # no line end after the last row


NUMBER = re.compile(r"^[ \t\n\v\f\r]*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")


def value_of(text):
    if text == "":
        return "empty"
    if text == " ":
        return "missing"
    m = NUMBER.match(text.replace(",", "."))
    return repr(float(m.group(0))) if m else repr(0.0)


def read_sheet(path):
    with open(path, encoding="cp1252", newline="") as f:
        rows = list(csv.reader(f, delimiter="\t", quoting=csv.QUOTE_NONE))
    return rows[0], rows[1:]


def main():
    write_sheet("mixed.dat")
    names, rows = read_sheet("mixed.dat")
    with open("mixed.expected", "w", encoding="utf-8", newline="\n") as out:
        out.write("# Values of mixed.dat as read by make_mixed_fixture.py: Python's csv\n")
        out.write("# module (tab delimiter, no quoting, Windows-1252), each field's decimal\n")
        out.write("# comma turned into a point and its leading number taken by regular\n")
        out.write("# expression. Lines: column<TAB>row<TAB>value, 1-based; 'empty' for an\n")
        out.write("# empty field, 'missing' for a field of one space.\n")
        out.write("names\t" + "\t".join(names) + "\n")
        for r, row in enumerate(rows, start=1):
            for c, text in enumerate(row, start=1):
                out.write("%d\t%d\t%s\n" % (c, r, value_of(text)))


if __name__ == "__main__":
    main()
