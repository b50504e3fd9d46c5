#!/bin/sh
# The pointer-hook library exports its seven names and nothing else.
set -eu
nm_tool=$1
library=$2
expected="FETCHTOPPARENT INSTALLMOUSEHOOK MOUSEHOOK SETCHOOSE SETHOOKVARIABLES UNINSTALLMOUSEHOOK WEP"
actual=$("$nm_tool" -D --defined-only "$library" | awk '{ print $NF }' | sort | tr '\n' ' ' | sed 's/ $//')
echo "exports: $actual"
if [ "$actual" != "$expected" ]; then
    echo "expected: $expected"
    exit 1
fi
