#!/usr/bin/env bash
# Builds the ERP exchange-file fuzz targets (the container's unpack, the import's parse) with clang
# and libFuzzer, AddressSanitizer and UBSan, and runs each for a while. Not part of the normal
# build or of CTest. Needs clang and its fuzzer runtime (Debian: libclang-rt-14-dev).
#
#   scripts/fuzz-exchange.sh [seconds per target, default 180] [target ...]
#
# Targets: exchange_unpack_fuzz exchange_parse_fuzz (both by default, run side by side). Work goes
# to build/fuzz-exchange (FUZZ_OUT overrides): corpora grow there between runs, and crash-* /
# timeout-* / oom-* files are what a run found.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_OUT:-$root/build/fuzz-exchange}
seconds=${1:-180}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(exchange_unpack_fuzz exchange_parse_fuzz)

qt_flags=$(pkg-config --cflags Qt6Core quazip1-qt6)
qt_libs=$(pkg-config --libs Qt6Core quazip1-qt6)
# shellcheck source=scripts/fuzz-common.sh
source "$root/scripts/fuzz-common.sh"
fuzz_build "$root/tests/fuzz/exchange_sources.txt"

# Seeds: sound and nearly sound exchange files, written afresh each time.
python3 - "$out/seeds" "$root/tests/fixtures/olvane/olvane-file.json" <<'PY'
import hashlib, io, os, sys, zipfile
base, fixture = sys.argv[1], sys.argv[2]
for d in ("exchange_unpack_fuzz", "exchange_parse_fuzz"):
    os.makedirs(os.path.join(base, d), exist_ok=True)
erp = open(fixture, "rb").read()
def packed(json, digest=True, name="tavlo.json", method=zipfile.ZIP_DEFLATED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        z.writestr(name, json)
        if digest:
            z.writestr("tavlo.sha256", hashlib.sha256(json).hexdigest())
    return buf.getvalue()
seeds = {
    "erp-packed": packed(erp),
    "erp-stored": packed(erp, method=zipfile.ZIP_STORED),
    "erp-no-digest": packed(erp, digest=False),
    "erp-bare": erp,
    "erp-bom": b"\xef\xbb\xbf\n" + erp,
    "upper-digest": packed(b'{"app":"olvane"}').replace(
        hashlib.sha256(b'{"app":"olvane"}').hexdigest().encode(),
        hashlib.sha256(b'{"app":"olvane"}').hexdigest().upper().encode()),
    "own-export": packed(b'{"schemaVersion":4,"app":"tavlo","shop":{}}'),
    "wrong-types": b'{"app":"olvane","schemaVersion":"4","link":{"key":{}}}',
    "nested": b'{"a":' + b"[" * 80 + b"]" * 80 + b"}",
}
for name, data in seeds.items():
    for d in ("exchange_unpack_fuzz", "exchange_parse_fuzz"):
        with open(os.path.join(base, d, name), "wb") as f:
            f.write(data)
PY

fuzz_run "$root/tests/fuzz/exchange.dict"
