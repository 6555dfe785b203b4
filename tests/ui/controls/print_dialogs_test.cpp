#include "tavlo/ui/controls/print_dialogs.h"

#include "fake_ui_host.h"
#include "support/test_support.h"
#include "tavlo/l10n/app_localizations_en.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavlo;
using tavlo::test::FakeUiHost;

namespace {

class PrintDialogsTest : public ::testing::Test {
protected:
    ControlContext ctx() { return { screen.get(), &en, &host }; }

    LEn en;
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
    const QByteArray bytes = "%PDF-1.4 the document";
    QFuture<bool> answer = dialogs.printWithDialog(bytes, QStringLiteral("Sale 2"), PdfPageFormat::roll57());
    auto* dialog = qobject_cast<QPrintDialog*>(host.last());
    ASSERT_NE(dialog, nullptr);
    // The dialog's own entry for a PDF file is the last one of its printer list.
    auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
    auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    ASSERT_NE(printers, nullptr);
    ASSERT_NE(fileName, nullptr);
    printers->setCurrentIndex(printers->count() - 1);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("sale.pdf"));
    fileName->setText(path);
    dialog->accept();
    EXPECT_TRUE(tavlo::test::await(answer));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
}

TEST_F(PrintDialogsTest, NoDialogOnceTheScreenIsGone)
{
    WidgetPrintDialogs dialogs(ctx());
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

    QFuture<std::optional<QString>> chosen = dialogs.chooseSavePath(QStringLiteral("Sale 3.pdf"));
    dialog = qobject_cast<QFileDialog*>(host.last());
    ASSERT_NE(dialog, nullptr);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Sale 3.pdf"));
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(tavlo::test::await(chosen), std::optional<QString>(path));
}

} // namespace
