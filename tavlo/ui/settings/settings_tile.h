#pragma once

#include <QAbstractButton>
#include <QString>

class QLabel;

namespace quv {
class QuvGlyph;
}

namespace tavlo {

class OneLineLabel;

// A list tile of the settings page: an icon at the start, the title (and a subtitle), and at the
// end a chevron that follows the text direction, or the lock icon while the tile is locked. The
// whole row takes the tap.
class SettingsTile : public QAbstractButton {
    Q_OBJECT
public:
    SettingsTile(char32_t icon, const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Hidden while empty.
    void setSubtitle(const QString& subtitle);
    QString subtitle() const;
    void setLocked(bool locked);
    bool locked() const { return _locked; }
    // The end glyph's code point now.
    char32_t trailingGlyph() const;
    // A picture of its own in place of the start icon.
    void setLeading(QWidget* leading);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _renderTrailing();

    bool _locked = false;
    quv::QuvGlyph* _icon;
    OneLineLabel* _title;
    OneLineLabel* _subtitle;
    quv::QuvGlyph* _trailing;
};

} // namespace tavlo
