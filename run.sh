#!/bin/sh
# Installs what running needs and is missing, builds, lays out the data folder beside the
# program and starts it. Arguments go to the program (./run.sh --help).
set -eu
cd "$(dirname "$0")"
./scripts/setup.sh run ustoyan ustoyan-bd data_folder
exec ./build/ustoyan "$@"
