#pragma once

#include <QFuture>

#include <functional>

class QWidget;

namespace tavlo {

class Settings;
struct ControlContext;
namespace db {
class AppDatabase;
}

// The screens the shell shows, so that the shell includes none of them. UI thread only.

// Home, the first page after the entry check.
QWidget* homePage(QWidget* parent);

// Shows the data repair dialog; true only when it closed after a database file was swapped in.
// Without a database (the start-failure page) close and reopen are absent too.
QFuture<bool> openDataRepair(const ControlContext& ctx, Settings* settings,
    db::AppDatabase* database = nullptr, std::function<QFuture<void>()> close = {},
    std::function<QFuture<void>()> reopen = {});

} // namespace tavlo
