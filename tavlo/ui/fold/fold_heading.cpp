/*
 * Turns a flat list of widgets into foldable sections. Headings serve as markers: `foldSections`
 * gathers the controls after each one and `closeGatheredSection` wraps them into a section, after
 * `bodyOf`, if given, has chosen the body.
 */
#include "tavlo/ui/fold/fold_heading.h"

#include "tavlo/ui/fold/fold_section.h"

namespace tavlo {

FoldHeading::FoldHeading(const QString& title, const QString& sectionKey, char32_t icon, QWidget* parent)
    : QLabel(title, parent)
    , _title(title)
    , _sectionKey(sectionKey)
    , _icon(icon)
{
}

namespace {

struct GatheredFoldSection {
    QString title;
    QString sectionKey;
    char32_t icon = 0;
    QList<QWidget*> controls;
};

QWidget* closeGatheredSection(GatheredFoldSection gathered, const FoldBodyOf& bodyOf)
{
    QList<QWidget*> body = gathered.controls;
    if (bodyOf) {
        body = bodyOf(gathered.sectionKey, gathered.controls);
        for (QWidget* w : std::as_const(gathered.controls)) {
            // A control that `bodyOf` left out and that has no parent would have no owner, so it
            // is deleted; one with a parent is left to it.
            if (w && !w->parent() && !body.contains(w))
                delete w;
        }
    }
    auto* section = new FoldSection(FoldSectionSpec { gathered.sectionKey, gathered.title }
                                        .withIcon(gathered.icon)
                                        .withChildren(body)
                                        .withCard(true)
                                        .withPersist(true)
                                        .withInitiallyOpen(false)
                                        .withDense(false)
                                        .withMargin(QMargins(0, 0, 0, 10))
                                        .withBodyPadding(QMargins(12, 0, 12, 12)));
    section->setObjectName(QStringLiteral("fold:") + gathered.sectionKey);
    return section;
}

} // namespace

// With headings H and K, the list a, H, b, c, K, d becomes a, section(b, c), section(d). The
// headings are deleted on the way, so the caller must not use their pointers in its list
// afterwards.
QList<QWidget*> foldSections(const QList<QWidget*>& controls, const FoldBodyOf& bodyOf)
{
    QList<QWidget*> out;
    std::optional<GatheredFoldSection> current;
    for (QWidget* control : controls) {
        if (auto* heading = qobject_cast<FoldHeading*>(control)) {
            // A new heading ends the section before it.
            if (current)
                out.append(closeGatheredSection(std::move(*current), bodyOf));
            current = GatheredFoldSection { heading->title(), heading->sectionKey(), heading->icon(), {} };
            // Must follow the line above, which reads the heading's title, key and icon.
            delete heading;
            continue;
        }
        if (current)
            current->controls.append(control);
        else
            out.append(control);
    }
    // No heading follows the last section, so it is closed here.
    if (current)
        out.append(closeGatheredSection(std::move(*current), bodyOf));
    return out;
}

} // namespace tavlo
