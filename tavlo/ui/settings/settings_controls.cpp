/*
 * Makes the small widgets the settings sections are built from, each with its object name and a
 * common look. They come back without a parent or text: the caller fills in the text and places
 * them in a layout, which gives them an owner. Switches and buttons carry their kind in the
 * `quvKind` property.
 */
#include "tavlo/ui/settings/settings_controls.h"

#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"
#include "tavlo/ui/controls/theme_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tavlo {

QCheckBox* settingsSwitch(const QString& objectName)
{
    auto* box = new QCheckBox;
    box->setObjectName(objectName);
    box->setProperty("quvKind", QStringLiteral("switch"));
    box->setMinimumHeight(40);
    return box;
}

QPushButton* settingsSegment(const QString& objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setProperty("quvKind", QStringLiteral("segment"));
    // Checkable alone does not make segments exclusive; the caller has to group them for that.
    button->setCheckable(true);
    // In a dialog, Enter could otherwise press this button.
    button->setAutoDefault(false);
    button->setMinimumHeight(40);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

QPushButton* settingsButton(const QString& objectName, const QString& kind, char32_t icon)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setProperty("quvKind", kind);
    button->setAutoDefault(false);
    button->setMinimumHeight(40);
    if (icon) {
        // The icon has to stand out from the button's fill, so a filled button takes the colour
        // meant for the accent.
        const QColor tone = kind == QLatin1String("filled") ? quv::C::onAccent() : ThemeText::primary();
        button->setIcon(quv::QuvSymbols::icon(icon, tone));
    }
    return button;
}

QLabel* settingsCaption(const QString& objectName)
{
    auto* caption = new QLabel;
    caption->setObjectName(objectName);
    return caption;
}

QLabel* settingsHint(const QString& objectName)
{
    auto* hint = new QLabel;
    hint->setObjectName(objectName);
    hint->setWordWrap(true);
    quv::QuvTextStyle style = ThemeText::bodySmall();
    // The colour is replaced before `applyTo`, which puts the finished style on the label.
    style.colour = ThemeText::outline();
    style.applyTo(hint);
    return hint;
}

QWidget* settingsSegments(const QList<QPushButton*>& segments)
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Adding a segment makes the bar its parent, so the segments are deleted with the bar. Equal
    // stretch shares the width.
    for (QPushButton* segment : segments)
        row->addWidget(segment, 1);
    return bar;
}

QWidget* settingsSegments(QPushButton* first, QPushButton* second)
{
    return settingsSegments(QList<QPushButton*> { first, second });
}

} // namespace tavlo
