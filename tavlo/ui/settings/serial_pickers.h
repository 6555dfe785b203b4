#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QToolButton;

namespace tavlo {

// The port and baud pickers of the page's serial devices (the cash drawer here). They show what
// they are given and keep no setting of their own: a choice goes out as `chosen`.

// The port picker: the ports of this computer, then the given port when it is not among them (a
// removed adapter stays listed and selected); nothing selected for an empty port. The refresh
// button asks for the ports again. While the ports are being listed (none yet) the given port
// shows alone and selected, without the hint.
class SerialPortPicker : public QWidget {
    Q_OBJECT
public:
    explicit SerialPortPicker(const QString& objectName, QWidget* parent = nullptr);

    // The choices for `ports` and the stored `port`, in the order shown.
    static QStringList choices(const QStringList& ports, const QString& port);

    // Caption and hint ("No COM ports found" when there is no choice) in the page's language.
    void present(const std::optional<QStringList>& ports, const QString& port, const QString& caption,
        const QString& noPorts);

    QComboBox* box() const { return _box; }
    QToolButton* refreshButton() const { return _refresh; }

signals:
    // The chosen name, "" when none.
    void chosen(const QString& port);
    void refreshAsked();

private:
    QLabel* _caption;
    QComboBox* _box;
    QToolButton* _refresh;
};

// The port list as a section's `read` part: an invalid value while it is being listed.
QVariant portsShown(const std::optional<QStringList>& ports);

// The baud picker: 1200 to 115200 as plain numbers.
class SerialBaudPicker : public QWidget {
    Q_OBJECT
public:
    explicit SerialBaudPicker(const QString& objectName, QWidget* parent = nullptr);

    static QList<int> choices();

    void present(int baud, const QString& caption);

    QComboBox* box() const { return _box; }

signals:
    // The chosen rate, 9600 when none.
    void chosen(int baud);

private:
    QLabel* _caption;
    QComboBox* _box;
};

} // namespace tavlo
