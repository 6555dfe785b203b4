#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tavlo {

// The home switch: the login page while "requireLogin" is on, a login password exists and the
// login has not passed in this run; home otherwise. Re-decides on every settings notice.
class Gate : public QWidget {
    Q_OBJECT
public:
    enum class Shows { none, home, login };

    explicit Gate(QWidget* parent);

    Shows shows() const { return _shows; }
    QWidget* page() const { return _page; }
    bool loginPassed() const { return _passed; }

    // Builds the page again when the choice or the language changed, or when `force`.
    void refresh(bool force = false);

private:
    Shows _shows = Shows::none;
    QString _locale;
    bool _passed = false;
    QPointer<QWidget> _page;
};

} // namespace tavlo
