#!/bin/sh
# Remakes the SPSS fixtures of the import tests.
#
# readstat_visits.sav: written by Debian's readstat 1.1.8 (apt-get install
# readstat) from readstat_visits.csv and readstat_visits.json. readstat writes
# bytecode-compressed files but cannot give a variable a date print format,
# so patch_print_format.py then sets the print and write format of "visit"
# to DATE11 (type 20); no value byte is touched.
# readstat_visits.expected.csv: what readstat itself reads back from the file
# (`readstat readstat_visits.sav -`), i.e. the values that program wrote.
# readstat_visits.dates.txt: day, month and year of every "visit" value,
# computed by Python's datetime from the seconds readstat wrote.
#
# handmade.sav and handmade.expected.txt: written by spss_writer.py, our own
# writer of the file layout, for the records readstat never writes (user
# missing values, documents, odd extension subtypes, value labels of every
# length, a system-missing date). readstat reads it back as
# handmade.readstat.csv, a cross-check of our writer.
set -e
cd "$(dirname "$0")"
readstat -f readstat_visits.csv readstat_visits.json readstat_visits.sav
python3 patch_print_format.py readstat_visits.sav VISIT 0 11 20
readstat readstat_visits.sav - > readstat_visits.expected.csv
python3 - <<'PY'
import csv, datetime
start = datetime.datetime(1582, 10, 14)
with open("readstat_visits.expected.csv") as f, open("readstat_visits.dates.txt", "w") as out:
    out.write("# day month year of each visit value (empty: system-missing), by Python datetime\n")
    for row in csv.DictReader(f):
        s = row["visit"]
        if s == "":
            out.write("missing\n")
        else:
            d = start + datetime.timedelta(seconds=float(s))
            out.write("%d %d %d\n" % (d.day, d.month, d.year))
PY
python3 spss_writer.py handmade.sav handmade.expected.txt
readstat handmade.sav - > handmade.readstat.csv
