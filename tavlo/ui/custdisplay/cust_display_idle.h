#pragma once

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QWidget>

#include <set>

namespace tavlo {

// The idle picture of the customer display, read and decoded on a worker of its own under the
// picture service's memory limit, so a large or broken file never holds the screen up. A file
// that is missing, is not a picture, is too large or is cut short gives no picture, and is logged
// once (again only when the file changes). UI thread only.
class CustDisplayIdlePicture : public QObject {
    Q_OBJECT
public:
    enum class State { none, loading, ready, failed };

    // Pictures larger than this on either side are made smaller after decoding: the display
    // never shows more.
    static constexpr int maxSide = 3840;

    explicit CustDisplayIdlePicture(QObject* parent = nullptr);

    // The path of this rebuild: empty or no file gives no picture; the file read last time
    // (same path, size and time of change) keeps what it gave; any other starts a decode.
    void want(const QString& path);

    State state() const { return _state; }
    // The decoded picture while `ready`.
    const QImage& image() const { return _image; }
    // Why the last file gave no picture; empty otherwise.
    const QString& failure() const { return _failure; }

    // Decodes the file at `path` (any thread): the picture, or a null one with the reason.
    static QImage read(const QString& path, QString* why);

signals:
    // The state or the picture changed.
    void changed();

private:
    struct Key {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Key&) const = default;
    };
    void _fail(const Key& key, const QString& why);

    Key _key;
    State _state = State::none;
    QImage _image;
    QString _failure;
    quint64 _generation = 0;
    // Files already logged, as path + size + time.
    std::set<QString> _logged;
};

// The body of the idle screen: the picture covering it (scaled to fill, cropped), or the welcome
// text centred in white on the dark fill.
class CustDisplayIdleView : public QWidget {
    Q_OBJECT
public:
    explicit CustDisplayIdleView(QWidget* parent = nullptr);

    void setWelcome(const QString& text, double scale, Qt::LayoutDirection direction);
    void setPicture(const QImage& picture);

    const QString& welcome() const { return _welcome; }
    bool showsPicture() const { return !_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _welcome;
    double _scale = 1.0;
    Qt::LayoutDirection _direction = Qt::RightToLeft;
    QImage _picture;
    // The picture at the size last painted.
    QImage _fitted;
};

} // namespace tavlo
