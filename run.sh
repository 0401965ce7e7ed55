#!/bin/sh
# Installs what is missing, builds, lays out the data folder beside the program and starts it.
set -eu
cd "$(dirname "$0")"
./scripts/setup.sh ustoyan ustoyan-bd data_folder
exec ./build/ustoyan "$@"
