#pragma once

#include "tavlo/app_main.h"
#include "tavlo/devices/message_channel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QMainWindow;
class QScreen;

namespace tavlo::runner {

// One monitor as the display host lists it.
struct MonitorEntry {
    // The screen's name as the platform reports it.
    QString id;
    // The monitor's maker and model, or "Display " and the digits of the id ("Display ?"
    // without any).
    QString name;
    // The screen's whole area, in the desktop's logical coordinates.
    QRect rect;
    // The same size in physical pixels.
    QSize pixels;
    bool primary = false;
    QScreen* screen = nullptr;
};

// The runner's side of the customer display: the display's own top-level window on a monitor and
// the channels both ways. The application talks to it on "com.olvane.tavlo/custdisp"; the
// display screen, which the module's entry starts in the window with the single argument
// "custdisplay", on "com.olvane.tavlo/custdisp.view". It relays texts without reading them. The
// window is frameless, covers its monitor and never takes the focus, also when clicked. The main
// window owns the host; releasing it closes the display window and, when the display was open,
// tells the application that it closed, so no display window outlives the main window. UI
// thread only.
class CustomerDisplayHost : public QObject {
    Q_OBJECT
public:
    // Starts the display screen in the host's window: the module's entry; whether the window
    // has its content.
    using StartDisplay = std::function<bool(const AppHost& host)>;

    static QString channelName() { return QStringLiteral("com.olvane.tavlo/custdisp"); }
    static QString viewChannelName() { return QStringLiteral("com.olvane.tavlo/custdisp.view"); }
    static QString windowTitle() { return QStringLiteral("Tavlo customer display"); }

    // Serves the runner's end of "com.olvane.tavlo/custdisp"; without a channel or a start it
    // serves nothing and opens nothing.
    explicit CustomerDisplayHost(std::shared_ptr<MessageChannel> channel = {}, StartDisplay start = {});
    ~CustomerDisplayHost() override;

    // Every screen the platform reports, in its order; read anew on each call.
    static QList<MonitorEntry> listMonitors();

    // The application's calls: "screens", "open", "close", "post", "isOpen".
    ChannelReply handleCall(const QString& method, const QVariant& arguments);

    // Opens the display on the last monitor with that id, else on the first one that is not the
    // primary: whether it is open on a monitor now.
    bool open(const QString& id);
    void close();
    // Hands a non-empty text to the display while it is open; drops it otherwise.
    void post(const QString& json);
    bool isOpen() const { return _popup != nullptr; }

    // The display window while open.
    QMainWindow* popup() const { return _popup; }
    // The id of the monitor the window covers; empty while closed.
    const QString& currentMonitor() const { return _monitor; }
    // How many display windows were made so far.
    int windowsMade() const { return _made; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _notifyState(bool open);
    void _relayFromDisplay(const QString& method, const QString& json);
    // The window went without `close`: forgets it and says so.
    void _gone();
    void _show();

    std::shared_ptr<MessageChannel> _channel;
    StartDisplay _start;
    // The view channel's ends: the host's and the display screen's.
    std::shared_ptr<MessageChannel> _view;
    std::shared_ptr<MessageChannel> _viewDisplay;
    QPointer<QMainWindow> _popup;
    // The same window, to tell its destruction from outside from the host's own.
    QMainWindow* _current = nullptr;
    QString _monitor;
    int _made = 0;
    // Released: the last notice goes at once.
    bool _finalNotice = false;
};

} // namespace tavlo::runner
