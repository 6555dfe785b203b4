#!/usr/bin/env bash
# Holds the direction of the dependencies: core <- db <- services <- ui, and the kit on Qt alone.
# Fails, naming file:line, on an include against that direction, a widget header below the UI, SQL
# or DbContext in the UI, and a QFuture continuation tied to a context object in the UI.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
exec python3 - "$@" <<'EOF'
import os
import re
import subprocess
import sys

ROOT = os.getcwd()

# The layer of each source folder; the text catalogues (l10n) belong to core.
LAYERS = {"tavlo/core": 0, "tavlo/l10n": 0, "tavlo/db": 1, "tavlo/services": 2, "tavlo/ui": 3}
NAMES = {0: "core", 1: "db", 2: "services", 3: "ui"}


def layer_of(path):
    for folder, layer in LAYERS.items():
        if path == folder or path.startswith(folder + "/"):
            return layer
    return None


def widget_headers():
    """The headers of the Qt Widgets module, as the installed Qt names them."""
    names = set()
    dirs = []
    try:
        out = subprocess.run(["qmake6", "-query", "QT_INSTALL_HEADERS"], capture_output=True, text=True)
        if out.returncode == 0 and out.stdout.strip():
            dirs.append(os.path.join(out.stdout.strip(), "QtWidgets"))
    except OSError:
        pass
    dirs += ["/usr/include/x86_64-linux-gnu/qt6/QtWidgets", "/usr/include/qt6/QtWidgets"]
    for d in dirs:
        if os.path.isdir(d):
            for name in os.listdir(d):
                names.add(name)
            break
    # Without an installed Qt, the usual ones.
    names |= {"QApplication", "QWidget", "QDialog", "QLabel", "QPushButton", "QLineEdit", "QLayout",
              "QVBoxLayout", "QHBoxLayout", "QGridLayout", "QMainWindow", "QMessageBox", "QFileDialog",
              "QAbstractButton", "QFrame", "QScrollArea", "QStackedWidget", "QListView", "QTableView",
              "QStyledItemDelegate", "QStyle", "QToolButton", "QComboBox", "QCheckBox"}
    return names


def strip_comments(text):
    """The text with comments blanked (newlines kept) and string literals kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join("\n" if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append(text[i:end])
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def string_literals(line):
    return re.findall(r'"((?:[^"\\]|\\.)*)"', line)


INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SQL = re.compile(r"\b(SELECT\s+(?:\S+\s+FROM\b|\d|COUNT|DISTINCT|\*)|INSERT\s+(?:OR\s+\w+\s+)?INTO\b|UPDATE\s+\w+\s+SET\b"
                 r"|DELETE\s+FROM\b|CREATE\s+(?:TABLE|INDEX|VIEW|TRIGGER)\b|DROP\s+(?:TABLE|INDEX|VIEW)\b"
                 r"|ALTER\s+TABLE\b|PRAGMA\s+\w)")
THEN = re.compile(r"\.then\s*\(")


def then_args(code, start):
    """The top-level arguments of the call whose '(' is at `start`."""
    depth, args, current = 0, [], []
    i = start
    while i < len(code):
        c = code[i]
        if c in "([{":
            depth += 1
            if depth > 1:
                current.append(c)
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append("".join(current).strip())
                return args
            current.append(c)
        elif c == "," and depth == 1:
            args.append("".join(current).strip())
            current = []
        elif c in "\"'":
            j = i + 1
            while j < len(code) and code[j] != c:
                j += 2 if code[j] == "\\" else 1
            current.append(code[i:j + 1])
            i = j
        else:
            current.append(c)
        i += 1
    return args


def main():
    widgets = widget_headers()
    problems = []

    def report(path, line, message):
        problems.append(f"{path}:{line}: {message}")

    files = []
    for top in ("tavlo", "quv_ui"):
        for dirpath, _, names in os.walk(os.path.join(ROOT, top)):
            for name in names:
                if name.endswith((".h", ".cpp", ".hpp", ".cc")):
                    files.append(os.path.relpath(os.path.join(dirpath, name), ROOT))
    for path in sorted(files):
        with open(path, encoding="utf-8", errors="replace") as f:
            code = strip_comments(f.read())
        lines = code.split("\n")
        layer = layer_of(path)
        kit = path.startswith("quv_ui/")
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if m:
                header = m.group(1)
                target = layer_of(os.path.dirname(header)) if header.startswith("tavlo/") else None
                if kit and header.startswith("tavlo/"):
                    report(path, number, f"the kit includes the shop program: {header}")
                if layer is not None and target is not None and target > layer:
                    report(path, number, f"{NAMES[layer]} includes {NAMES[target]}: {header}")
                if layer is not None and layer < 3:
                    base = header.split("/")[-1]
                    module = header.split("/")[0] if "/" in header else ""
                    if header.startswith("quv_ui/"):
                        report(path, number, f"{NAMES[layer]} includes the widget kit: {header}")
                    elif module == "QtWidgets" or base == "QtWidgets" or (module == "" and base in widgets):
                        report(path, number, f"{NAMES[layer]} includes a widget header: {header}")
                continue
            if layer != 3:
                continue
            if re.search(r"\bDbContext\b", line):
                report(path, number, "DbContext used in the UI; put the work in tavlo/db")
            for literal in string_literals(line):
                if SQL.search(literal):
                    report(path, number, f'SQL text in the UI: "{literal}"')
        if layer == 3:
            for m in THEN.finditer(code):
                args = then_args(code, m.end() - 1)
                if len(args) >= 2 and "Launch" not in args[0]:
                    number = code.count("\n", 0, m.start()) + 1
                    report(path, number, f"QFuture::then with a context ({args[0]}); use whenFinished or the page base")
    for p in problems:
        print(p)
    if problems:
        print(f"check-layering: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    return 0


sys.exit(main())
EOF
