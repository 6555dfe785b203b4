#pragma once

#include "tavlo/ui/settings_section.h"

#include <QList>
#include <QStringList>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace tavlo {

class L;
class NumField;
class SettingsFrame;

// How documents print: the paper, the copies, the note, the three header and two footer lines
// (stored as typed at every keystroke), the preview, the six columns with their widths, the
// receipt margins and the feed before the cut (each stored as the number read, or its fallback,
// through the setter's clamp), the printable width of the receipt printer, the A4 margin with the
// margin test, and the main-currency line.
class PrintDesignSection : public SettingsSection {
    Q_OBJECT
public:
    explicit PrintDesignSection(SettingsFrame* frame, QWidget* parent = nullptr);

    // The margin test on the receipt printer, through the busy runner.
    void marginTest();

    // The receipt's columns in the order shown.
    static QStringList columns();
    // The label of a column: the catalogue's column texts; any other key reads as "total".
    static QString colName(const L& l, const QString& key);
    // The printable-width choices in dots: 0 (the paper's standard), 360 below 80 mm paper or
    // else 512, then the stored width when it is not 0; without repeats.
    static QList<int> printableWidths(int paperWidth, int storedDots);
    static QString printableWidthText(const L& l, int paperWidth, int dots);

    // What a number field stores for its text: the read number (or the fallback) as the setter
    // gets it; the setter clamps. The cut feed is rounded, halves away from zero.
    static double marginValue(const QString& text);
    static int cutFeedValue(const QString& text);
    static double a4MarginValue(const QString& text);

    QLineEdit* headerField(int n) const { return _header.at(n - 1); }
    QLineEdit* footerField(int n) const { return _footer.at(n - 1); }
    NumField* marginField(const QString& side) const;
    NumField* cutFeedField() const { return _cutFeed; }
    NumField* a4MarginField() const { return _a4Margin; }
    QComboBox* printableWidthBox() const { return _dots; }
    QCheckBox* columnSwitch(const QString& column) const;
    QSlider* columnSlider(const QString& column) const;
    QPushButton* marginTestButton() const { return _marginTest; }
    QPushButton* previewButton() const { return _preview; }

protected:
    QVariant read(const Settings& settings) const override;
    void render(const Settings& settings) override;

private:
    struct Column {
        QString key;
        QCheckBox* on;
        QLabel* widthCaption;
        QSlider* width;
        QLabel* widthValue;
    };

    QLineEdit* _line(const QString& objectName, QLabel** caption);

    QPushButton* _thermal;
    QPushButton* _a4;
    QLabel* _copiesCaption;
    QPushButton* _oneCopy;
    QPushButton* _twoCopies;
    QLabel* _copiesHint;
    QCheckBox* _note;
    QLabel* _noteHint;
    std::array<QLabel*, 3> _headerCaption {};
    std::array<QLineEdit*, 3> _header {};
    QLabel* _headerHint;
    std::array<QLabel*, 2> _footerCaption {};
    std::array<QLineEdit*, 2> _footer {};
    QLabel* _footerHint;
    QPushButton* _preview;
    QLabel* _columnsCaption;
    QList<Column> _columns;
    QLabel* _marginsTitle;
    QLabel* _marginsHint;
    NumField* _marginL;
    NumField* _marginR;
    NumField* _marginTop;
    NumField* _cutFeed;
    QLabel* _dotsCaption;
    QComboBox* _dots;
    NumField* _a4Margin;
    QPushButton* _marginTest;
    QCheckBox* _mainEquivalent;
};

} // namespace tavlo
