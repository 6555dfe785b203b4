#pragma once

#include "services/diag_lines.h"
#include "support/test_support.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/hw_check.h"
#include "tavlo/devices/hw_probe.h"
#include "tavlo/devices/message_channel.h"
#include "tavlo/devices/serial_port.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << '{' << texts.join(QStringLiteral(" | ")).toStdString() << '}';
}

namespace tavlo::test {

// The machine's probe with what a test needs changed: pseudo-terminals listed among the serial
// ports while their device node exists (as a USB adapter is listed while it is plugged in), a
// clock of the test's, and, where no real part can play it, the spooler's answer.
class TestHwProbe : public RealHwProbe {
public:
    // Listed after the machine's own ports (unless `withMachine` is false) while their node
    // exists.
    void list(const QStringList& paths, bool withMachine = true)
    {
        std::lock_guard lock(_mutex);
        _extra = paths;
        _machine = withMachine;
        _only.reset();
    }
    // Exactly these, whether their nodes exist or not.
    void listOnly(const QStringList& ports)
    {
        std::lock_guard lock(_mutex);
        _only = ports;
    }
    int lookups() const { return _lookups.load(); }

    QDateTime now() const override { return clock ? clock() : RealHwProbe::now().addMSecs(aheadMs); }
    QFuture<std::optional<WinPrinterInfo>> printer(const QString& name) const override
    {
        return onPrinter ? onPrinter(name) : RealHwProbe::printer(name);
    }
    QFuture<QString> defaultPrinter() const override
    {
        return defaultName ? QtFuture::makeReadyFuture(*defaultName) : RealHwProbe::defaultPrinter();
    }

    std::function<QDateTime()> clock;
    qint64 aheadMs = 0;
    std::function<QFuture<std::optional<WinPrinterInfo>>(const QString&)> onPrinter;
    std::optional<QString> defaultName;

protected:
    QStringList listPorts() const override
    {
        ++_lookups;
        std::lock_guard lock(_mutex);
        if (_only)
            return *_only;
        QStringList ports = _machine ? RealHwProbe::listPorts() : QStringList();
        for (const QString& path : _extra) {
            if (QFileInfo::exists(path))
                ports.append(path);
        }
        return ports;
    }

private:
    mutable std::mutex _mutex;
    QStringList _extra;
    bool _machine = true;
    std::optional<QStringList> _only;
    mutable std::atomic<int> _lookups { 0 };
};

// One monitor of the runner's "screens" answer.
inline QVariantMap hwScreen(const QString& id, const QString& name, int width, int height, bool primary)
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("name"), name },
        { QStringLiteral("width"), width }, { QStringLiteral("height"), height },
        { QStringLiteral("primary"), primary } };
}

// Settings of their own, a device set with a customer display whose runner end the test plays,
// the test probe in place of the machine's and a diagnostics log the cases read.
class HwCheckFixture : public ::testing::Test {
protected:
    HwCheckFixture()
        : _override(probe)
    {
        SafePrefsStore::Options options;
        options.directory = [dir = _prefsDir.path()] { return dir; };
        _store = std::make_unique<SafePrefsStore>(std::move(options));
        settings = await(Settings::load(_store.get()));
        Diag::initAt(_logDir.path());
        RealHwProbe::resetPortCache();
        auto ends = MessageChannel::pair(CustDisplay::channelName());
        _appEnd = ends.first;
        _runnerEnd = ends.second;
        _runnerEnd->setHandler([this](const QString& method, const QVariant&) -> ChannelReply {
            if (method == QStringLiteral("screens"))
                return screensFail ? ChannelReply::failed(QStringLiteral("the runner is gone"))
                                   : ChannelReply::of(screens);
            if (method == QStringLiteral("open"))
                return ChannelReply::of(true);
            return ChannelReply::of();
        });
        devices.setCustDisplay(std::make_unique<CustDisplay>(_appEnd));
    }
    ~HwCheckFixture() override
    {
        RealHwProbe::resetPortCache();
        Diag::close();
    }

    HwResult check(HwDevice device, bool quick = false)
    {
        return await(HwCheck::check(device, *settings, quick));
    }
    static QStringList sigs(const HwResult& result)
    {
        QStringList out;
        for (const HwIssue& issue : result.issues)
            out.append(issue.sig());
        return out;
    }
    QStringList hwLines() { return diagLines(_logDir.path(), QStringLiteral("hw")); }
    // Every line of the log, whatever its tag.
    QStringList logLines()
    {
        Diag::flush();
        QFile file(QDir(_logDir.path()).filePath(QStringLiteral("tavlo-diag.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir _prefsDir;
    QTemporaryDir _logDir;
    std::unique_ptr<SafePrefsStore> _store;
    std::shared_ptr<Settings> settings;
    DeviceSet devices;
    TestHwProbe probe;
    // The runner's monitors, or its failure to list them.
    QVariantList screens;
    bool screensFail = false;

private:
    HwProbeOverride _override;
    std::shared_ptr<MessageChannel> _appEnd;
    std::shared_ptr<MessageChannel> _runnerEnd;
};

} // namespace tavlo::test
