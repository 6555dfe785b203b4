/*
 * Keeps a page's fold state in memory, where a fold-all replaces the single toggles made before
 * it.
 */
#include "tavlo/ui/fold/fold_controller.h"

namespace tavlo {

FoldController::FoldController(QString scope, bool allOpen, QObject* parent)
    : QObject(parent)
    , _scope(std::move(scope))
    , _allOpen(allOpen)
{
}

std::optional<bool> FoldController::remembered(const QString& sectionKey) const
{
    const auto it = _remembered.constFind(sectionKey);
    if (it == _remembered.constEnd())
        return std::nullopt;
    return *it;
}

void FoldController::remember(const QString& sectionKey, bool open)
{
    _remembered.insert(sectionKey, open);
}

// The fields are all updated before the signal, so a slot that reads them sees the new state.
void FoldController::setAll(bool open)
{
    _allOpen = open;
    ++_generation;
    _remembered.clear();
    emit changed();
}

} // namespace tavlo
