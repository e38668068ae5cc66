#!/usr/bin/env python3
# Sets the print and write format (decimals, width, type) of one variable of
# an SPSS system file, found by its 8-byte short name.
import sys

path, name, decimals, width, ftype = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
data = bytearray(open(path, "rb").read())
key = name.encode("ascii").ljust(8, b" ")
at = data.find(key)
if at < 0 or data.find(key, at + 1) >= 0:
    sys.exit("name not found exactly once")
fmt = bytes([decimals, width, ftype, 0])
data[at - 8:at] = fmt + fmt
open(path, "wb").write(data)
