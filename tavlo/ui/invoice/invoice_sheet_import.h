#pragma once

#include "tavlo/db/catalogue/catalogue_types.h"
#include "tavlo/db/item_view.h"
#include "tavlo/services/invoice_import_plan.h"
#include "tavlo/services/sheet_data.h"
#include "tavlo/ui/controls/ui_host.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavlo {

struct InvoiceState;

// One entry of the list in which the user settles a code several items share.
struct InvCandidateRow {
    QString title; // the item's Arabic name
    QString subtitle; // its code and its stock, joined by "  ·  "
};

// The purchase editor's import of lines from a spreadsheet: the file, the check dialog, the
// question per shared code, the new items (saved at once), and the lines appended to the open
// document, which is saved only when the user saves it.
//
// Lives as a child of the editor's screen and works on the screen's state, which must outlive
// it. The database, the settings and the texts are looked up through the access scope above the
// screen on every use. After every wait it goes on only while the screen is still there. UI
// thread only.
class InvoiceSheetImport : public QObject {
    Q_OBJECT
public:
    InvoiceSheetImport(InvoiceState& state, QWidget* screen);

    // The screens the import opens; the defaults are the program's own, tests put in theirs.
    struct Openers {
        // The bytes of one picked xlsx, csv or txt file; none when cancelled.
        std::function<QFuture<std::optional<QByteArray>>(const ControlContext&)> pickFile;
        std::function<QFuture<std::optional<InvImportChoice>>(
            const ControlContext&, SheetData, db::ItemViews, std::vector<db::Unit>)>
            importDialog;
        // The row tapped, none when dismissed.
        std::function<QFuture<std::optional<int>>(
            const ControlContext&, const QString&, const std::vector<InvCandidateRow>&)>
            pickCandidate;
        Openers();
    };
    Openers openers;
    // Reads the stock of the invoice's store, so the question can show it; the screen wires it.
    std::function<QFuture<void>()> loadStoreStock;

    // The import action; a second start while one runs is ignored.
    QFuture<void> importExcel();

signals:
    // The state changed: the screen rebuilds.
    void changed();

private:
    struct Run;

    bool _shown() const { return !_screen.isNull(); }
    ControlContext _control() const;
    // A failed import: an unreadable file says so in the snack bar, any other error goes where an
    // uncaught one would.
    void _report(std::exception_ptr error);
    void _plan(std::shared_ptr<Run> run, const InvImportChoice& choice);
    QFuture<void> _settle(std::shared_ptr<Run> run);
    QFuture<std::optional<int>> _ask(std::shared_ptr<Run> run, const QString& key);
    QFuture<qint64> _saveNew(std::shared_ptr<Run> run, size_t lineIndex, std::optional<qint64> uid);
    void _append(std::shared_ptr<Run> run);

    InvoiceState& _state;
    QPointer<QWidget> _screen;

private:
    QFuture<std::optional<QByteArray>> _pickFile();
};

} // namespace tavlo
