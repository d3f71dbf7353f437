#!/usr/bin/env bash
# The URL opener tavix-player is given (--url-opener) by scripts/play.sh and the end-to-end tests: it appends the
# address it is handed to the file TAVIX_OPENED_URLS names (build/opened-urls.txt without it) instead of opening
# a page on the host.
set -euo pipefail
file="${TAVIX_OPENED_URLS:-$(dirname "$0")/../build/opened-urls.txt}"
printf '%s\n' "$1" >>"$file"
