#pragma once

#include "tavlo/ui/controls/ui_host.h"
#include "tavlo/ui/page.h"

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
// No access scope is above it: it takes the settings, the texts and the host it is given.
class StartFailedPage : public Page {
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

protected:
    // Logged, and shown through the host given.
    void failed(std::exception_ptr error) override;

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
