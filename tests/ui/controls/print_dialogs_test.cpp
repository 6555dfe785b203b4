/*
 * Drives WidgetPrintDialogs through its two questions, printing a PDF and choosing where to save
 * it, and checks what the returned futures yield. A test builds the dialogs from a ControlContext,
 * fetches the Qt dialog just opened through host.last(), accepts or rejects it as a user would,
 * and then awaits the future. The language test also follows ToolkitTranslation, whose state is
 * shared by the whole program and so has to be put back at the end.
 */
#include "tavlo/ui/controls/print_dialogs.h"

#include "fake_ui_host.h"
#include "support/test_support.h"
#include "tavlo/l10n/app_localizations_ar.h"
#include "tavlo/l10n/app_localizations_en.h"
#include "tavlo/l10n/toolkit_translation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace tavlo;
using tavlo::test::FakeUiHost;

namespace {

class PrintDialogsTest : public ::testing::Test {
protected:
    // Built anew on each call from the screen held at that moment, with English texts. A test that
    // needs Arabic fills in its own ControlContext.
    ControlContext ctx() { return { screen.get(), &en, &host }; }

    LEn en;
    LAr ar;
    FakeUiHost host;
    std::unique_ptr<QWidget> screen = std::make_unique<QWidget>();
    QTemporaryDir dir;
};

TEST_F(PrintDialogsTest, ACancelledPrintDialogIsFalse)
{
    WidgetPrintDialogs dialogs(ctx());
    QFuture<bool> answer = dialogs.printWithDialog("%PDF-1.4", QStringLiteral("Sale 1"), PdfPageFormat::a4());
    auto* dialog = qobject_cast<QPrintDialog*>(host.last());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->printer()->docName(), "Sale 1");
    dialog->reject();
    EXPECT_FALSE(tavlo::test::await(answer));
}

TEST_F(PrintDialogsTest, PrintingToAPdfFileWritesTheBytesUnchanged)
{
    WidgetPrintDialogs dialogs(ctx());
    // Not a real document, just a PDF header and some words: drawing it again could not give the
    // same bytes, so equality at the end means they were copied through.
    const QByteArray bytes = "%PDF-1.4 the document";
    QFuture<bool> answer = dialogs.printWithDialog(bytes, QStringLiteral("Sale 2"), PdfPageFormat::roll57());
    auto* dialog = qobject_cast<QPrintDialog*>(host.last());
    ASSERT_NE(dialog, nullptr);
    // The dialog's own entry for a PDF file is the last one of its printer list.
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    // Both names belong to widgets inside Qt's own print dialog. findChild gives null where the
    // dialog has no such widget, hence the two asserts before either is used.
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(printers, nullptr);
    ASSERT_NE(fileName, nullptr);
    printers->setCurrentIndex(printers->count() - 1);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("sale.pdf"));
    fileName->setText(path);
    dialog->accept();
    // The answer has to arrive before the file is opened, since only then is the writing known to
    // be over.
    EXPECT_TRUE(tavlo::test::await(answer));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

bool hasArabic(const QString& text)
{
    // One Arabic character is enough, so a text mixing Arabic with Latin letters or ASCII digits
    // counts as Arabic; an empty text does not.
    for (QChar c : text) {
        if (c.script() == QChar::Script_Arabic)
            return true;
    }
    return false;
}

TEST_F(PrintDialogsTest, TheSystemDialogsSpeakTheProgramsLanguage)
{
    struct Case {
        const char* name;
        const L* l;
        bool arabic;
    };
    // Arabic, then English again: the toolkit's texts follow each time.
    for (const Case& c : { Case { "Arabic", &ar, true }, Case { "English", &en, false } }) {
        SCOPED_TRACE(c.name);
        // ctx() carries English, so each case makes its own context. The direction is set on the
        // screen before the dialog is opened from it.
        ControlContext context { screen.get(), c.l, &host };
        screen->setLayoutDirection(c.arabic ? Qt::RightToLeft : Qt::LeftToRight);
        WidgetPrintDialogs dialogs(context);
        QFuture<bool> answer
            = dialogs.printWithDialog("%PDF-1.4", QStringLiteral("Sale 4"), PdfPageFormat::a4());
        auto* dialog = qobject_cast<QPrintDialog*>(host.last());
        ASSERT_NE(dialog, nullptr);
        // English has no translation of its own name here: current() is then the empty string, not
        // "en".
        EXPECT_EQ(ToolkitTranslation::current(), c.arabic ? QStringLiteral("ar") : QString());
        // translate() returns its source text, "Print", when no installed translator knows it,
        // which is what the English case relies on.
        EXPECT_EQ(hasArabic(QCoreApplication::translate("QPrintDialog", "Print")), c.arabic);
        EXPECT_EQ(hasArabic(dialog->windowTitle()), c.arabic) << dialog->windowTitle().toStdString();
        int arabicTexts = 0;
        // Widths and positions mean little before the dialog is shown and laid out, so the
        // measuring waits for this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // Nothing cut: the dialog on the screen, each label and button as wide as its text asks.
        const QRect free = dialog->screen()->availableGeometry();
        EXPECT_TRUE(free.contains(dialog->frameGeometry())) << "dialog outside the screen";
        for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
            if (box->isVisible())
                EXPECT_GE(box->width(), box->sizeHint().width()) << box->currentText().toStdString();
        }
        for (QWidget* w : dialog->findChildren<QWidget*>()) {
            if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
                continue;
            const QString text = qobject_cast<QLabel*>(w) ? static_cast<QLabel*>(w)->text()
                                                          : static_cast<QAbstractButton*>(w)->text();
            arabicTexts += hasArabic(text) ? 1 : 0;
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << text.toStdString();
        }
        // At least four Arabic texts are asked for, so a single translated button does not pass.
        // The zero for English catches Arabic left over from the case before it.
        if (c.arabic)
            EXPECT_GT(arabicTexts, 3) << "the dialog's labels and buttons are in Arabic";
        else
            EXPECT_EQ(arabicTexts, 0);
        dialog->reject();
        EXPECT_FALSE(tavlo::test::await(answer));
    }

    // The save dialog follows too.
    ControlContext arabic { screen.get(), &ar, &host };
    WidgetPrintDialogs dialogs(arabic);
    QFuture<std::optional<QString>> chosen = dialogs.chooseSavePath(QStringLiteral("Sale 5.pdf"));
    ASSERT_NE(qobject_cast<QFileDialog*>(host.last()), nullptr);
    EXPECT_EQ(ToolkitTranslation::current(), QStringLiteral("ar"));
    host.last()->reject();
    EXPECT_EQ(tavlo::test::await(chosen), std::nullopt);
    // The language outlives the dialogs, so without this call later tests in the same process
    // would start with Arabic toolkit texts.
    ToolkitTranslation::use(QStringLiteral("en"));
    EXPECT_EQ(ToolkitTranslation::current(), QString());
}

TEST_F(PrintDialogsTest, NoDialogOnceTheScreenIsGone)
{
    WidgetPrintDialogs dialogs(ctx());
    // The dialogs object was made while the screen lived and still has to notice that it went:
    // both questions then end with their "no" answer, false or nullopt, and the host is given
    // nothing to open.
    screen.reset();
    EXPECT_FALSE(
        tavlo::test::await(dialogs.printWithDialog("%PDF", QStringLiteral("x"), PdfPageFormat::a4())));
    EXPECT_EQ(tavlo::test::await(dialogs.chooseSavePath(QStringLiteral("x.pdf"))), std::nullopt);
    EXPECT_TRUE(host.dialogs.isEmpty());
}

TEST_F(PrintDialogsTest, TheSaveDialogGivesTheChosenPathOrNone)
{
    WidgetPrintDialogs dialogs(ctx());
    QFuture<std::optional<QString>> cancelled = dialogs.chooseSavePath(QStringLiteral("Sale 3.pdf"));
    auto* dialog = qobject_cast<QFileDialog*>(host.last());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->reject();
    EXPECT_EQ(tavlo::test::await(cancelled), std::nullopt);

    // Asked again on the same object, to show that the earlier cancel does not carry over into the
    // next answer.
    QFuture<std::optional<QString>> chosen = dialogs.chooseSavePath(QStringLiteral("Sale 3.pdf"));
    dialog = qobject_cast<QFileDialog*>(host.last());
    ASSERT_NE(dialog, nullptr);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Sale 3.pdf"));
    dialog->selectFile(path);
    // QFileDialog makes accept() protected while QDialog has it public. The call is virtual, so
    // going through the base still runs the file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(tavlo::test::await(chosen), std::optional<QString>(path));
}

} // namespace
