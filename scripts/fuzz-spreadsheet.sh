#!/usr/bin/env bash
# Builds the spreadsheet fuzz targets (workbook reader, workbook XML, CSV text) with clang and
# libFuzzer, AddressSanitizer and UBSan, and runs each for a while. Not part of the normal build or
# of CTest. Needs clang and its fuzzer runtime (Debian: libclang-rt-14-dev).
#
#   scripts/fuzz-spreadsheet.sh [seconds per target, default 180] [target ...]
#
# Targets: xlsx_reader_fuzz xlsx_parts_fuzz csv_import_fuzz (all by default, run side by side).
# Work goes to build/fuzz-spreadsheet (FUZZ_OUT overrides): corpora grow there between runs, and
# crash-* / timeout-* / oom-* files are what a run found.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_OUT:-$root/build/fuzz-spreadsheet}
seconds=${1:-180}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(xlsx_reader_fuzz xlsx_parts_fuzz csv_import_fuzz)

qt_flags=$(pkg-config --cflags Qt6Core Qt6Concurrent quazip1-qt6)
qt_libs=$(pkg-config --libs Qt6Core Qt6Concurrent quazip1-qt6)
# shellcheck source=scripts/fuzz-common.sh
source "$root/scripts/fuzz-common.sh"
fuzz_build "$root/tests/fuzz/spreadsheet_sources.txt"

# Seeds: a few sound workbooks and CSV texts, written afresh each time.
python3 - "$out/seeds" <<'PY'
import os, sys, zipfile, io
base = sys.argv[1]
for d in ("xlsx_reader_fuzz", "xlsx_parts_fuzz", "csv_import_fuzz"):
    os.makedirs(os.path.join(base, d), exist_ok=True)
rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
def workbook(sheets, shared):
    sheet_list = "".join(f'<sheet name="{n}" sheetId="{i+1}"{st} r:id="rId{i+1}"/>'
                         for i, (n, st, _) in enumerate(sheets))
    rels = "".join(f'<Relationship Id="rId{i+1}" Type="{rel}/worksheet" Target="worksheets/sheet{i+1}.xml"/>'
                   for i in range(len(sheets)))
    rels += f'<Relationship Id="rIdS" Type="{rel}/sharedStrings" Target="sharedStrings.xml"/>'
    parts = [
        f'<workbook xmlns:r="{rel}"><sheets>{sheet_list}</sheets></workbook>',
        f'<Relationships>{rels}</Relationships>',
        f'<sst>{shared}</sst>',
    ] + [f'<worksheet><sheetData>{rows}</sheetData></worksheet>' for (_, _, rows) in sheets]
    return parts
samples = {
    "plain": workbook([("Count", "", '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>1.5E+3</v></c></row>'
                        '<row r="3"><c r="A3" t="s"><v>1</v></c><c r="C3" t="b"><v>1</v></c></row>')],
                      '<si><t>6281000000001</t></si><si><r><t>a</t></r><r><t>b</t></r><rPh><t>x</t></rPh></si>'),
    "hidden": workbook([("H", ' state="hidden"', '<row><c t="inlineStr"><is><t>h</t></is></c></row>'),
                        ("S", "", '<row><c><v>1</v></c><c><v>2</v></c></row>'),
                        ("T", "", '<row><c t="e"><v>#N/A</v></c></row>')], '<si/>'),
    "odd": workbook([("X", "", '<row><c r="AA7" t="str"><v><![CDATA[c&d]]></v></c><c r="BM1"><v>6.2E-2</v></c></row>')],
                    '<si><t>&lt;&amp;</t></si>'),
}
for name, parts in samples.items():
    with open(os.path.join(base, "xlsx_parts_fuzz", name), "wb") as f:
        f.write(b"\x01".join(p.encode() for p in parts))
    names = ["xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml"] + \
            [f"xl/worksheets/sheet{i+1}.xml" for i in range(len(parts) - 3)]
    for method, tag in ((zipfile.ZIP_DEFLATED, "deflated"), (zipfile.ZIP_STORED, "stored")):
        buf = io.BytesIO()
        with zipfile.ZipFile(buf, "w", method) as z:
            z.writestr("_rels/.rels", f'<Relationships><Relationship Id="r" Type="{rel}/officeDocument" '
                                      'Target="xl/workbook.xml"/></Relationships>')
            for n, p in zip(names, parts):
                z.writestr(n.replace("/", "\\") if name == "odd" else n, p)
        with open(os.path.join(base, "xlsx_reader_fuzz", f"{name}-{tag}"), "wb") as f:
            f.write(buf.getvalue())
csv = {
    "semicolon": "code;qty\r\n6281000000001;5\r\n\r\n\"a;b\";\"1\"\"2\"\n".encode(),
    "tab-utf16": "\ufeffa\tb\r\n1\t2\n".encode("utf-16-le"),
    "latin1": b"caf\xe9,1\n\"x\ny\",2",
    "bom": "\ufeffباركود,كمية\n123,٥".encode("utf-8"),
}
for name, data in csv.items():
    with open(os.path.join(base, "csv_import_fuzz", name), "wb") as f:
        f.write(data)
PY

fuzz_run "$root/tests/fuzz/spreadsheet.dict"
