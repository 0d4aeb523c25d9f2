#!/bin/sh
# The instructor's table under a decimal-comma locale: ';' between the cells and a decimal
# comma in the numbers, as a new .csv file of the command line.
# Usage: variant_table_locale.sh PROGRAM FOLDER (LOCPATH and LC_ALL set by the caller)
set -eu
program=$1
folder=$2
rm -rf "$folder"
mkdir -p "$folder"
"$program" variant "$folder/k.def" --seed 7 --count 2 >/dev/null
table=$folder/k-kulcs.csv
head -n 1 "$table" | grep -q 'fájl;mag;tükrözve X1;tükrözve X2;eltolás X1 (kódolt);'
grep -q '^k-01\.def;7;\(igen\|nem\);\(igen\|nem\);-\?[0-9]*,[0-9]*;' "$table"
# No dot anywhere in the numbers, no comma between the cells.
! sed -e 1d -e 's/\.def;/;/' "$table" | grep -q '[.]'
test "$(sed 1d "$table" | tr -cd ';' | wc -c)" -eq 24
