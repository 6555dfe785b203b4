/*
 * Gives each test its own support folder, preferences store, settings and database. The folder is
 * set in AppDirs before databaseFile() is asked for a path, and cleared once the database is
 * closed and the store has settled.
 */
#pragma once

#include "support/test_support.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace tavlo::test {

// A real shop database and settings store in a temporary application-support folder.
class ShopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        db::AppDirs::setSupportDir(_dir.path());
        SafePrefsStore::Options options;
        options.directory = [dir = _dir.path()] { return dir; };
        options.log = [](const QString&, const QString&) {};
        store = std::make_unique<SafePrefsStore>(std::move(options));
        settings = await(Settings::load(store.get()));
        database = std::make_unique<db::AppDatabase>(db::AppDirs::databaseFile());
    }
    void TearDown() override
    {
        await(database->close());
        database.reset();
        await(store->settled());
        db::AppDirs::setSupportDir({});
    }

    // Members are destroyed from the bottom up: the settings, loaded from a bare pointer to the
    // store, go before it, and the folder goes last.
    QTemporaryDir _dir;
    std::unique_ptr<SafePrefsStore> store;
    std::shared_ptr<Settings> settings;
    std::unique_ptr<db::AppDatabase> database;
};

} // namespace tavlo::test
