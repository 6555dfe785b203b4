#pragma once

#include "documents/hand_items.h"
#include "support/test_support.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/documents/invoice_state.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/safe_prefs_store.h"
#include "tavlo/services/settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace tavlo::test {

// An open invoice's state over the settings of a temporary support folder, without a screen or a
// database: for the totals and the other rules of the state alone. Items are made by hand.
class InvoiceTest : public ::testing::Test, public HandItems {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db::AppDirs::setSupportDir(dir.path());
        SafePrefsStore::install();
        Diag::initAt(dir.path());
        settings = await(Settings::load());
        settings->setLocale(QStringLiteral("en"));
    }
    void TearDown() override
    {
        state.reset();
        settings.reset();
        Diag::close();
        db::AppDirs::setSupportDir({});
    }

    InvoiceState& open(int type)
    {
        state.emplace(type);
        state->settings = settings.get();
        state->loading = false;
        return *state;
    }

    QTemporaryDir dir;
    std::shared_ptr<Settings> settings;
    std::optional<InvoiceState> state;
};

} // namespace tavlo::test
