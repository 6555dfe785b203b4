#pragma once

#include "tavlo/db/stock/stock_types.h"
#include "tavlo/db/stock_doc_types.h"
#include "tavlo/documents/transfer_line.h"
#include "tavlo/services/report_table.h"
#include "tavlo/ui/editor_page.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class AppItemSource;
class DatePicker;
class StoreField;
class TablePdf;

// The document of one transfer of goods from a source store to a target store, in one stage or
// in two (through the goods on the way, received later or returned). It opens with the GUID of a
// saved transfer, or without one (or with one that finds nothing) for a new transfer, and closes
// itself after a save or a delete.
//
// The state and operations are plain members that tests drive; the widgets render them. Every
// operation returns a future that finishes once it ended, however it ended; after every wait it
// goes on only while the page is still on screen. A saved quantity shown with four decimals keeps
// its exact value while the user leaves its text and unit alone. UI thread only.
class TransferPage : public EditorPage {
    Q_OBJECT
public:
    using PdfMaker = std::function<std::unique_ptr<TablePdf>(const Settings&)>;

    explicit TransferPage(std::optional<QString> guid = std::nullopt, QWidget* parent = nullptr);
    ~TransferPage() override;

    // Pushes the document on the navigator above `from`; true once it closed after a save.
    static QFuture<bool> open(QWidget* from, std::optional<QString> guid = std::nullopt);

    // ---- The state.
    std::optional<QString> _guid;
    std::optional<db::Transfer> _saved;
    std::vector<db::Store> _stores;
    std::map<qint64, db::Store> _storeMap;
    std::optional<qint64> _from;
    std::optional<qint64> _to;
    QDateTime _date;
    QString _note;
    std::vector<TransferLine> _lines;
    std::vector<db::TransferLineState> _states;
    std::map<qint64, double> _stock;
    bool _twoStage = false;
    bool _loading = true;
    bool _busy = false;

    // Where the printed sheet goes; `TablePdf::make` unless a test puts in its own.
    void setPdfMaker(PdfMaker maker) { _pdfMaker = std::move(maker); }
    DatePicker& datePicker() const { return *_datePicker; }

    // ---- The widgets tests look at.
    quv::QuvAppBar* appBar() const { return _bar; }
    QPushButton* saveButton() const { return _saveButton; }
    QPushButton* receiveButton() const { return _receiveButton; }
    QPushButton* returnButton() const { return _returnButton; }
    QToolButton* deleteAction() const { return _deleteAction; }
    QToolButton* printAction() const { return _printAction; }
    StoreField* fromField() const { return _fromField; }
    StoreField* toField() const { return _toField; }
    QLabel* twoStoresHint() const { return _twoStoresHint; }
    // The text under each edited line, or the parts line of each saved one.
    QStringList lineTexts() const;
    // Renders of the form so far.
    int renders() const { return _renders; }

signals:
    // The page closes after a save (true) or a delete (false).
    void finished(bool saved);

protected:
    void load() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _shown() const { return !closing(); }
    void _snack(const QString& text);
    void _close(bool saved);
    void _build();
    void _render();
    void _renderStock();
    void _placeColumn();
    QWidget* _editLine(size_t index);
    QWidget* _savedLine(const db::TransferLineState& state);
    QString _storeNameOf(qint64 wid) const;
    // A flow whose failures no screen of this kind handles: the application-wide error bar.
    Flow _uncaughtFlow();

    bool _started = false;
    quint64 _stockAsks = 0;
    int _renders = 0;
    std::unique_ptr<DatePicker> _datePicker;
    std::shared_ptr<AppItemSource> _itemSource;
    PdfMaker _pdfMaker;

    quv::QuvAppBar* _bar = nullptr;
    QToolButton* _printAction = nullptr;
    QToolButton* _deleteAction = nullptr;
    QWidget* _loadingView = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _form = nullptr;
    QVBoxLayout* _formColumn = nullptr;
    QLabel* _twoStoresHint = nullptr;
    StoreField* _fromField = nullptr;
    StoreField* _toField = nullptr;
    QPushButton* _saveButton = nullptr;
    QPushButton* _receiveButton = nullptr;
    QPushButton* _returnButton = nullptr;
    QList<QLabel*> _lineLabels;

private:
    // ---- The operations.
    QFuture<void> _load();
    // Opens the item picker over the source store and adds the picked item.
    QFuture<void> _add();
    QFuture<void> _reload();
    QFuture<void> _print(bool share);
    void _setTo(qint64 wid);
    void _setDate(const QDateTime& date);
    void _removeLine(size_t line);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    QFuture<void> _refreshStock();
    QFuture<void> _addItem(const db::ItemView& item);
    QFuture<void> _save();
    QFuture<void> _delete();
    QFuture<void> _receive();
    QFuture<void> _returnRest();
    bool _editable() const;
    // The printed sheet of the transfer as saved; none for a new one.
    std::optional<ReportTable> _table() const;
    void _setFrom(qint64 wid);
    void _setUnit(size_t line, int optionIndex);
    void _setQty(size_t line, const QString& text);
};

} // namespace tavlo
