#pragma once

#include "tavlo/core/ui_text.h"

#include <optional>

namespace tavlo {

// Why a stored document opens for viewing and printing only: it is stored as deleted, or it
// could not be read completely (a save would lose what is missing). Holds the sentence a refused
// save or delete shows for each. When both hold, one sentence wins, and editors differ in which:
// the invoice names the deletion first, the other editors the partial read, so the order is
// chosen with the state.
class ReadOnlyState {
public:
    enum class First { Deleted, PartlyLoaded };

    explicit ReadOnlyState(First first = First::PartlyLoaded)
        : _first(first)
    {
    }
    ReadOnlyState(First first, const UiText& deleted, const UiText& partlyLoaded)
        : _first(first)
        , _deletedText(deleted)
        , _partlyText(partlyLoaded)
    {
    }

    void setTexts(const UiText& deleted, const UiText& partlyLoaded)
    {
        _deletedText = deleted;
        _partlyText = partlyLoaded;
    }

    bool deleted() const { return _deleted; }
    void setDeleted(bool deleted) { _deleted = deleted; }
    bool partlyLoaded() const { return _partlyLoaded; }
    void setPartlyLoaded(bool partly) { _partlyLoaded = partly; }
    // A new document: editable again.
    void clear() { _deleted = _partlyLoaded = false; }

    bool readOnly() const { return _deleted || _partlyLoaded; }

    // The sentence of the state that comes first in this state's order among those that hold and
    // have a sentence; none when the document is editable.
    std::optional<UiText> reason() const
    {
        const bool deletedFirst = _first == First::Deleted;
        const std::optional<UiText> first = deletedFirst ? deletedReason() : partlyReason();
        return first ? first : (deletedFirst ? partlyReason() : deletedReason());
    }

private:
    std::optional<UiText> deletedReason() const { return _deleted ? _deletedText : std::nullopt; }
    std::optional<UiText> partlyReason() const { return _partlyLoaded ? _partlyText : std::nullopt; }

    First _first;
    bool _deleted = false;
    bool _partlyLoaded = false;
    std::optional<UiText> _deletedText;
    std::optional<UiText> _partlyText;
};

} // namespace tavlo
