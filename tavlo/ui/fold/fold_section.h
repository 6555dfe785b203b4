#pragma once

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace quv {
class QuvGlyph;
}

namespace tavlo {

class FoldController;
class OneLineLabel;

// What a section is made of, fixed when it is made (the count, the subtitle and the trailing
// text can change later through the section's setters).
struct FoldSectionSpec {
    FoldSectionSpec(QString sectionKey, QString title)
        : sectionKey(std::move(sectionKey))
        , title(std::move(title))
    {
    }

    QString sectionKey;
    QString title;
    // A code point of the icon font, 0 for none.
    char32_t icon = 0;
    // Shown under the title while the section is closed, when not empty.
    std::optional<QString> subtitle;
    std::optional<QString> trailing;
    // 0: closed, greyed and deaf to taps; above `closeAbove`: starts closed.
    std::optional<int> count;
    // The body; the section takes them over.
    QList<QWidget*> children;
    // When given, builds the body each time the section opens (and it goes again when it closes);
    // none from it means `children`.
    std::function<std::optional<QList<QWidget*>>()> bodyBuilder;
    bool initiallyOpen = true;
    int closeAbove = 40;
    // The open state is stored in the settings under "fold." + scope + "." + sectionKey.
    bool persist = false;
    // A raised card with curved corners and a thin outline; `bodyPadding` applies only then.
    bool card = false;
    QMargins bodyPadding;
    QMargins margin;
    // A lower header with the smaller title.
    bool dense = false;

    FoldSectionSpec& withIcon(char32_t v)
    {
        icon = v;
        return *this;
    }
    FoldSectionSpec& withSubtitle(const QString& v)
    {
        subtitle = v;
        return *this;
    }
    FoldSectionSpec& withTrailing(const QString& v)
    {
        trailing = v;
        return *this;
    }
    FoldSectionSpec& withCount(int v)
    {
        count = v;
        return *this;
    }
    FoldSectionSpec& withChildren(QList<QWidget*> v)
    {
        children = std::move(v);
        return *this;
    }
    FoldSectionSpec& withBodyBuilder(std::function<std::optional<QList<QWidget*>>()> v)
    {
        bodyBuilder = std::move(v);
        return *this;
    }
    FoldSectionSpec& withInitiallyOpen(bool v)
    {
        initiallyOpen = v;
        return *this;
    }
    FoldSectionSpec& withPersist(bool v)
    {
        persist = v;
        return *this;
    }
    FoldSectionSpec& withCard(bool v)
    {
        card = v;
        return *this;
    }
    FoldSectionSpec& withBodyPadding(const QMargins& v)
    {
        bodyPadding = v;
        return *this;
    }
    FoldSectionSpec& withMargin(const QMargins& v)
    {
        margin = v;
        return *this;
    }
    FoldSectionSpec& withDense(bool v)
    {
        dense = v;
        return *this;
    }
};

// One foldable section: a header that reacts to taps over a body that opens and closes with a
// size animation.
//
// The open state is decided once, when the section is first polished (shown), in this order: the
// page's remembered toggle, the page's last fold-all, the stored setting (when persisted), then
// `initiallyOpen` (closed when the count is above `closeAbove`). After that only a tap or a
// fold-all of the page changes it; a fold-all also rewrites the stored setting.
class FoldSection : public QWidget {
    Q_OBJECT
public:
    // 160 ms; 0 switches the animation off, process-wide (tests).
    static int animationMs();
    static void setAnimationMs(int ms);

    explicit FoldSection(FoldSectionSpec spec, QWidget* parent = nullptr);
    ~FoldSection() override;

    const QString& sectionKey() const { return _spec.sectionKey; }
    // The stored key: the scope ("misc" outside any) + "." + the section key.
    QString storedKey() const;
    // None until decided.
    std::optional<bool> open() const { return _open; }
    // What is drawn: closed while the count is 0.
    bool shownOpen() const;
    bool disabled() const { return _spec.count == 0; }
    int seenGeneration() const { return _seenGeneration; }
    FoldController* controller() const;

    std::optional<int> count() const { return _spec.count; }
    void setCount(std::optional<int> count);
    void setSubtitle(const std::optional<QString>& subtitle);
    void setTrailing(const std::optional<QString>& trailing);
    // The heading's title and its icon (0: none), for a page whose language or locks change.
    void setTitle(const QString& title);
    char32_t icon() const { return _spec.icon; }
    void setIcon(char32_t icon);

    // As a tap on the header; nothing while the count is 0.
    void toggle();
    // Decides the open state now, when not decided yet.
    void decide();

    QAbstractButton* header() const { return _header; }
    // The body's widgets in use now (empty while a built body is closed).
    QList<QWidget*> bodyWidgets() const;
    bool animating() const { return _anim.state() == QAbstractAnimation::Running; }

signals:
    void openChanged(bool open);

protected:
    bool event(QEvent* event) override;

private:
    void _follow();
    void _render(bool animate);
    void _fillBody();
    void _dropBuilt();
    void _store(bool open);

    FoldSectionSpec _spec;
    std::optional<bool> _open;
    int _seenGeneration = 0;
    QPointer<FoldController> _controller;
    QAbstractButton* _header = nullptr;
    quv::QuvGlyph* _chevron = nullptr;
    OneLineLabel* _title = nullptr;
    OneLineLabel* _subtitle = nullptr;
    quv::QuvGlyph* _icon = nullptr;
    QWidget* _iconGap = nullptr;
    QLabel* _trailing = nullptr;
    QLabel* _count = nullptr;
    QWidget* _body = nullptr;
    QVBoxLayout* _bodyColumn = nullptr;
    QList<QPointer<QWidget>> _built;
    bool _builtInUse = false;
    bool _wasShownOpen = false;
    QVariantAnimation _anim;
};

} // namespace tavlo
