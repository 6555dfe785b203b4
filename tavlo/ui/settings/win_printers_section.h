#pragma once

#include "tavlo/ui/settings_section.h"

class QLabel;
class QPushButton;

namespace tavlo {

class SettingsFrame;

// The named printers: the receipt printer and the A4 printer, each with "Select printer" (the
// page's printer choice; it stays usable while a long action runs), the receipt paper width
// 58 / 80 mm (a change drops the stored printable width), and the receipt test print.
class WinPrintersSection : public SettingsSection {
    Q_OBJECT
public:
    explicit WinPrintersSection(SettingsFrame* frame, QWidget* parent = nullptr);

    // The receipt test on the receipt printer (or the print dialog when none is chosen), through
    // the busy runner.
    void testPrint();
    // The printer for receipts (`receipt`) or for A4 documents: the installed printers, listed
    // off the UI thread, in a list dialog; the choice stores identifier and name.
    void chooseSystemPrinter(bool receipt);

    QLabel* receiptSubtitle() const { return _receiptName; }
    QLabel* a4Subtitle() const { return _a4Name; }
    QPushButton* receiptSelect() const { return _receiptSelect; }
    QPushButton* a4Select() const { return _a4Select; }
    QPushButton* paper58() const { return _p58; }
    QPushButton* paper80() const { return _p80; }
    QPushButton* testPrintButton() const { return _test; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    QWidget* _printerRow(
        const QString& key, char32_t icon, QLabel** title, QLabel** name, QPushButton** select);

    QLabel* _hint;
    QLabel* _receiptTitle;
    QLabel* _receiptName;
    QPushButton* _receiptSelect;
    QLabel* _paperCaption;
    QPushButton* _p58;
    QPushButton* _p80;
    QPushButton* _test;
    QLabel* _a4Title;
    QLabel* _a4Name;
    QPushButton* _a4Select;
};

} // namespace tavlo
