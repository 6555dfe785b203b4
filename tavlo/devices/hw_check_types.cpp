/*
 * Turns devices, states, actions and findings into the short texts used for logs and signatures.
 * Enum names come from tables indexed by the enum's value. An issue's signature is built once, in
 * its constructor, and then serves for comparison and hashing, while HwResult::text joins names
 * and signatures into one line.
 */
#include "tavlo/devices/hw_check_types.h"

#include <QStringList>

namespace tavlo {

namespace {

template <size_t N> QString hwNameOf(const char* const (&names)[N], int index)
{
    // A value with no entry in the table comes back as its decimal number.
    if (index < 0 || size_t(index) >= N)
        return QString::number(index);
    return QString::fromLatin1(names[index]);
}

} // namespace

QString hwDeviceName(HwDevice device)
{
    // The order must match HwDevice: scale has the value 5 and so picks the sixth entry.
    static const char* const names[] = { "receiptPrinter", "a4Printer", "phonePrinter", "custDisplay", "pole",
        "scale", "drawer", "scanner", "camera", "backupFolder" };
    return hwNameOf(names, int(device));
}

QString hwStateName(HwState state)
{
    static const char* const names[] = { "checking", "ok", "reachable", "warn", "fail", "off", "untested" };
    return hwNameOf(names, int(state));
}

QString hwActionName(HwAction action)
{
    static const char* const names[] = { "test", "findPole", "openQueue", "permission" };
    return hwNameOf(names, int(action));
}

HwIssue::HwIssue(QString code, Args args)
    : _code(std::move(code))
    , _args(std::move(args))
{
    if (_args.empty()) {
        _sig = _code;
        return;
    }
    // The pairs are joined in insertion order, so the same pairs in another order give a different
    // signature.
    QStringList parts;
    for (const auto& [key, value] : _args)
        parts.append(key + u'=' + value);
    _sig = _code + u'(' + parts.join(u',') + u')';
}

QString HwIssue::arg(const QString& key) const
{
    // With a duplicate key the first value wins.
    for (const auto& [k, value] : _args) {
        if (k == key)
            return value;
    }
    return {};
}

HwResult::HwResult(HwDevice device_, HwState state_, QString setting_, QList<HwIssue> issues_,
    std::set<HwAction> actions_, QString detail_)
    : device(device_)
    , state(state_)
    , setting(std::move(setting_))
    , issues(std::move(issues_))
    , actions(std::move(actions_))
    , detail(std::move(detail_))
{
}

QString HwResult::text() const
{
    QString out = hwDeviceName(device) + QStringLiteral(": ") + hwStateName(state);
    if (!setting.isEmpty())
        out += QStringLiteral(" [") + setting + u']';
    QStringList sigs;
    for (const HwIssue& issue : issues)
        sigs.append(issue.sig());
    out += u' ' + sigs.join(u' ');
    if (!detail.isEmpty())
        out += QStringLiteral(" (") + detail + u')';
    return out;
}

} // namespace tavlo
