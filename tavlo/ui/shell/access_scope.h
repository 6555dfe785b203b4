#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

namespace tavlo {

class DeviceSet;
class L;
class Settings;
class SnackBar;
class UiHost;
struct ControlContext;
namespace db {
class AppDatabase;
}

// The access scope of the shop application: the database, the settings and the texts of the
// current language, attached to the root widget. Every widget below it (dialogs included, through
// their parent) reaches it with `of`. The settings' notices reach its dependents as `changed`;
// handing it a different database sends `databaseChanged` (screens holding streams re-create them).
// It owns the device services (`devices`): they start with the scope and stop with it, in their
// fixed order.
class AppScope : public QObject {
    Q_OBJECT
public:
    AppScope(db::AppDatabase* database, Settings* settings, QWidget* holder);
    ~AppScope() override;

    // The nearest scope above `widget`; throws std::logic_error when there is none.
    static AppScope& of(const QWidget* widget);
    // The same, or null.
    static AppScope* find(const QWidget* widget);

    db::AppDatabase& db() const { return *_db; }
    void setDb(db::AppDatabase* database)
    {
        if (database == _db)
            return;
        _db = database;
        emit databaseChanged();
    }
    Settings& settings() const { return *_settings; }
    // The catalogue of the setting "locale" (Arabic when unset or unknown).
    const L& l() const { return *_texts; }
    std::shared_ptr<const L> texts() const { return _texts; }

    // The scope's device services; `X::instance()` of each is the newest living scope's.
    DeviceSet& devices() const { return *_devices; }

    // How dialogs open and where snack bars show; the root navigator's widget.
    UiHost* host() const { return _host; }
    void setHost(UiHost* host) { _host = host; }
    SnackBar* snackBar() const;
    void setSnackBar(SnackBar* bar);
    QWidget* navigator() const { return _navigator; }
    void setNavigator(QWidget* navigator) { _navigator = navigator; }

    // The folder last chosen in a file dialog of each purpose, for the rest of the session.
    QString lastFolder(const QString& purpose) const { return _folders.value(purpose); }
    void setLastFolder(const QString& purpose, const QString& folder) { _folders.insert(purpose, folder); }

signals:
    void changed();
    void databaseChanged();

private:
    void _takeLocale();

    db::AppDatabase* _db;
    Settings* _settings;
    std::shared_ptr<const L> _texts;
    std::unique_ptr<DeviceSet> _devices;
    UiHost* _host = nullptr;
    QPointer<QWidget> _snackBar; // a SnackBar
    QPointer<QWidget> _navigator;
    QHash<QString, QString> _folders;
};

// The accessors any screen uses: `ContextX::db(this)`, `ContextX::snack(this, text)` ...
struct ContextX {
    static db::AppDatabase& db(const QWidget* w) { return AppScope::of(w).db(); }
    static Settings& settings(const QWidget* w) { return AppScope::of(w).settings(); }
    static const L& l(const QWidget* w) { return AppScope::of(w).l(); }
    // The context the shared dialogs take for this screen.
    static ControlContext control(QWidget* w);

    // Shows `text` in the snack bar for 4 s; `more` (or the catalogue's long text of `text`) is
    // offered behind "Details". Nothing without a snack bar.
    static void snack(
        const QWidget* w, const QString& text, const std::optional<QString>& more = std::nullopt);
    // Logs the error's details under "error" and shows its plain sentence.
    static void snackError(const QWidget* w, std::exception_ptr error,
        const std::optional<QString>& prefix = std::nullopt,
        const std::optional<QString>& stack = std::nullopt);
};

} // namespace tavlo
