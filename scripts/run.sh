#!/usr/bin/env bash
# Builds the program optimised, as users run it (build-release/, see scripts/build.sh), and
# starts it on the sample database (created when run/DATA/vorenta.data is missing). Installs what
# a fresh Debian 12 machine lacks first. Without a graphical display the program says so and this
# script ends with its exit code 1.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash scripts/deps.sh
bash scripts/build.sh --release
mkdir -p run
cd run
[ -f DATA/vorenta.data ] || "$top/build-release/app/vorenta-makedb" DATA/vorenta.data
exec "$top/build-release/app/vorenta" "$@"
