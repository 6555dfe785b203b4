#pragma once

#include "tavlo/ui/controls/ui_host.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTest>

namespace tavlo::test {

// Keeps the dialogs it is asked to show and the snack texts, so that a test can answer a dialog as
// a user would. A dialog is shown (without modality), so that the pages in it load as on screen.
class FakeUiHost : public UiHost {
public:
    void showDialog(QDialog* dialog) override
    {
        dialogs.append(dialog);
        dialog->show();
    }
    void snack(const QString& text) override { snacks.append(text); }

    QDialog* last() const { return dialogs.isEmpty() ? nullptr : dialogs.last().data(); }

    // Types text with key events, one character at a time (also outside Latin-1).
    static void type(QWidget* widget, const QString& text)
    {
        for (QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    QList<QPointer<QDialog>> dialogs;
    QStringList snacks;
};

} // namespace tavlo::test
