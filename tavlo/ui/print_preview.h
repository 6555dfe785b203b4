#pragma once

#include "tavlo/services/printing.h"
#include "tavlo/ui/page.h"

#include <QFuture>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <vector>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class L;
class Settings;

// The sample sale invoice of the preview, in the language of `l` (English for the English
// catalogue, else Arabic), with the settings' shop, currency, header, footer and note.
ReceiptDoc sampleReceipt(const L& l, const Settings& settings, const QString& unitName);

// What a printed invoice looks like with the current print settings: the sample invoice laid
// out by the printing layouts (roll or A4), its pages drawn as pictures one under the other.
// The pictures are drawn once, when the page is first shown.
class PrintPreviewPage : public Page {
    Q_OBJECT
public:
    explicit PrintPreviewPage(QWidget* parent = nullptr);
    ~PrintPreviewPage() override;

    // Pushes the page on the navigator above `from`; completes when the page is closed.
    static QFuture<void> open(QWidget* from);

    // The width the pages are shown at for the width available: 32 less, within 120..380 on the
    // roll and 120..820 on A4.
    static int displayWidth(int available, bool thermal);
    // Resolution of the pictures: 203 dpi for the roll, 120 for A4.
    static double dpiFor(bool thermal) { return thermal ? 203.0 : 120.0; }

    bool thermal() const { return _thermal; }
    // The pictures drawn, in page order (none before the render ends or after a failure).
    const std::vector<QImage>& pictures() const { return _pictures; }
    // The shown sheets, one per page.
    QList<QLabel*> sheets() const { return _sheets; }
    QString errorText() const;
    bool rendering() const;
    quv::QuvAppBar* appBar() const { return _bar; }

protected:
    void load() override;
    void failed(std::exception_ptr error) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _render();
    void _show(std::vector<QImage> pictures);
    void _fitSheets();

    bool _thermal = true;
    bool _started = false;
    quv::QuvAppBar* _bar;
    QStackedWidget* _stack;
    QLabel* _error;
    QScrollArea* _scroll;
    QVBoxLayout* _sheetColumn;
    std::vector<QImage> _pictures;
    QList<QLabel*> _sheets;
};

} // namespace tavlo
