#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace tavlo {

class PictureFilesDialog;
class PictureSlot;
class PictureViewer;

// The item card's pictures: five square slots (the first picture is the main one), each filled
// slot with its remove and make-main corner buttons, a button that adds pictures from files and
// the full-screen viewer of a tapped picture. The strip never touches the database: the host hands
// it the list and takes every changed list back through `onChanged`, at once.
//
// Picture texts are decoded once each (on the UI thread: there are at most five) and kept while
// they stay in the list; a cache entry belongs to the text object, not to equal characters.
class ItemPictureStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxPictures = 5;
    static constexpr int slotGap = 6;
    static constexpr int minSlot = 40;
    static constexpr int maxSlot = 88;
    // Slots narrower than this show no make-main button.
    static constexpr int makeMainMinSlot = 56;

    using OnChanged = std::function<void(const QStringList&)>;

    ItemPictureStrip(QStringList pictures, OnChanged onChanged, QWidget* parent = nullptr);
    ~ItemPictureStrip() override;

    // The slot size for an available width: (width - 24) / 5 within 40..88.
    static int slotSize(int width);
    static bool showsMakeMain(int slotSize) { return slotSize >= makeMainMinSlot; }
    // Picture i first, the others in their order; the list as it is unless 0 < i < count.
    static QStringList madeMain(const QStringList& pictures, int i);
    // The list without picture i; as it is unless 0 <= i < count.
    static QStringList removed(const QStringList& pictures, int i);

    void setOnChanged(OnChanged onChanged) { _onChanged = std::move(onChanged); }
    // The host's list after a change (or a load).
    void setPictures(const QStringList& pictures);
    const QStringList& pictures() const { return _pictures; }
    bool busy() const { return _busy; }
    int currentSlotSize() const { return _slotSize; }
    PictureSlot* slotAt(int i) const;
    QPushButton* addButton() const { return _addButton; }
    QLabel* countLabel() const { return _count; }
    // The open viewer, null while none is open.
    PictureViewer* viewer() const;
    // How many texts were decoded so far (cache misses).
    int decodeCount() const { return _decodes; }
    // How many picks have ended.
    int picksDone() const { return _picksDone; }

    // The file chooser of `_add`; the program's dialog when none is set.
    void setFilesDialog(std::shared_ptr<PictureFilesDialog> dialog) { _files = std::move(dialog); }

signals:
    void picked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _prune();
    void _render();

    QStringList _pictures;
    OnChanged _onChanged;
    bool _busy = false;
    int _slotSize = maxSlot;
    int _decodes = 0;
    int _picksDone = 0;
    // By the text's data: the list holds the texts, so an address is never reused while kept.
    QHash<const void*, std::optional<QByteArray>> _cache;
    QHash<const void*, QImage> _thumbs;
    QList<PictureSlot*> _slots;
    QPushButton* _addButton = nullptr;
    QLabel* _count = nullptr;
    std::shared_ptr<PictureFilesDialog> _files;
    QPointer<PictureViewer> _viewer;
    // The field that last had the keyboard outside the strip, given it back after a pick.
    QPointer<QWidget> _fieldFocus;

private:
    void _set(const QStringList& pictures);
    void _remove(int i);
    // The bytes of a picture text, decoded once per text object.
    std::optional<QByteArray> _decoded(const QString& text);
    // Picture i at the slot's size in physical pixels; null when it does not decode.
    QImage _thumb(int i);

public:
    // Test hooks: used only by the tests and the timing tools; not for the program's own code.
    void _add();
    void _makeMain(int i);
    void _view(int i);
};

} // namespace tavlo
