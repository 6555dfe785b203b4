/*
 * Edits how receipts and A4 pages are printed: paper, copies, header and footer lines, columns,
 * margins, feed and printable width. Each control stores its value at once, and render sets
 * switches, sliders and boxes back from the settings. Typed fields work differently: their raw
 * text is kept in the frame's field texts and the parsed number or line in the settings. The
 * constructor fills them from the frame, and render then leaves them alone, apart from the first
 * footer line. That way half-typed text is not replaced by its parsed form.
 */
#include "tavlo/ui/settings/print_design_section.h"

#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/num_field.h"
#include "tavlo/ui/print_preview.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_field_texts.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/settings/settings_print.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavlo {

namespace {

constexpr char32_t printDesignPreviewGlyph = 0xE8F4; // visibility
constexpr char32_t printDesignRulerGlyph = 0xE41C; // straighten

// Pairs widgets with stretches by position; widgets beyond the end of the stretches get 0, their
// natural width. Bottom alignment puts a plain button level with the input of a neighbour that has
// a label on top.
QWidget* printDesignRow(std::initializer_list<QWidget*> widgets, std::initializer_list<int> stretches)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto stretch = stretches.begin();
    for (QWidget* w : widgets) {
        layout->addWidget(w, stretch != stretches.end() ? *stretch : 0, Qt::AlignBottom);
        if (stretch != stretches.end())
            ++stretch;
    }
    return row;
}

} // namespace

// These keys name the columns in the settings as well as in the object names, and their order is
// the order of the rows. The constructor and read both walk this list.
QStringList PrintDesignSection::columns()
{
    return { QStringLiteral("name"), QStringLiteral("unit"), QStringLiteral("qty"), QStringLiteral("price"),
        QStringLiteral("dis"), QStringLiteral("total") };
}

QString PrintDesignSection::colName(const L& l, const QString& key)
{
    if (key == QLatin1String("name"))
        return l.colName();
    if (key == QLatin1String("unit"))
        return l.colUnit();
    if (key == QLatin1String("qty"))
        return l.colQty();
    if (key == QLatin1String("price"))
        return l.colPrice();
    if (key == QLatin1String("dis"))
        return l.colDis();
    // A key not matched above ends up here, so a new column needs its own branch or it is labelled
    // as the total.
    return l.colTotal();
}

// Offers 0 for the standard width, one narrower width for the paper, and the stored value if it is
// neither. Paper 58 with 0 stored gives 0, 360; paper 80 with 400 stored gives 0, 512, 400. Since
// the stored value is in the list in every case, render finds an entry to select.
QList<int> PrintDesignSection::printableWidths(int paperWidth, int storedDots)
{
    QList<int> out { 0, paperWidth < 80 ? 360 : 512 };
    if (storedDots != 0 && !out.contains(storedDots))
        out << storedDots;
    return out;
}

// A stored 0 is spelled out as the standard width of the paper: 384 dots below 80, 576 from 80 up.
// Paper 58 therefore shows 384 for the same 0 that shows 576 on paper 80.
QString PrintDesignSection::printableWidthText(const L& l, int paperWidth, int dots)
{
    if (dots == 0) {
        const int standard = paperWidth < 80 ? 384 : 576;
        return SettingsTexts::standardDotsOpen.of(l) + QString::number(standard)
            + SettingsTexts::standardDotsClose.of(l);
    }
    return QString::number(dots) + SettingsTexts::dots.of(l);
}

double PrintDesignSection::marginValue(const QString& text)
{
    return SettingsFieldTexts::numberOr(text, 0);
}

int PrintDesignSection::cutFeedValue(const QString& text)
{
    // Kept inside int before rounding; the setter clamps to 0..12.
    const double read = std::clamp(SettingsFieldTexts::numberOr(text, 0), -1e6, 1e6);
    // Halves round away from zero, so 2.5 becomes 3 lines. An input of 1e12 has been cut to
    // 1000000 by now and fits an int.
    return int(std::lround(read));
}

// The fallback is 10 here, where the thermal margins fall back to 0: clearing the A4 field means
// the usual margin, not none.
double PrintDesignSection::a4MarginValue(const QString& text)
{
    return SettingsFieldTexts::numberOr(text, 10);
}

PrintDesignSection::PrintDesignSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("printDesign"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.printDesign"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    _thermal = settingsSegment(QStringLiteral("set.paperThermal"));
    _a4 = settingsSegment(QStringLiteral("set.paperA4"));
    column->addWidget(settingsSegments(_thermal, _a4));
    // The click just stores the paper; which segment looks chosen is decided in render from the
    // settings. The copies below work the same way.
    connect(_thermal, &QPushButton::clicked, this,
        [this] { store([](Settings& s) { s.setPrintPaper(QStringLiteral("thermal")); }); });
    connect(_a4, &QPushButton::clicked, this,
        [this] { store([](Settings& s) { s.setPrintPaper(QStringLiteral("a4")); }); });

    _copiesCaption = settingsCaption(QStringLiteral("set.printCopiesCaption"));
    column->addWidget(_copiesCaption);
    _oneCopy = settingsSegment(QStringLiteral("set.printOneCopy"));
    _twoCopies = settingsSegment(QStringLiteral("set.printTwoCopies"));
    QWidget* copies = settingsSegments(_oneCopy, _twoCopies);
    copies->setObjectName(QStringLiteral("printCopies"));
    column->addWidget(copies);
    connect(
        _oneCopy, &QPushButton::clicked, this, [this] { store([](Settings& s) { s.setPrintCopies(1); }); });
    connect(
        _twoCopies, &QPushButton::clicked, this, [this] { store([](Settings& s) { s.setPrintCopies(2); }); });
    _copiesHint = settingsHint(QStringLiteral("set.printCopiesHint"));
    column->addWidget(_copiesHint);

    _note = settingsSwitch(QStringLiteral("printNote"));
    column->addWidget(_note);
    _noteHint = settingsHint(QStringLiteral("set.printNoteHint"));
    column->addWidget(_noteHint);
    connect(_note, &QCheckBox::clicked, this,
        [this](bool on) { store([on](Settings& s) { s.setPrintNote(on); }); });

    // The numbers run from 1 in the object names, the field texts and the settings, while the
    // arrays start at 0. _line has to run before the caption is added to the column, because it
    // creates the caption through the pointer passed to it.
    for (int n = 1; n <= 3; ++n) {
        QLineEdit* field
            = _line(QStringLiteral("printHeader") + QString::number(n), &_headerCaption.at(n - 1));
        _header.at(n - 1) = field;
        column->addWidget(_headerCaption.at(n - 1));
        column->addWidget(field);
        // n is captured by value, as the loop variable is gone when the user types. textEdited
        // does not fire on setText, so filling the field at the end of the constructor stores
        // nothing.
        connect(field, &QLineEdit::textEdited, this, [this, n](const QString& text) {
            if (frame())
                frame()->fieldTexts().setHeader(n, text);
            store([&](Settings& s) { s.setPrintHeader(n, text); });
        });
    }
    _headerHint = settingsHint(QStringLiteral("set.printHeaderHint"));
    column->addWidget(_headerHint);
    for (int n = 1; n <= 2; ++n) {
        QLineEdit* field
            = _line(QStringLiteral("printFooter") + QString::number(n), &_footerCaption.at(n - 1));
        _footer.at(n - 1) = field;
        column->addWidget(_footerCaption.at(n - 1));
        column->addWidget(field);
        connect(field, &QLineEdit::textEdited, this, [this, n](const QString& text) {
            if (frame())
                frame()->fieldTexts().setFooter(n, text);
            store([&](Settings& s) { s.setPrintFooter(n, text); });
        });
    }
    _footerHint = settingsHint(QStringLiteral("set.printFooterHint"));
    column->addWidget(_footerHint);

    _preview
        = settingsButton(QStringLiteral("printPreview"), QStringLiteral("tonal"), printDesignPreviewGlyph);
    column->addWidget(_preview, 0, Qt::AlignLeading);
    connect(_preview, &QPushButton::clicked, this, [this] {
        if (frame())
            PrintPreviewPage::open(frame()->frameWidget());
    });

    _columnsCaption = settingsCaption(QStringLiteral("set.printColumnsCaption"));
    column->addWidget(_columnsCaption);
    for (const QString& key : columns()) {
        // The three null pointers are filled in below, and the finished column is appended to
        // _columns at the end of the pass, ready for render and the lookups.
        Column c { key, settingsSwitch(QStringLiteral("printCol.") + key), nullptr, nullptr, nullptr };
        // The item's name always prints.
        c.on->setEnabled(key != QLatin1String("name"));
        auto* box = new QWidget;
        // One fixed width for each slider box lines the sliders up across the rows, whatever the
        // length of the column names.
        box->setFixedWidth(150);
        auto* boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(0, 0, 0, 0);
        boxRow->setSpacing(6);
        c.widthCaption = settingsCaption(QStringLiteral("printColWCaption.") + key);
        c.width = new QSlider(Qt::Horizontal);
        c.width->setObjectName(QStringLiteral("printColW.") + key);
        // The width is a step from 1 to 10, and a page step of 1 makes a click on the groove move
        // by a single step too.
        c.width->setRange(1, 10);
        c.width->setPageStep(1);
        c.widthValue = settingsCaption(QStringLiteral("printColWValue.") + key);
        c.widthValue->setMinimumWidth(16);
        boxRow->addWidget(c.widthCaption);
        boxRow->addWidget(c.width, 1);
        boxRow->addWidget(c.widthValue);
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(12);
        rowLayout->addWidget(c.on, 1);
        rowLayout->addWidget(box);
        column->addWidget(row);
        connect(c.on, &QCheckBox::clicked, this,
            [this, key](bool on) { store([&](Settings& s) { s.setPrintColumn(key, on); }); });
        // valueChanged also fires for changes made in code, unlike the clicked signals above, so
        // render blocks it. The comparison avoids writing a width that is already stored. While
        // the handle is dragged, each new step is stored as it is reached.
        connect(c.width, &QSlider::valueChanged, this, [this, key](int width) {
            store([&](Settings& s) {
                if (s.printColumnWidth(key) != width)
                    s.setPrintColumnWidth(key, width);
            });
        });
        _columns << c;
    }

    _marginsTitle = settingsCaption(QStringLiteral("set.thermalMargins"));
    column->addWidget(_marginsTitle);
    _marginsHint = settingsHint(QStringLiteral("set.marginsHint"));
    column->addWidget(_marginsHint);
    // The number fields take their language from the frame's widget; without a frame they are
    // given a null pointer.
    const L* texts = frame() ? &ContextX::l(frame()->frameWidget()) : nullptr;
    auto numField = [&](const QString& objectName) {
        auto* field = new NumField(texts, QString());
        field->setObjectName(objectName);
        return field;
    };
    _marginL = numField(QStringLiteral("set.marginLeft"));
    _marginR = numField(QStringLiteral("set.marginRight"));
    _marginTop = numField(QStringLiteral("set.marginTop"));
    column->addWidget(printDesignRow({ _marginL, _marginR, _marginTop }, { 1, 1, 1 }));
    // The side names are shared by the frame's field texts, the handler below and marginField. A
    // name other than left or right is treated as the top in the handler and in marginField.
    const std::pair<NumField*, QString> margins[] = { { _marginL, QStringLiteral("left") },
        { _marginR, QStringLiteral("right") }, { _marginTop, QStringLiteral("top") } };
    for (const auto& [field, side] : margins) {
        if (frame())
            field->setText(frame()->fieldTexts().margin(side));
        // side is copied into the handler, because the array it comes from ends with the
        // constructor.
        connect(field->input(), &QLineEdit::textEdited, this, [this, side](const QString& text) {
            if (frame())
                frame()->fieldTexts().setMargin(side, text);
            const double mm = marginValue(text);
            store([&](Settings& s) {
                if (side == QLatin1String("left"))
                    s.setPrintMarginL(mm);
                else if (side == QLatin1String("right"))
                    s.setPrintMarginR(mm);
                else
                    s.setPrintMarginTop(mm);
            });
        });
    }

    _cutFeed = numField(QStringLiteral("set.cutFeed"));
    if (frame())
        _cutFeed->setText(frame()->fieldTexts().cutFeed());
    // Text and number part ways here: typing 3.6 keeps 3.6 in the field and in the frame's texts,
    // while 4 lines go to the setting. render does not write the number back, so the user can go
    // on typing.
    connect(_cutFeed->input(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (frame())
            frame()->fieldTexts().setCutFeed(text);
        const int lines = cutFeedValue(text);
        store([&](Settings& s) { s.setPrintCutFeed(lines); });
    });
    auto* dotsBlock = new QWidget;
    auto* dotsColumn = new QVBoxLayout(dotsBlock);
    dotsColumn->setContentsMargins(0, 0, 0, 0);
    dotsColumn->setSpacing(4);
    _dotsCaption = settingsCaption(QStringLiteral("set.printDotsCaption"));
    _dots = new QComboBox;
    _dots->setObjectName(QStringLiteral("printDots"));
    _dotsCaption->setBuddy(_dots);
    dotsColumn->addWidget(_dotsCaption);
    dotsColumn->addWidget(_dots);
    column->addWidget(printDesignRow({ _cutFeed, dotsBlock }, { 1, 1 }));
    // The dots come from the entry's data, since the shown text is translated. No entry counts as
    // 0, the standard width.
    connect(_dots, &QComboBox::activated, this, [this](int index) {
        const int dots = index >= 0 ? _dots->itemData(index).toInt() : 0;
        store([dots](Settings& s) { s.setPrintDots(dots); });
    });

    _a4Margin = numField(QStringLiteral("set.a4Margin"));
    if (frame())
        _a4Margin->setText(frame()->fieldTexts().a4Margin());
    connect(_a4Margin->input(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (frame())
            frame()->fieldTexts().setA4Margin(text);
        const double mm = a4MarginValue(text);
        store([&](Settings& s) { s.setA4Margin(mm); });
    });
    _marginTest
        = settingsButton(QStringLiteral("marginTest"), QStringLiteral("tonal"), printDesignRulerGlyph);
    column->addWidget(printDesignRow({ _a4Margin, _marginTest }, { 1, 0 }));
    // Asks for the busy state at the moment of the click, as the enabled state is no newer than
    // the last render.
    connect(_marginTest, &QPushButton::clicked, this, [this] {
        if (!frameBusy())
            marginTest();
    });

    _mainEquivalent = settingsSwitch(QStringLiteral("printMainEquivalent"));
    column->addWidget(_mainEquivalent);
    connect(_mainEquivalent, &QCheckBox::clicked, this,
        [this](bool on) { store([on](Settings& s) { s.setPrintMainEquivalent(on); }); });

    // The lines start from the frame's texts and not from the settings, so what was typed before
    // the section was built again is still there. Without a frame they start empty.
    if (frame()) {
        for (int n = 1; n <= 3; ++n)
            _header.at(n - 1)->setText(frame()->fieldTexts().header(n));
        for (int n = 1; n <= 2; ++n)
            _footer.at(n - 1)->setText(frame()->fieldTexts().footer(n));
    }
}

// Returns the field and hands its caption back through the pointer, which must not be null. The
// caller places both; until a layout takes them they have no parent.
QLineEdit* PrintDesignSection::_line(const QString& objectName, QLabel** caption)
{
    *caption = settingsCaption(objectName + QStringLiteral("Caption"));
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setMinimumHeight(40);
    (*caption)->setBuddy(field);
    return field;
}

NumField* PrintDesignSection::marginField(const QString& side) const
{
    if (side == QLatin1String("left"))
        return _marginL;
    if (side == QLatin1String("right"))
        return _marginR;
    return _marginTop;
}

// Gives null for a key that is not a column, so a caller with a free key has to check.
// columnSlider does the same.
QCheckBox* PrintDesignSection::columnSwitch(const QString& column) const
{
    for (const Column& c : _columns) {
        if (c.key == column)
            return c.on;
    }
    return nullptr;
}

QSlider* PrintDesignSection::columnSlider(const QString& column) const
{
    for (const Column& c : _columns) {
        if (c.key == column)
            return c.width;
    }
    return nullptr;
}

QVariant PrintDesignSection::read(const Settings& settings) const
{
    // Eight fixed values, then a switch and a width for each of the six columns: 20 in all, or 21
    // with a frame. Header lines, margins and the cut feed are left out because render does not
    // write those fields.
    QVariantList shown { settings.locale(), settings.printPaper(), settings.printCopies(),
        settings.printNote(), settings.printMainEquivalent(), settings.paperWidth(), settings.printDots(),
        frameBusy() };
    for (const QString& key : columns())
        shown << settings.printColumn(key) << settings.printColumnWidth(key);
    // The footer line that follows the language comes from the page.
    if (frame())
        shown << frame()->fieldTexts().footer(1);
    return shown;
}

void PrintDesignSection::render(const Settings& settings)
{
    const L& texts = l();
    _thermal->setText(texts.paperThermal());
    _a4->setText(texts.paperA4());
    // The paper is matched against a4 alone, so a different or empty stored value shows as
    // thermal.
    const bool a4 = settings.printPaper() == QLatin1String("a4");
    _thermal->setChecked(!a4);
    _a4->setChecked(a4);

    _copiesCaption->setText(texts.printCopies());
    _oneCopy->setText(texts.printOneCopy());
    _twoCopies->setText(texts.printTwoCopies());
    _oneCopy->setChecked(settings.printCopies() == 1);
    _twoCopies->setChecked(settings.printCopies() == 2);
    _copiesHint->setText(texts.printCopiesHint());

    _note->setText(texts.printNote());
    _note->setChecked(settings.printNote());
    _noteHint->setText(texts.printNoteHint());

    for (int n = 1; n <= 3; ++n) {
        _headerCaption.at(n - 1)->setText(texts.printHeaderLine(n));
        _header.at(n - 1)->setAccessibleName(texts.printHeaderLine(n));
    }
    _headerHint->setText(texts.printHeaderHint());
    for (int n = 1; n <= 2; ++n) {
        _footerCaption.at(n - 1)->setText(texts.printFooterLine(n));
        _footer.at(n - 1)->setAccessibleName(texts.printFooterLine(n));
    }
    // Footer line 1 follows the language until it is stored; a field already holding the text
    // keeps its caret.
    if (frame() && _footer[0]->text() != frame()->fieldTexts().footer(1))
        _footer[0]->setText(frame()->fieldTexts().footer(1));
    _footerHint->setText(texts.printFooterHint());
    _preview->setText(texts.printPreview());

    _columnsCaption->setText(texts.printColumns());
    for (const Column& c : std::as_const(_columns)) {
        c.on->setText(colName(texts, c.key));
        c.on->setChecked(settings.printColumn(c.key));
        c.widthCaption->setText(texts.columnWidth());
        const int width = settings.printColumnWidth(c.key);
        {
            // Without the blocker, setValue would fire valueChanged and send the value back to
            // store from inside render.
            QSignalBlocker quiet(c.width);
            c.width->setValue(width);
        }
        // The column's name is put in front because the visible caption is the same in every row,
        // and a screen reader could not tell the sliders apart by it.
        c.width->setAccessibleName(colName(texts, c.key) + QStringLiteral(" · ") + texts.columnWidth());
        c.widthValue->setText(QString::number(width));
    }

    _marginsTitle->setText(texts.thermalMargins());
    _marginsHint->setText(texts.marginsHint());
    _marginL->setLabel(texts.marginLeft());
    _marginR->setLabel(texts.marginRight());
    _marginTop->setLabel(texts.marginTop());
    _cutFeed->setLabel(texts.cutFeed());
    _a4Margin->setLabel(texts.a4MarginMm());

    _dotsCaption->setText(SettingsTexts::printableWidth.of(texts));
    _dots->setAccessibleName(SettingsTexts::printableWidth.of(texts));
    {
        // The entries are rebuilt on each render, as their texts depend on the language and their
        // widths on the paper. Clearing and filling would otherwise report index changes that no
        // user made.
        QSignalBlocker quiet(_dots);
        _dots->clear();
        const int paper = settings.paperWidth();
        const int stored = settings.printDots();
        for (int dots : printableWidths(paper, stored))
            _dots->addItem(printableWidthText(texts, paper, dots), dots);
        // With paper 80 and 512 stored, the entries are 0 and 512 and the second is selected. The
        // search goes by the number, not by the text.
        _dots->setCurrentIndex(_dots->findData(stored));
    }

    _marginTest->setText(texts.marginTest());
    _marginTest->setEnabled(!(frameBusy()));
    _mainEquivalent->setText(texts.printMainEquivalent());
    _mainEquivalent->setChecked(settings.printMainEquivalent());
}

// Needs a frame, as the action takes the print service from the frame's widget. It runs under the
// busy runner, so the button is disabled by render while frameBusy holds, and a second click is
// turned away in the handler.
void PrintDesignSection::marginTest()
{
    runBusy([this] { return settingsPdf(frame()->frameWidget()).marginTestRoll(); });
}

} // namespace tavlo
