#!/usr/bin/env python3
"""The layering check on a probe tree: a clean tree passes, and each rule's probe, added alone to
that tree, fails the check with a line that names the probe's file and the rule.

    check_layering_test.py CHECK_SCRIPT CLANG_FORMAT_FILE
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = None
STYLE = None

# The clean tree: every part and kind of folder, each include and call a rule looks at, in the
# form the rules allow.
CLEAN = {
    "tavlo/core/flow.h": "#pragma once\n\nclass Flow {\npublic:\n    template <typename F> Flow& then(F f);\n"
                         "    template <typename F> Flow& ask(F f);\n};\n",
    "tavlo/core/money_text.h": '#pragma once\n\n#include <QString>\n\nQString moneyText(double v);\n',
    "tavlo/db/app_database.h": "#pragma once\n\nclass AppDatabase {\npublic:\n    int stores();\n};\n",
    "tavlo/db/db_fwd.h": "#pragma once\n\nclass AppDatabase;\n",
    "tavlo/db/stock/stock_db.h": '#pragma once\n\n#include "tavlo/db/db_fwd.h"\n\n#include <QFuture>\n',
    "tavlo/db/stock/stock_types.h": "#pragma once\n\nstruct Store {\n    int wid = 0;\n};\n",
    "tavlo/db/stock/stock.h": '#pragma once\n\n#include "tavlo/db/stock/stock_types.h"\n',
    "tavlo/db/db_worker.h": "#pragma once\n\nclass DbWorker {};\n",
    "tavlo/db/schema/tables.h": "#pragma once\n",
    "tavlo/db/schema/stocks_table.h": "#pragma once\n",
    "tavlo/db/stock/stores.cpp": '#include "tavlo/db/db_worker.h"\n#include "tavlo/db/schema/tables.h"\n'
                                 '#include "tavlo/db/stock/stock.h"\n\n'
                                 'const char* storesSql = "SELECT WID FROM tblStocks";\n',
    "tavlo/services/store_service.h": '#pragma once\n\n#include "tavlo/db/app_database.h"\n'
                                      '#include "tavlo/db/stock/stock_types.h"\n',
    # A services source may use the statements and run its own jobs.
    "tavlo/services/store_service.cpp": '#include "tavlo/db/db_worker.h"\n#include "tavlo/db/schema/tables.h"\n'
                                        '#include "tavlo/db/stock/stock.h"\n'
                                        '#include "tavlo/services/store_service.h"\n\n'
                                        "int storeCount(AppDatabase& database)\n{\n"
                                        "    return database.run([](auto&) { return 1; });\n}\n",
    "tavlo/documents/invoice_doc.h": '#pragma once\n\n#include "tavlo/services/store_service.h"\n\n'
                                     "#include <QObject>\n",
    "tavlo/devices/scale_device.h": '#pragma once\n\n#include "tavlo/services/store_service.h"\n\n'
                                    "#include <QFuture>\n",
    "tavlo/devices/detail/serial_port.h": "#pragma once\n\nclass SerialPort {};\n",
    "tavlo/devices/serial_impl.h": "#pragma once\n\nclass SerialImpl {};\n",
    "tavlo/devices/scale_device.cpp": '#include "tavlo/devices/detail/serial_port.h"\n'
                                      '#include "tavlo/devices/scale_device.h"\n#include "tavlo/devices/serial_impl.h"\n',
    # The page base is where the async plumbing lives.
    "tavlo/ui/page.h": "#pragma once\n\n#include <QFutureWatcher>\n#include <QWidget>\n\n"
                       "class Page : public QWidget {\nprotected:\n"
                       "    template <typename F> void step(F future) { whenFinished(future, this, [] {}); }\n"
                       "    Flow flow();\n    Flow readFlow();\n};\n",
    "tavlo/ui/editor_page.h": '#pragma once\n\n#include "tavlo/ui/page.h"\n\n'
                              "class EditorPage : public Page {\nprotected:\n"
                              "    QFutureWatcher<void> _save;\n};\n",
    "tavlo/ui/controls/app_button.h": "#pragma once\n\n#include <QPushButton>\n",
    "tavlo/ui/routes/routes.h": "#pragma once\n\nvoid openStores();\n",
    "tavlo/ui/routes/routes.cpp": '#include "tavlo/ui/routes/routes.h"\n#include "tavlo/ui/stores/stores_page.h"\n',
    "tavlo/ui/sale/invoice_output.h": '#pragma once\n\n#include "tavlo/ui/controls/app_button.h"\n',
    "tavlo/ui/shell/main_window.cpp": '#include "tavlo/ui/controls/app_button.h"\n#include "tavlo/ui/routes/routes.h"\n',
    "tavlo/ui/stores/stores_page.h": '#pragma once\n\n#include "tavlo/db/app_database.h"\n'
                                     '#include "tavlo/db/stock/stock_types.h"\n#include "tavlo/devices/scale_device.h"\n'
                                     '#include "tavlo/ui/controls/app_button.h"\n#include "tavlo/ui/page.h"\n'
                                     '#include "tavlo/ui/routes/routes.h"\n#include "tavlo/ui/sale/invoice_output.h"\n'
                                     '#include "tavlo/ui/stores/store_rows.h"\n\n'
                                     "class StoresPage : public Page {\npublic:\n"
                                     "    void read(AppDatabase& database) { step(database.stores()); }\n};\n",
    "tavlo/ui/stores/store_rows.h": "#pragma once\n\nclass StoreRows {};\n",
    "tavlo/ui/items/items_page.h": '#pragma once\n\n#include "tavlo/ui/editor_page.h"\n\n'
                                   "class ItemsPage : public EditorPage {};\n",
    # A page's flows: the base's flow(), a Flow named, a function and a parameter that are Flows.
    "tavlo/ui/items/items_page.cpp": '#include "tavlo/ui/items/items_page.h"\n\n'
                                     "Flow ItemsPage::_saving()\n{\n    return Flow(this, [](std::exception_ptr e) { show(e); });\n}\n\n"
                                     "void ItemsPage::steps(Flow& flow)\n{\n    flow.then([] { return 1; });\n}\n\n"
                                     "void ItemsPage::save()\n{\n"
                                     "    flow().ask([] { return confirm(); }).then([this] { return db().save(); }).start();\n"
                                     "    _saving()\n        .then([] { return 1; })\n"
                                     "        .then([](int n) { return n; })\n        .start();\n"
                                     "    Flow named(this, {});\n    named.then([] {}).start();\n"
                                     "    this->readFlow().then([] {}).start();\n}\n",
    # The section base is where its plumbing lives; a section's flow is allowed.
    "tavlo/ui/settings_section.h": "#pragma once\n\n#include <QWidget>\n\n"
                                   "class SettingsSection : public QWidget {\nprotected:\n"
                                   "    template <typename F> void later(F f) { whenFinished(f, this, [] {}); }\n"
                                   "    Flow sectionFlow();\n};\n",
    "tavlo/ui/settings/shop_section.cpp": "void ShopSection::pick()\n{\n"
                                          "    Flow(this, [this](std::exception_ptr e) { failed(e); }).then([] { return 1; }).start();\n"
                                          "    sectionFlow().then([] {}).start();\n}\n",
    # Not a page, a screen's part all the same: its flows, a typed one's tail among them. Dropped
    # errors that say why, on their line or the one above; a drop below the screens and the
    # documents; a failure end that does something.
    "tavlo/ui/stores/store_rows.cpp": '#include "tavlo/ui/stores/store_rows.h"\n\n'
                                      "void later()\n{\n    FlowOf<std::optional<int>> f = Flow(o, {}).then([] { return 1; });\n"
                                      "    std::move(f).then([](int) {});\n}\n\n"
                                      "void quiet()\n{\n"
                                      "    auto a = [](const std::exception_ptr&) {}; // nothing was begun\n"
                                      "    // The dialog shows its own failure.\n"
                                      "    auto b = [](std::exception_ptr) { return true; };\n"
                                      "    auto c = [this](const std::exception_ptr& e) { show(e); };\n}\n",
    "tavlo/services/store_jobs.cpp": "void quiet()\n{\n    auto a = [](const std::exception_ptr&) {};\n}\n\n"
                                     "void later(QFuture<int> f)\n{\n    f.then([](int) {});\n}\n",
    "quv_ui/kit_button.h": "#pragma once\n\n#include <QWidget>\n",
    "runner/main.cpp": "int main()\n{\n    return 0;\n}\n",
    "tests/store_test.cpp": '#include "tavlo/db/db_worker.h"\n#include "tavlo/db/stock/stock.h"\n',
    "tools/bench/main.cpp": "int main()\n{\n    return 0;\n}\n",
    # Build output is not formatted.
    "tests/build/ugly.cpp": "int  main( ){return 0 ;}\n",
}

# One probe per rule: the file added to the clean tree, its text, and what the failing line says.
PROBES = [
    ("an area header includes the worker", "tavlo/db/ledger/ledger_db.h",
     '#pragma once\n\n#include "tavlo/db/db_fwd.h"\n#include "tavlo/db/db_worker.h"\n',
     "a facade header includes more than the forward declarations"),
    ("core includes db", "tavlo/core/bad.h", '#include "tavlo/db/app_database.h"\n', "core includes db"),
    ("services includes documents", "tavlo/services/bad.h", '#include "tavlo/documents/invoice_doc.h"\n',
     "services includes documents"),
    ("services includes a widget header", "tavlo/services/bad.cpp", "#include <QDialog>\n",
     "services includes a widget header"),
    ("documents includes a widget header", "tavlo/documents/bad.h", "#include <QWidget>\n",
     "documents includes a widget header"),
    ("documents includes QtWidgets", "tavlo/documents/bad.cpp", "#include <QtWidgets/QLabel>\n",
     "documents includes a widget header"),
    ("documents includes the kit", "tavlo/documents/bad.h", '#include "quv_ui/kit_button.h"\n',
     "documents includes the widget kit"),
    ("documents includes ui", "tavlo/documents/bad.h", '#include "tavlo/ui/page.h"\n', "documents includes ui"),
    ("documents includes devices", "tavlo/documents/bad.h", '#include "tavlo/devices/scale_device.h"\n',
     "documents includes devices"),
    ("devices includes a widget header", "tavlo/devices/bad.cpp", "#include <QLabel>\n",
     "devices includes a widget header"),
    ("devices includes ui", "tavlo/devices/bad.h", '#include "tavlo/ui/controls/app_button.h"\n',
     "devices includes ui"),
    ("devices includes documents", "tavlo/devices/bad.h", '#include "tavlo/documents/invoice_doc.h"\n',
     "devices includes documents"),
    ("the kit includes the program", "quv_ui/bad.h", '#include "tavlo/core/money_text.h"\n',
     "the kit includes the shop program"),
    ("ui includes devices/detail", "tavlo/ui/stores/bad.cpp", '#include "tavlo/devices/detail/serial_port.h"\n',
     "the UI includes a private devices file"),
    ("ui includes a devices _impl.h", "tavlo/ui/bad.cpp", '#include "tavlo/devices/serial_impl.h"\n',
     "the UI includes a private devices file"),
    ("screen folder includes another", "tavlo/ui/stores/bad.cpp", '#include "tavlo/ui/items/items_page.h"\n',
     "screen folder stores includes screen folder items"),
    ("a screen header includes another screen", "tavlo/ui/items/bad.h",
     '#include "tavlo/ui/stores/store_rows.h"\n', "screen folder items includes screen folder stores"),
    ("shell includes a screen", "tavlo/ui/shell/bad.cpp", '#include "tavlo/ui/stores/stores_page.h"\n',
     "ui/shell includes screen folder stores"),
    ("controls includes a screen", "tavlo/ui/controls/bad.h", '#include "tavlo/ui/items/items_page.h"\n',
     "ui/controls includes screen folder items"),
    ("ui includes db_worker.h", "tavlo/ui/bad.cpp", '#include "tavlo/db/db_worker.h"\n',
     "the UI includes a database internal: tavlo/db/db_worker.h"),
    ("ui includes db_context.h", "tavlo/ui/stores/bad.h", '#include "tavlo/db/db_context.h"\n',
     "the UI includes a database internal: tavlo/db/db_context.h"),
    ("ui includes the job header", "tavlo/ui/stores/bad.cpp", '#include "tavlo/db/app_database_work.h"\n',
     "the UI includes a database internal: tavlo/db/app_database_work.h"),
    ("ui includes an area's functions", "tavlo/ui/stores/bad.cpp", '#include "tavlo/db/stock/stock.h"\n',
     "the UI includes a database internal: tavlo/db/stock/stock.h"),
    ("ui source includes tables.h", "tavlo/ui/stores/bad.cpp", '#include "tavlo/db/schema/tables.h"\n',
     "the UI includes the table statements: tavlo/db/schema/tables.h"),
    ("ui header includes a table header", "tavlo/ui/stores/bad.h", '#include "tavlo/db/schema/stocks_table.h"\n',
     "the UI includes the table statements: tavlo/db/schema/stocks_table.h"),
    ("services header includes tables.h", "tavlo/services/bad.h", '#include "tavlo/db/schema/tables.h"\n',
     "a services header includes the table statements: tavlo/db/schema/tables.h"),
    ("documents header includes a table header", "tavlo/documents/bad.h",
     '#include "tavlo/db/schema/stocks_table.h"\n',
     "a documents header includes the table statements: tavlo/db/schema/stocks_table.h"),
    ("a types header includes a table header", "tavlo/db/stock/stock_types.h",
     '#pragma once\n\n#include "tavlo/db/schema/stocks_table.h"\n',
     "a types header includes the table statements: tavlo/db/schema/stocks_table.h"),
    ("services header includes an area's functions", "tavlo/services/bad.h", '#include "tavlo/db/stock/stock.h"\n',
     "a services header includes the DbContext functions: tavlo/db/stock/stock.h"),
    ("ui runs a job", "tavlo/ui/stores/bad.cpp",
     "void f(AppDatabase& database)\n{\n    database.run([](auto&) {});\n}\n", "a free-form database job in the UI"),
    ("ui runs a transaction", "tavlo/ui/stores/bad.cpp",
     "void f(AppDatabase* db)\n{\n    db->transaction([](auto&) {});\n}\n", "a free-form database job in the UI"),
    ("ui reaches the worker", "tavlo/ui/stores/bad.cpp",
     "void f(AppDatabase* db)\n{\n    auto* w = db->worker();\n}\n", "a free-form database job in the UI"),
    ("DbContext in ui", "tavlo/ui/stores/bad.cpp", "void f(DbContext& c);\n", "DbContext used in the UI"),
    ("SQL in ui", "tavlo/ui/stores/bad.cpp", 'const char* q = "DELETE FROM tblStocks";\n', "SQL text in the UI"),
    ("DbContext in services", "tavlo/services/bad.cpp", "int f(DbContext& c);\n", "DbContext used in services"),
    ("SQL in services", "tavlo/services/bad.cpp", 'const char* q = "SELECT WID FROM tblStocks";\n',
     "SQL text in services"),
    ("then with a context in ui", "tavlo/ui/stores/bad.cpp",
     "void f(QFuture<int> g, QObject* o)\n{\n    g.then(o, [](int) {});\n}\n", "QFuture::then with a context"),
    ("a *_page file uses whenFinished", "tavlo/ui/stores/bad_page.cpp",
     "void f(QFuture<int> g, QObject* o)\n{\n    whenFinished(g, o, [](QFuture<int>) {});\n}\n",
     "a page uses whenFinished directly"),
    ("a Page subclass holds a QFutureWatcher", "tavlo/ui/stores/store_card.h",
     '#pragma once\n\n#include "tavlo/ui/page.h"\n\nclass StoreCard : public Page {\n'
     "    QFutureWatcher<int> _watch;\n};\n", "a page uses QFutureWatcher directly"),
    ("a shell file uses whenFinished", "tavlo/ui/shell/bad.cpp",
     "void f(QFuture<int> g, QObject* o)\n{\n    whenFinished(g, o, [](QFuture<int>) {});\n}\n",
     "tavlo/ui/shell/bad.cpp:3: a screen's part uses whenFinished directly"),
    ("a control chains a future's then", "tavlo/ui/controls/bad.cpp",
     "QFuture<int> f(QFuture<int> g)\n{\n    return g.then([](int n) { return n + 1; });\n}\n",
     "a screen's part uses .then directly"),
    ("a dialog holds a QFutureWatcher", "tavlo/ui/stores/bad_dialog.h",
     "#pragma once\n\nclass BadDialog : public QDialog {\n    QFutureWatcher<int> _watch;\n};\n",
     "a screen's part uses QFutureWatcher directly"),
    ("a control uses docStep", "tavlo/ui/controls/bad.cpp",
     "void f(QFuture<int> g, QObject* o)\n{\n    docStep(g, o, [](int) {}, [](std::exception_ptr e) { log(e); });\n}\n",
     "a screen's part uses docStep directly"),
    ("a then on a future beside a typed flow", "tavlo/ui/stores/bad.cpp",
     "void f(QFuture<int> g)\n{\n    FlowOf<int> typed = Flow(o, {}).then([] { return 1; });\n"
     "    g.then([](int) {});\n}\n",
     "tavlo/ui/stores/bad.cpp:4: a screen's part uses .then directly"),
    ("a subclass of a page base uses then", "tavlo/ui/items/item_sheet.h",
     '#pragma once\n\n#include "tavlo/ui/editor_page.h"\n\nclass ItemSheet : public EditorPage {\n'
     "    void f(QFuture<int> g) { g.then([](int) {}); }\n};\n", "a page uses .then directly"),
    ("a *_page file uses docStep", "tavlo/ui/stores/bad_page.cpp",
     "void f(QFuture<int> g, QObject* o)\n{\n    docStep(g, o, [](int) {}, [](std::exception_ptr e) { log(e); });\n}\n",
     "a page uses docStep directly"),
    ("a ListPage subclass uses whenFinished", "tavlo/ui/stores/store_list.h",
     "#pragma once\n\nclass StoreList : public ListPage {\n"
     "    void f(QFuture<int> g) { whenFinished(g, this, [](QFuture<int>) {}); }\n};\n",
     "a page uses whenFinished directly"),
    ("a future's then inside a page's flow step", "tavlo/ui/stores/bad_page.cpp",
     "void BadPage::f()\n{\n    flow()\n        .then([this] {\n            int k = 2;\n"
     "            return db().stores().then([k](int n) { return n + k; });\n        })\n        .start();\n}\n",
     "tavlo/ui/stores/bad_page.cpp:6: a page uses .then directly"),
    ("a future's chain of thens", "tavlo/ui/stores/bad_page.cpp",
     "void f(QFuture<int> g)\n{\n    g.then([](int n) {\n         int k = n;\n         return k;\n     })\n"
     "        .then([](int n) {\n            int k = n + 1;\n            return k;\n        });\n}\n",
     "tavlo/ui/stores/bad_page.cpp:6: a page uses .then directly"),
    ("a then on a future named flow", "tavlo/ui/stores/bad_page.cpp",
     "void f(QFuture<int> flow)\n{\n    flow.then([](int) {});\n}\n", "a page uses .then directly"),
    ("a SettingsSection subclass uses whenFinished", "tavlo/ui/stores/store_section.h",
     "#pragma once\n\nclass StoreSection : public SettingsSection {\n"
     "    void f(QFuture<int> g) { whenFinished(g, this, [](QFuture<int>) {}); }\n};\n",
     "a settings section uses whenFinished directly"),
    ("a file of the settings folder uses then", "tavlo/ui/settings/bad_dialog.cpp",
     "void f(QFuture<int> g)\n{\n    g.then([](int) {});\n}\n", "a settings section uses .then directly"),
    ("a file of the settings folder uses docStep", "tavlo/ui/settings/bad_dialog.cpp",
     "void f(QFuture<int> g, QObject* o)\n{\n    docStep(g, o, [](int) {}, [](std::exception_ptr e) { log(e); });\n}\n",
     "a settings section uses docStep directly"),
    ("a section holds a QFutureWatcher", "tavlo/ui/settings/bad_section.h",
     "#pragma once\n\nclass BadSection : public SettingsSection {\n    QFutureWatcher<int> _watch;\n};\n",
     "a settings section uses QFutureWatcher directly"),
    ("a screen drops an error unnamed", "tavlo/ui/stores/bad.cpp",
     "void f()\n{\n    auto quiet = [](const std::exception_ptr&) {};\n}\n", "tavlo/ui/stores/bad.cpp:3: an error dropped unnamed"),
    ("a named error dropped by value", "tavlo/ui/stores/bad.cpp",
     "void f()\n{\n    auto quiet = [](std::exception_ptr error) {};\n}\n", "an error dropped unnamed"),
    ("an error answered kept by a bare return true", "tavlo/ui/stores/bad.cpp",
     "void f(QFuture<int> g)\n{\n    step(g, [](int) {}, [this](const std::exception_ptr&) { return true; });\n}\n",
     "an error dropped unnamed"),
    ("a document drops an error unnamed", "tavlo/documents/bad.cpp",
     "void f(QFuture<int> g, QObject* o)\n{\n    docStep(g, o, [](int) {}, [](std::exception_ptr) {});\n}\n",
     "an error dropped unnamed"),
    ("an unnamed drop with its return type", "tavlo/documents/bad.cpp",
     "void f()\n{\n    auto kept = [](const std::exception_ptr&) -> bool { return true; };\n}\n",
     "an error dropped unnamed"),
    ("a comment two lines above does not count", "tavlo/ui/stores/bad.cpp",
     "void f()\n{\n    // Nothing to undo.\n    int n = 0;\n    auto quiet = [](const std::exception_ptr&) {};\n}\n",
     "tavlo/ui/stores/bad.cpp:5: an error dropped unnamed"),
    ("a comment sign in a string does not count", "tavlo/ui/stores/bad.cpp",
     'void f()\n{\n    auto quiet = [](const std::exception_ptr&) {}, url = "http://x";\n}\n',
     "an error dropped unnamed"),
    ("a screen includes a stand-in", "tavlo/ui/shell/bad.cpp", '#include "tavlo/ui/shell/stand_in/devices.h"\n',
     "includes a stand-in header"),
    ("a test includes a stand-in", "tests/bad_test.cpp", '#include "tavlo/ui/shell/stand_in/screens.h"\n',
     "includes a stand-in header"),
    ("a page names the placeholder page", "tavlo/ui/stores/bad.cpp", "class ComingPage;\n",
     "names ComingPage"),
    ("a tool names the placeholder page", "tools/bench/bad.cpp", "int f(ComingPage* page);\n",
     "names ComingPage"),
    ("unformatted source in tavlo", "tavlo/core/bad.cpp", "int  f( ){return 1 ;}\n", "not clang-formatted"),
    ("unformatted source in tests", "tests/bad_test.cpp", "int  f( ){return 1 ;}\n", "not clang-formatted"),
    ("unformatted source in tools", "tools/bench/bad.cpp", "int  f( ){return 1 ;}\n", "not clang-formatted"),
    ("unformatted source in runner", "runner/bad.h", "int  f( ){return 1 ;}\n", "not clang-formatted"),
]


def write(root, path, text):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write(text)


def clang_format(root, paths):
    paths = [os.path.join(root, p) for p in paths if "/build/" not in p]
    if paths:
        subprocess.run(["clang-format", "-i", "--style=file"] + paths, check=True)


def run_check(root):
    out = subprocess.run(["bash", CHECK, root], capture_output=True, text=True)
    return out.returncode, out.stdout.splitlines()


class CheckLayering(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="layering-probe-")
        shutil.copy(STYLE, os.path.join(self.root, ".clang-format"))
        for path, text in CLEAN.items():
            write(self.root, path, text)
        clang_format(self.root, list(CLEAN))

    def tearDown(self):
        shutil.rmtree(self.root)

    def test_clean_tree_passes(self):
        code, lines = run_check(self.root)
        self.assertEqual((code, lines), (0, []))

    def test_each_probe_fails_naming_its_file(self):
        for name, path, text, expected in PROBES:
            with self.subTest(name):
                before = os.path.join(self.root, path)
                kept = None
                if os.path.exists(before):
                    with open(before, encoding="utf-8") as f:
                        kept = f.read()
                write(self.root, path, text)
                if expected != "not clang-formatted":
                    clang_format(self.root, [path])
                try:
                    code, lines = run_check(self.root)
                finally:
                    if kept is None:
                        os.remove(before)
                    else:
                        write(self.root, path, kept)
                self.assertEqual(code, 1, lines)
                named = os.path.splitext(path)[0]
                self.assertTrue(lines, "no problem reported")
                for line in lines:
                    self.assertTrue(line.startswith(named), f"{line!r} does not name {path}")
                self.assertTrue(any(expected in line for line in lines), f"{expected!r} not in {lines}")

    def test_a_pages_cpp_beside_its_header_is_the_pages(self):
        write(self.root, "tavlo/ui/stores/store_rows.h",
              '#pragma once\n\n#include "tavlo/ui/page.h"\n\nclass StoreRows : public Page {};\n')
        write(self.root, "tavlo/ui/stores/store_rows.cpp",
              '#include "tavlo/ui/stores/store_rows.h"\n\nvoid later(QFuture<int> f)\n{\n    f.then([](int) {});\n}\n')
        clang_format(self.root, ["tavlo/ui/stores/store_rows.h", "tavlo/ui/stores/store_rows.cpp"])
        code, lines = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["tavlo/ui/stores/store_rows.cpp:5: a page uses .then directly; use the page base's flow"])

    def test_problems_carry_their_line(self):
        write(self.root, "tavlo/ui/stores/bad.cpp", '#include <QString>\n\n#include "tavlo/db/db_worker.h"\n')
        code, lines = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertEqual(lines, ["tavlo/ui/stores/bad.cpp:3: the UI includes a database internal: tavlo/db/db_worker.h"])

    def test_a_comment_on_the_gone_stand_ins_does_not_count(self):
        write(self.root, "tavlo/ui/stores/notes.cpp",
              "// Once a ComingPage, shown from tavlo/ui/shell/stand_in/devices.h.\nint notes();\n")
        clang_format(self.root, ["tavlo/ui/stores/notes.cpp"])
        self.assertEqual(run_check(self.root), (0, []))

    def test_comments_and_strings_do_not_count(self):
        write(self.root, "tavlo/ui/stores/notes.cpp",
              '// database.run(...) is for services; #include "tavlo/db/db_worker.h" too\n'
              'const char* hint = "call db->transaction( only below the screens";\n')
        clang_format(self.root, ["tavlo/ui/stores/notes.cpp"])
        self.assertEqual(run_check(self.root), (0, []))


if __name__ == "__main__":
    CHECK, STYLE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"])
