#!/bin/sh
# Runs a link command with the linker's map (its standard output under --print-map) written
# to the file given first: the map says where every object's storage went.
map=$1
shift
exec "$@" > "$map"
