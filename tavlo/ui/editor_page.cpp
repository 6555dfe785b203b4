/*
 * Gives the document editors their common life cycle: a first-show hook, a guarded save, the
 * read-only reason and a single close. The guard, the read-only state and the closing flag live
 * here, so derived editors go through these methods instead of keeping their own. The app bar is
 * built from plain button descriptions or from ready widgets, the first form ending in the second.
 */
#include "tavlo/ui/editor_page.h"

#include "quv_ui/src/look.h"
#include "quv_ui/src/palette.h"
#include "quv_ui/src/symbols.h"

#include <QSize>
#include <QToolButton>

#include <utility>

namespace tavlo {

EditorPage::EditorPage(QWidget* parent)
    : Page(parent)
{
}

EditorPage::~EditorPage()
{
    _closing = true;
}

std::shared_ptr<SaveRun> EditorPage::beginSave(std::function<void()> onEnd, bool printAfter)
{
    return SaveRun::begin(_saves, printAfter, std::move(onEnd));
}

void EditorPage::setReadOnlyTexts(const UiText& deleted, const UiText& partlyLoaded)
{
    _readOnly.setTexts(deleted, partlyLoaded);
}

QString EditorPage::readOnlyText() const
{
    // Worked out on a copy: an override of `deletedDocument` may know more than the stored flag,
    // and this const method must not write that answer back.
    ReadOnlyState now = _readOnly;
    now.setDeleted(deletedDocument());
    const std::optional<UiText> reason = now.reason();
    return reason ? reason->of(l()) : QString();
}

void EditorPage::closeEditor(const std::function<void()>& announce)
{
    if (_closing)
        return;
    // Set before `announce`, so a listener that calls `closeEditor` again returns above instead of
    // announcing twice.
    _closing = true;
    if (announce)
        announce();
    closeIfTop();
}

QToolButton* EditorPage::barButton(const BarButton& b)
{
    auto* button = new QToolButton;
    button->setObjectName(b.objectName);
    button->setIcon(quv::QuvSymbols::icon(b.glyph, quv::C::ink()));
    button->setToolTip(b.tip);
    button->setAccessibleName(b.tip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setMinimumSize(48, 48);
    return button;
}

quv::QuvAppBar* EditorPage::makeAppBar(const QString& title, const QString& objectName,
    const std::vector<BarButton>& buttons, std::vector<QToolButton*>* made, std::function<void()> back)
{
    QList<QWidget*> actions;
    for (const BarButton& b : buttons) {
        QToolButton* button = barButton(b);
        actions.push_back(button);
        // Appended without clearing, so buttons already in the caller's list stay in front.
        if (made)
            made->push_back(button);
    }
    return makeAppBar(title, objectName, actions, std::move(back));
}

quv::QuvAppBar* EditorPage::makeAppBar(const QString& title, const QString& objectName,
    const QList<QWidget*>& actions, std::function<void()> back)
{
    auto* bar = new quv::QuvAppBar(title, quv::QuvAppBarOptions().withActions(actions));
    bar->setObjectName(objectName);
    bar->setBackVisible(true);
    if (back)
        connect(bar, &quv::QuvAppBar::backPressed, this, std::move(back));
    else
        connect(bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    return bar;
}

void EditorPage::showEvent(QShowEvent* event)
{
    // A widget is shown again after each hide; the flag, set before the call, keeps the hook to
    // the first time.
    if (!_firstShowDone) {
        _firstShowDone = true;
        firstShown();
    }
    Page::showEvent(event);
}

} // namespace tavlo
