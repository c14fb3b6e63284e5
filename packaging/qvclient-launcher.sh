#!/bin/sh
# Starts the installed client. The client runs in an installation folder of its
# own (config/, data/, resources/); an installed package is read-only and shared
# by every user of the machine, so each user gets one under
# $XDG_DATA_HOME/qvclient (by default ~/.local/share/qvclient), made on the
# first start:
#   config/     a copy of the package's default configuration, never replaced
#               afterwards (the client keeps its machine id there)
#   data/       databases and caches, the owner's alone
#   resources/  a link to the package's, so an upgrade brings new ones
set -eu

# The package's private folder, found from this script's own place so that an
# unpacked package runs as well as an installed one.
bindir=$(dirname "$(readlink -f "$0")")
pkgdir=$(readlink -f "$bindir/../lib/qvclient")
if [ ! -x "$pkgdir/qvclient" ]; then
    echo "qvclient: the client is not installed in $pkgdir" >&2
    exit 1
fi

# A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
case "${XDG_DATA_HOME:-}" in
/*) datahome=$XDG_DATA_HOME ;;
*) datahome="${HOME:?HOME is not set}/.local/share" ;;
esac
home="$datahome/qvclient"

umask 077
mkdir -p "$home/config"
if [ ! -d "$home/data" ]; then
    mkdir -p "$home/data"
    chmod 700 "$home/data"
fi
if [ ! -e "$home/config/globalconfig.ini" ]; then
    cp "$pkgdir/default-config/globalconfig.ini" "$home/config/globalconfig.ini.new"
    mv "$home/config/globalconfig.ini.new" "$home/config/globalconfig.ini"
fi
# A link is pointed at this package again on every start; a real folder the
# user put there is theirs and stays.
if [ -L "$home/resources" ] || [ ! -e "$home/resources" ]; then
    ln -sfn "$pkgdir/resources" "$home/resources"
fi

cd "$home"
exec "$pkgdir/qvclient" "$@"
