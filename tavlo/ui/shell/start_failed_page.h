#pragma once

#include "tavlo/ui/controls/ui_host.h"

#include <QWidget>

#include <exception>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace tavlo {

class L;
class Settings;

// Shown when the start-up failed: what happened in one title and one hint, "Retry", "Repair
// data" (not for a database of a newer version) and the folded technical details with "Copy".
class StartFailedPage : public QWidget {
    Q_OBJECT
public:
    StartFailedPage(const QString& details, std::function<void()> onRetry, Settings* settings,
        std::exception_ptr error, std::shared_ptr<const L> l, UiHost* host, QWidget* parent = nullptr);

    bool newerDatabase() const { return _newer; }
    QString title() const;
    // The details as shown and copied: scrubbed of addresses.
    const QString& shownDetails() const { return _details; }
    bool detailsOpen() const;

    void retry();
    void repair();
    void copyDetails();
    void toggleDetails();

private:
    std::function<void()> _onRetry;
    Settings* _settings;
    std::shared_ptr<const L> _l;
    UiHost* _host;
    bool _newer = false;
    QString _details;
    QLabel* _title = nullptr;
    QWidget* _detailsBox = nullptr;
};

} // namespace tavlo
