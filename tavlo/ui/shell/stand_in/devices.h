#pragma once

#include "tavlo/services/cart_snapshot.h"
#include "tavlo/ui/shell/stand_in/scale_live.h"

#include <QFuture>
#include <QString>
#include <QWidget>

#include <functional>

namespace tavlo {

class L;
class Settings;
struct ControlContext;

// Stand-ins of the device services the shell binds at start (customer display, device watcher,
// touch keyboard) and of the customer display engine's screen.

class CustDisplay {
public:
    static CustDisplay& instance();
    // The customer display or the pole display is enabled.
    static bool wanted(const Settings& settings);
    // Follows that settings object; a second call with the same object does nothing.
    void bind(Settings* settings);
    Settings* bound() const { return _settings; }
    // Hands the cart to the display; a cart equal to the last one posted is dropped.
    void post(const CartSnapshot& cart);
    // One more sale screen uses the display, which follows the given settings.
    QFuture<void> acquire(Settings* settings);
    // One user less (never below 0); at 0 the cart is emptied.
    void release();
    int users() const { return _users; }
    // After a saved sale: the cart becomes empty and the pole thanks with the total and change.
    void saleDone(const QString& totalText, const QString& changeText);
    int salesDone() const { return _salesDone; }
    const QString& lastCart() const { return _lastCart; }

private:
    Settings* _settings = nullptr;
    QString _lastCart;
    int _users = 0;
    int _salesDone = 0;
};

// The whole screen of the customer display engine.
class CustomerDisplayApp : public QWidget {
    Q_OBJECT
public:
    explicit CustomerDisplayApp(QWidget* parent = nullptr);
};

// A device notice of the watcher.
struct HwNotice {
    QString kind;
    QString issue;
    QString sig() const { return kind + u'|' + issue; }
};

struct HwText {
    static QString notice(const L& l, const HwNotice& notice);
};

class HwWatch {
public:
    static HwWatch& instance();
    std::function<void(const HwNotice&)> onNotice;
    // The quick check of the configured devices; problems reach `onNotice`.
    QFuture<void> atStart(Settings* settings);
    // A sale screen opened: a quick check, at most once a minute.
    void saleOpened(Settings* settings);
    int salesOpened() const { return _salesOpened; }

private:
    int _salesOpened = 0;
};

struct HardwareCheckPage {
    // The entry check, then the device check page; completes when it closes.
    static QFuture<void> openFrom(const ControlContext& ctx);
};

class TouchKeyboard {
public:
    static TouchKeyboard& instance();
    void bind(Settings* settings);

private:
    Settings* _settings = nullptr;
};

// Gives its child the height the on-screen keyboard covers as bottom inset.
class TouchKeyboardInset : public QWidget {
    Q_OBJECT
public:
    explicit TouchKeyboardInset(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return _child; }

private:
    QWidget* _child;
};

} // namespace tavlo
