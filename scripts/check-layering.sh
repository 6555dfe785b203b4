#!/usr/bin/env bash
# Holds the shape of the program: the direction of the dependencies (core <- db <- services <-
# documents, devices <- ui; documents and devices do not include each other), the kit on Qt alone,
# screens that reach the database only through its operations and types headers, services that
# hold no SQL and no DbContext, screen folders that do not include each other, screens (pages,
# sections, the shell, dialogs, controls) that leave the async plumbing to the bases and to
# flows, failure ends
# that never drop an error without saying why, background
# work kept off the global thread pool, and the repository's clang-format style. Fails, naming
# file:line, on each break.
#
#   scripts/check-layering.sh [ROOT]     ROOT: the tree to check (default: this repository)
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$ROOT"
exec python3 - <<'EOF'
import os
import re
import shutil
import subprocess
import sys

# ---- The lists the rules read; edit here. -------------------------------------------------------

# The rank of each part; a part includes only parts of a lower rank. The text catalogues (l10n)
# belong to core. Parts of one rank (documents, devices) do not include each other.
PARTS = {
    "tavlo/core": ("core", 0),
    "tavlo/l10n": ("core", 0),
    "tavlo/db": ("db", 1),
    "tavlo/services": ("services", 2),
    "tavlo/documents": ("documents", 3),
    "tavlo/devices": ("devices", 3),
    "tavlo/ui": ("ui", 4),
}
UI = "tavlo/ui"

# Folders under tavlo/ui that any screen may include; the top-level files of tavlo/ui are shared
# too. Every other folder under tavlo/ui is a screen folder, which includes no other screen folder.
SHARED_UI_FOLDERS = [
    "controls",
    "grid",
    "fold",
    "currency",
    "tiles",
    "sale",
    "routes",
    "shell",
    # Dialogs and strips that several screens open; no page lives here.
    "imports",
    "pictures",
]
# Shared folders that include no screen folder at all.
NO_SCREEN_FOLDERS = ["shell", "controls"]

# The devices part's private files: anything under tavlo/devices/detail/ and any *_impl.h. The UI
# reaches devices only through the other headers of tavlo/devices.
DEVICES = "tavlo/devices"
DEVICES_PRIVATE = re.compile(r"^tavlo/devices/(?:detail/.*|.*_impl\.h)$")

# What the UI never includes: the worker, its context, the free-form jobs and the DbContext
# functions of each area (tavlo/db/<area>/<area>.h).
UI_FORBIDDEN_DB = [
    "tavlo/db/db_worker.h",
    "tavlo/db/db_context.h",
    "tavlo/db/app_database_work.h",
    "tavlo/db/app_database_call.h",
]
AREA_FUNCTIONS = re.compile(r"^tavlo/db/(\w+)/\1\.h$")
# The table statements: descriptions, readers and DDL. No UI file and no header of the parts in
# TYPED_HEADER_PARTS includes them; they see rows through the area types headers (for example
# tavlo/db/stock/stock_types.h).
TABLE_STATEMENTS = re.compile(
    r"^tavlo/db/schema/(?:tables|\w+_table|table_macros|table_statements|table_description|app_database_schema)\.h$")

# The facade and its area objects (tavlo/db/<area>/<area>_db.h): every screen includes them, so of
# this program's headers they include the forward declarations and the areas' base alone.
FACADE_HEADERS = re.compile(r"^tavlo/db/(?:app_database|\w+/\w+_db)\.h$")
FACADE_MAY_INCLUDE = ["tavlo/db/db_area.h", "tavlo/db/db_fwd.h", "tavlo/db/failed_future.h"]

# The db headers the screens include for rows and answers: they stay free of the statements too.
DB_TYPES_HEADERS = re.compile(r"^tavlo/db/(?:.*_types|schema/\w+_row|item_view|invoice_head)\.h$")

# The parts whose headers, like every UI file, include neither the table statements nor the
# DbContext functions.
TYPED_HEADER_PARTS = ["services", "documents", "devices"]

# The parts that hold no SQL text and never name DbContext: their database work is an area
# function of tavlo/db, reached through an AppDatabase operation.
NO_SQL_PARTS = ["services", "ui"]

# Page classes: these and every class deriving from one of them. Every file of tavlo/ui leaves
# docStep, whenFinished, QFutureWatcher and QFuture::then to the bases and to flows (a Flow's own
# `.then(` is allowed); the bases' own files are listed as exempt. A page's or a section's
# report names the base's flow.
PAGE_BASES = ["Page", "EditorPage", "ListPage"]
PAGE_BASE_FILES = [
    "tavlo/ui/page.h",
    "tavlo/ui/page.cpp",
    "tavlo/ui/editor_page.h",
    "tavlo/ui/editor_page.cpp",
    "tavlo/ui/list_page.h",
    "tavlo/ui/list_page.cpp",
    "tavlo/ui/settings_section.h",
    "tavlo/ui/settings_section.cpp",
]

# The flow of steps that pages and sections use instead.
FLOW_HEADER = "tavlo/core/flow.h"

# Settings sections, held to the same rule: these classes and every class deriving from one of
# them, and every file of the settings folders. The bases' files above are exempt.
SECTION_BASES = ["SettingsSection"]
SECTION_FOLDERS = ["tavlo/ui/settings"]

# Where a failure callback may not drop its error unnamed: a lambda taking an exception_ptr whose
# body is empty (or only `return true;`) needs a comment on its line or the line above saying why.
NAMED_DROP_TOPS = ["tavlo/ui", "tavlo/documents"]

# The stand-ins of screens not yet built are gone for good: no source file includes one of their
# headers, and none names the placeholder page class. The name is split so that this file, were it
# ever scanned, would not trip the rule itself.
STAND_IN_HEADERS = "tavlo/ui/shell/stand_in/"
GONE_NAMES = ["Coming" "Page"]

# Scanned for the include and code rules, and for the formatting.
CODE_TOPS = ["tavlo", "quv_ui"]
FORMAT_TOPS = ["tavlo", "quv_ui", "runner", "tests", "tools"]
SOURCE_ENDINGS = (".h", ".cpp", ".hpp", ".cc")

# ---- The rules. --------------------------------------------------------------------------------

ROOT = os.getcwd()


def part_of(path):
    for folder, part in PARTS.items():
        if path == folder or path.startswith(folder + "/"):
            return part
    return None


def ui_folder(path):
    """The folder directly under tavlo/ui that holds `path`, or None for a top-level file."""
    if not path.startswith(UI + "/"):
        return None
    rest = path[len(UI) + 1:].split("/")
    return rest[0] if len(rest) > 1 else None


def is_screen_folder(folder):
    return folder is not None and folder not in SHARED_UI_FOLDERS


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


def blank_strings(line):
    """The line with the contents of its string literals blanked."""
    return re.sub(r'"(?:[^"\\]|\\.)*"', '""', line)


def string_literals(line):
    return re.findall(r'"((?:[^"\\]|\\.)*)"', line)


INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
SQL = re.compile(r"\b(SELECT\s+(?:\S+\s+FROM\b|\d|COUNT|DISTINCT|\*)|INSERT\s+(?:OR\s+\w+\s+)?INTO\b|UPDATE\s+\w+\s+SET\b"
                 r"|DELETE\s+FROM\b|CREATE\s+(?:TABLE|INDEX|VIEW|TRIGGER)\b|DROP\s+(?:TABLE|INDEX|VIEW)\b"
                 r"|ALTER\s+TABLE\b|PRAGMA\s+\w)")
THEN = re.compile(r"\.then\s*\(")
# A job started on the global pool: QtConcurrent without a pool of its own, a continuation sent there.
GLOBAL_POOL_RUN = re.compile(r"QtConcurrent::(?:run|mapped|filtered|map|filter)\s*\(|QtFuture::Launch::Async")
# A free-form job on the database: database.run(...), db->transaction(...), database.worker().
DB_JOB = re.compile(r"(?:\.|->)\s*(?:run|transaction)\s*\(|(?:\.|->)\s*worker\s*\(\s*\)")
RAW_ASYNC = re.compile(r"\b(?:docStep|whenFinished|QFutureWatcher)\b|\.then\s*\(")
# A name declared of type Flow or FlowOf<T> (a variable, a parameter, a function that returns one).
FLOW_DECL = re.compile(r"\bFlow(?:Of\s*<[^;{}]*?>)?\s*&{0,2}\s*(?:\w+::)*(\w+)\s*[(=;,){]")
# A lambda taking an exception_ptr whose body does nothing with it.
DROPPED_ERROR = re.compile(r"\[[^\[\]]*\]\s*\(\s*(?:const\s+)?(?:std::)?exception_ptr\s*&?\s*\w*\s*\)\s*"
                           r"(?:mutable\s*)?(?:->\s*\w+\s*)?\{\s*(?:return\s+true\s*;\s*)?\}")
CLASS_HEAD = re.compile(r"\b(?:class|struct)\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{")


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


def _back_over(code, j, close, open_):
    """The index of the `open_` that matches the `close` at `j`, or -1."""
    depth = 0
    while j >= 0:
        if code[j] == close:
            depth += 1
        elif code[j] == open_:
            depth -= 1
            if depth == 0:
                return j
        j -= 1
    return -1


def chain_before(code, dot):
    """The names of the calls and objects of the expression that `.` at `dot` continues, from the
    last back to its root, each with whether it is called: `flow().ask(f).then` gives
    [("ask", True), ("flow", True)]."""
    names = []
    j = dot - 1
    while j >= 0:
        while j >= 0 and code[j].isspace():
            j -= 1
        called = False
        inner = None
        if j >= 0 and code[j] == ")":
            opened = _back_over(code, j, ")", "(")
            inner = code[opened + 1:j]
            j = opened - 1
            while j >= 0 and code[j].isspace():
                j -= 1
            if j >= 0 and code[j] == ">":
                j = _back_over(code, j, ">", "<") - 1
            called = True
        end = j + 1
        while j >= 0 and (code[j].isalnum() or code[j] == "_"):
            j -= 1
        if end == j + 1:
            break
        names.append((code[j + 1:end], called))
        # A tail handed on, `std::move(tail).then(`, is the tail's.
        if names[-1] == ("move", True) and re.fullmatch(r"\s*\w+\s*", inner or ""):
            names.append((inner.strip(), False))
        while j >= 0 and code[j].isspace():
            j -= 1
        if j >= 1 and code[j - 1:j + 1] in ("->", "::"):
            j -= 2
        elif j >= 0 and code[j] == ".":
            j -= 1
        else:
            break
    return names


def is_flow_chain(code, dot, flow_names, flow_makers):
    """Whether the `.then(` at `dot` continues a Flow: one of its calls or objects is a Flow
    (`Flow(...)`, a call of a function that returns one, such as the page base's `flow()`, or a
    name of this file declared a Flow)."""
    for name, called in chain_before(code, dot):
        if name == "Flow" or (called and name in flow_makers) or name in flow_names:
            return True
    return False


def comment_at(raw, code, number):
    """Whether line `number` (1-based) of the file holds a // comment."""
    if number < 1 or number > len(raw):
        return False
    line, bare = raw[number - 1], code[number - 1]
    at = line.find("//")
    while at >= 0:
        if at < len(bare) and bare[at:at + 2] != "//":
            return True
        at = line.find("//", at + 1)
    return False


def source_files(tops):
    files = []
    for top in tops:
        for dirpath, dirnames, names in os.walk(os.path.join(ROOT, top)):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith(("build", ".")))
            for name in names:
                if name.endswith(SOURCE_ENDINGS):
                    files.append(os.path.relpath(os.path.join(dirpath, name), ROOT))
    return sorted(files)


def derived_files(codes, roots):
    """The UI files that declare a class deriving from one of `roots`, and the other files of the
    same name (the .cpp beside such a header)."""
    bases = {}
    declared = {}
    for path, code in codes.items():
        if not path.startswith(UI + "/"):
            continue
        for m in CLASS_HEAD.finditer(code):
            names = re.findall(r"(?:public|protected|private)?\s*(?:[\w:]+::)?(\w+)\s*(?:<[^>]*>)?\s*(?:,|$)",
                               m.group(2).strip())
            bases[m.group(1)] = set(names)
            declared.setdefault(m.group(1), set()).add(path)
    classes = set(roots)
    grew = True
    while grew:
        grew = False
        for name, parents in bases.items():
            if name not in classes and parents & classes:
                classes.add(name)
                grew = True
    files = set()
    for name in classes - set(roots):
        for path in declared.get(name, ()):
            files.add(path)
            stem = os.path.splitext(path)[0]
            for ending in SOURCE_ENDINGS:
                if stem + ending in codes:
                    files.add(stem + ending)
    return files


def page_files(codes):
    """The UI files of page classes, and every *_page file."""
    files = derived_files(codes, PAGE_BASES)
    for path in codes:
        if path.startswith(UI + "/") and re.search(r"_page\.(?:h|cpp|hpp|cc)$", path):
            files.add(path)
    return files - set(PAGE_BASE_FILES)


def section_files(codes):
    """The UI files of settings section classes, and every file of the settings folders."""
    files = derived_files(codes, SECTION_BASES)
    for path in codes:
        if any(path.startswith(folder + "/") for folder in SECTION_FOLDERS):
            files.add(path)
    return files - set(PAGE_BASE_FILES)


def flow_makers(codes):
    """The functions declared anywhere in the program to return a Flow (the bases' among them);
    the Flow's own steps are not among them, so a future's chain of thens stays a future's."""
    names = set()
    for path, code in codes.items():
        if path.startswith("tavlo/") and path.endswith((".h", ".hpp")) and path != FLOW_HEADER:
            for m in FLOW_DECL.finditer(code):
                if code[m.end() - 1] == "(":
                    names.add(m.group(1))
    return names - {"Flow"}


def flow_names(codes, path):
    """The names declared a Flow in `path` and in the files of the same name beside it."""
    stem = os.path.splitext(path)[0]
    names = set()
    for ending in SOURCE_ENDINGS:
        if stem + ending in codes:
            names |= set(FLOW_DECL.findall(codes[stem + ending]))
    return names - {"Flow"}


def check_format(report):
    """clang-format --dry-run differences, one per file and first line."""
    tool = shutil.which("clang-format")
    if tool is None:
        report("clang-format", 0, "clang-format is not installed; the formatting was not checked")
        return
    files = source_files(FORMAT_TOPS)
    seen = set()
    for start in range(0, len(files), 200):
        batch = files[start:start + 200]
        out = subprocess.run([tool, "--dry-run", "--Werror", "--style=file"] + batch,
                             capture_output=True, text=True)
        for line in out.stderr.splitlines():
            m = re.match(r"^(.+?):(\d+):\d+: error: code should be clang-formatted", line)
            if m and m.group(1) not in seen:
                seen.add(m.group(1))
                path = os.path.relpath(os.path.join(ROOT, m.group(1)), ROOT)
                report(path, m.group(2), "not clang-formatted (clang-format -i)")


def main():
    widgets = widget_headers()
    problems = []

    def report(path, line, message):
        problems.append(f"{path}:{line}: {message}")

    codes = {}
    raws = {}
    for path in source_files(CODE_TOPS):
        with open(path, encoding="utf-8", errors="replace") as f:
            raws[path] = f.read()
            codes[path] = strip_comments(raws[path])
    pages = page_files(codes)
    sections = section_files(codes) - pages
    makers = flow_makers(codes)

    for path, code in codes.items():
        lines = code.split("\n")
        part = part_of(path)
        kit = path.startswith("quv_ui/")
        in_ui = part is not None and part[0] == "ui"
        header = path.endswith((".h", ".hpp"))
        folder = ui_folder(path)
        # Headers of the parts between the database and the screens see rows through the types
        # headers too; their .cpp files may use the statements and the DbContext functions.
        typed_header = header and part is not None and part[0] in TYPED_HEADER_PARTS
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if m:
                included = m.group(1)
                target = part_of(os.path.dirname(included)) if included.startswith("tavlo/") else None
                if kit and included.startswith("tavlo/"):
                    report(path, number, f"the kit includes the shop program: {included}")
                if part is not None and target is not None:
                    if target[1] > part[1] or (target[1] == part[1] and target[0] != part[0]):
                        report(path, number, f"{part[0]} includes {target[0]}: {included}")
                if part is not None and part[0] != "ui":
                    base = included.split("/")[-1]
                    module = included.split("/")[0] if "/" in included else ""
                    if included.startswith("quv_ui/"):
                        report(path, number, f"{part[0]} includes the widget kit: {included}")
                    elif module == "QtWidgets" or base == "QtWidgets" or (module == "" and base in widgets):
                        report(path, number, f"{part[0]} includes a widget header: {included}")
                if FACADE_HEADERS.match(path) and included.startswith("tavlo/") and included not in FACADE_MAY_INCLUDE:
                    report(path, number, f"a facade header includes more than the forward declarations: {included}")
                if DB_TYPES_HEADERS.match(path) and TABLE_STATEMENTS.match(included):
                    report(path, number, f"a types header includes the table statements: {included}")
                if (in_ui or typed_header) and TABLE_STATEMENTS.match(included):
                    where = "the UI" if in_ui else f"a {part[0]} header"
                    report(path, number, f"{where} includes the table statements: {included}; use the area's types header")
                if in_ui:
                    if included in UI_FORBIDDEN_DB or AREA_FUNCTIONS.match(included):
                        report(path, number, f"the UI includes a database internal: {included}")
                    if included.startswith(DEVICES + "/") and DEVICES_PRIVATE.match(included):
                        report(path, number, f"the UI includes a private devices file: {included}")
                    target_folder = ui_folder(included)
                    if is_screen_folder(target_folder) and target_folder != folder:
                        if is_screen_folder(folder):
                            report(path, number, f"screen folder {folder} includes screen folder {target_folder}: {included}")
                        elif folder in NO_SCREEN_FOLDERS:
                            report(path, number, f"ui/{folder} includes screen folder {target_folder}: {included}")
                elif typed_header and AREA_FUNCTIONS.match(included):
                    report(path, number, f"a {part[0]} header includes the DbContext functions: {included}")
                continue
            if part is not None and part[0] in NO_SQL_PARTS:
                where = "the UI" if in_ui else part[0]
                if re.search(r"\bDbContext\b", line):
                    report(path, number, f"DbContext used in {where}; put the work in tavlo/db")
                for literal in string_literals(line):
                    if SQL.search(literal):
                        report(path, number, f'SQL text in {where}: "{literal}"')
            if not in_ui:
                continue
            if DB_JOB.search(blank_strings(line)):
                report(path, number, "a free-form database job in the UI; use an AppDatabase operation")
        if part is not None:
            for m in GLOBAL_POOL_RUN.finditer(code):
                pool = [] if m.group(0).startswith("QtFuture") else then_args(code, m.end() - 1)[:1]
                if not pool or not pool[0].startswith("&"):
                    number = code.count("\n", 0, m.start()) + 1
                    report(path, number, "background work on Qt's global pool, which painting waits on; "
                                         "run it on &backgroundPool()")
        if in_ui and path not in PAGE_BASE_FILES:
            if path in pages:
                what, instead = "a page", "the page base's flow"
            elif path in sections:
                what, instead = "a settings section", "a flow"
            else:
                what, instead = "a screen's part", "a flow"
            bare = "\n".join(blank_strings(line) for line in lines)
            names = flow_names(codes, path)
            seen = set()
            for m in RAW_ASYNC.finditer(bare):
                if m.group(0).startswith(".") and is_flow_chain(bare, m.start(), names, makers):
                    continue
                number = bare.count("\n", 0, m.start()) + 1
                if number not in seen:
                    seen.add(number)
                    report(path, number, f"{what} uses {m.group(0).rstrip('( ')} directly; use {instead}")
        if any(path.startswith(top + "/") for top in NAMED_DROP_TOPS):
            bare = "\n".join(blank_strings(line) for line in lines)
            raw = raws[path].split("\n")
            for m in DROPPED_ERROR.finditer(bare):
                first = bare.count("\n", 0, m.start()) + 1
                last = bare.count("\n", 0, m.end()) + 1
                if not any(comment_at(raw, lines, n) for n in range(first - 1, last + 1)):
                    report(path, first, "an error dropped unnamed; route it, or say in a comment on the line "
                                        "or the one above why it may go")
        if in_ui:
            for m in THEN.finditer(code):
                args = then_args(code, m.end() - 1)
                if len(args) >= 2 and "Launch" not in args[0]:
                    number = code.count("\n", 0, m.start()) + 1
                    report(path, number, f"QFuture::then with a context ({args[0]}); use whenFinished or the page base")

    gone = re.compile(r"\b(?:" + "|".join(GONE_NAMES) + r")\b")
    for path in source_files(FORMAT_TOPS):
        if path in codes:
            code = codes[path]
        else:
            with open(path, encoding="utf-8", errors="replace") as f:
                code = strip_comments(f.read())
        for number, line in enumerate(code.split("\n"), 1):
            m = INCLUDE.match(line)
            if m and m.group(1).startswith(STAND_IN_HEADERS):
                report(path, number, f"includes a stand-in header, which is gone: {m.group(1)}")
            elif not m:
                found = gone.search(line)
                if found:
                    report(path, number, f"names {found.group(0)}, a stand-in that is gone")

    check_format(report)
    for p in problems:
        print(p)
    if problems:
        print(f"check-layering: {len(problems)} problem(s)", file=sys.stderr)
        return 1
    return 0


sys.exit(main())
EOF
