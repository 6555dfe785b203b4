/*
 * Runs the picture file dialog through ImageService::pickMany, once accepted, once rejected and
 * once with no screen to show it on. The pick is asynchronous: a test starts it, waits for the
 * dialog by its name, answers it as the user would, and only then awaits the result.
 */
#include "ui/page_fixture.h"

#include "tavlo/services/image_service.h"
#include "tavlo/ui/controls/widget_picture_files_dialog.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>

namespace tavlo::test {
namespace {

class PictureDialogTest : public PageTest {
protected:
    QString pictureFile(const QString& name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = folder.filePath(name);
        // ASSERT macros need a function that returns void, so a failed save is recorded here and
        // the test goes on.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    QFileDialog* waitFileDialog()
    {
        // The dialog is looked up again after the wait, so if none appeared the result is null,
        // which the callers assert on.
        spinUntil([this] { return dialog("pictureFilesDialog") != nullptr; });
        return qobject_cast<QFileDialog*>(dialog("pictureFilesDialog"));
    }

    QTemporaryDir folder;
};

TEST_F(PictureDialogTest, OpensSeveralExistingPicturesWithTheImagesFilter)
{
    pictureFile("a.png", 900, 300);
    pictureFile("b.png", 20, 10);
    auto dialog = std::make_shared<WidgetPictureFilesDialog>(ContextX::control(root()));
    QFuture<PickResult> picked = ImageService::pickMany(5, dialog);
    QFileDialog* files = waitFileDialog();
    ASSERT_TRUE(files);
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(files->nameFilters(),
        QStringList({ "Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)" }));
    // Must come before accept, which looks the bare names up in the dialog's directory.
    files->setDirectory(folder.path());
    // As if the user typed both names into the file name field.
    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    // The quotes are how QFileDialog tells several names apart in one field.
    name->setText(QStringLiteral("\"a.png\" \"b.png\""));
    static_cast<QDialog*>(files)->accept(); // QFileDialog hides its accept
    const PickResult result = await(picked);
    EXPECT_EQ(result.extra, 0);
    EXPECT_EQ(result.pictures.size(), 2);
}

TEST_F(PictureDialogTest, CancellingOrAGoneScreenGivesNothing)
{
    auto dialog = std::make_shared<WidgetPictureFilesDialog>(ContextX::control(root()));
    QFuture<PickResult> picked = ImageService::pickMany(5, dialog);
    QFileDialog* files = waitFileDialog();
    ASSERT_TRUE(files);
    files->reject();
    EXPECT_TRUE(await(picked).pictures.isEmpty());

    ControlContext gone = ContextX::control(root());
    gone.screen = nullptr;
    // Counted before the call: with no screen the result must come back empty and without a new
    // dialog, so there is nothing to reject.
    const int shown = host.dialogs.size();
    const PickResult none
        = await(ImageService::pickMany(5, std::make_shared<WidgetPictureFilesDialog>(gone)));
    EXPECT_TRUE(none.pictures.isEmpty());
    EXPECT_EQ(host.dialogs.size(), shown);
}

} // namespace
} // namespace tavlo::test
