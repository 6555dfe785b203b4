/*
 * Shows the stored logo and lets the user choose or remove it. chooseLogo() runs a picture dialog,
 * adopts the chosen file into the support folder and only then stores the path of the copy.
 * render() takes that path from the settings and loads the image asynchronously, so several loads
 * can overlap; the counter _loads tells the latest from the outdated ones. _shownPath and the
 * label's visibility change together, on a finished load or in _hidePicture().
 */
#include "tavlo/ui/settings/logo_section.h"

#include "tavlo/db/app_dirs.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/logo.h"
#include "tavlo/services/logo_file.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/widget_picture_files_dialog.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace tavlo {

namespace {

// In logical pixels. It fixes the label's height and, multiplied by the screen's pixel ratio, the
// height the image is scaled to, so both must come from this one value.
constexpr int logoSectionHeight = 56;

} // namespace

LogoSection::LogoSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("logo"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.logo"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _picture = new QLabel;
    _picture->setObjectName(QStringLiteral("logoPicture"));
    _picture->setFixedHeight(logoSectionHeight);
    _picture->hide();
    row->addWidget(_picture);
    row->addSpacing(12);
    _choose = settingsButton(QStringLiteral("chooseLogo"), QStringLiteral("tonal"));
    row->addWidget(_choose);
    row->addSpacing(8);
    _remove = settingsButton(QStringLiteral("removeLogo"), QStringLiteral("outlined"));
    row->addWidget(_remove);
    row->addStretch(1);
    // The busy state is tested here because chooseLogo() itself only checks that there is a frame.
    connect(_choose, &QPushButton::clicked, this, [this] {
        if (!frameBusy())
            chooseLogo();
    });
    // The copied file stays; documents print without a logo.
    connect(_remove, &QPushButton::clicked, this,
        [this] { store([](Settings& s) { s.setLogoPath(QString()); }); });
}

QVariant LogoSection::read(const Settings& settings) const
{
    // An empty path or a missing file gives false and a time of 0. The busy state belongs in the
    // list because render() derives the enabled state of the choose button from it.
    const QString path = settings.logoPath();
    const QFileInfo file(path);
    // A replaced copy of the same name is a new picture.
    return QVariantList { settings.locale(), path, !path.isEmpty() && file.exists(),
        file.exists() ? file.lastModified().toMSecsSinceEpoch() : 0, frameBusy() };
}

void LogoSection::render(const Settings& settings)
{
    const L& texts = l();
    _choose->setText(texts.chooseLogo());
    _choose->setEnabled(!(frameBusy()));
    _remove->setText(texts.removeLogo());
    const QString path = settings.logoPath();
    // Depends on the path alone, not on the file: a stored path whose file has gone can still be
    // removed.
    _remove->setVisible(!path.isEmpty());

    // Each render takes a new number, before the early return below. A load still running when the
    // logo is removed or its file disappears is thus outdated as well and cannot bring the old
    // picture back.
    const quint64 load = ++_loads;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        _hidePicture();
        return;
    }
    // Shared by the steps below, which run after this function has returned. It becomes true once
    // the new picture is in place; until the load ends, the previous picture stays on screen.
    auto shown = std::make_shared<bool>(false);
    // A picture that cannot be read shows as none, as a missing file does.
    Flow(this, [](std::exception_ptr) {})
        .whileCurrent([this, load] { return load == _loads; })
        // Decoded off the UI thread by the printing's own logo reader, within its limits.
        .then([path] { return ShopLogo::load(path); })
        .then([this, path, shown](const std::shared_ptr<ShopLogo>& logo) {
            if (!logo)
                return;
            // Scaled in device pixels to stay sharp. At a ratio of 1.5, a 400 x 200 logo becomes
            // 168 x 84 pixels, and the label gets 168 / 1.5 = 112 logical pixels of width at its
            // height of 56.
            const qreal ratio = devicePixelRatioF();
            QPixmap picture = QPixmap::fromImage(
                logo->image().scaledToHeight(int(logoSectionHeight * ratio), Qt::SmoothTransformation));
            picture.setDevicePixelRatio(ratio);
            _picture->setPixmap(picture);
            _picture->setFixedWidth(int(picture.width() / ratio));
            _picture->show();
            _shownPath = path;
            *shown = true;
        })
        .finally([this, load, shown] {
            // Covers both a failed load and one that returned no logo. The number is compared
            // again so that an outdated load does not hide the picture of a newer one.
            if (!*shown && load == _loads)
                _hidePicture();
        })
        .start();
}

void LogoSection::_hidePicture()
{
    _picture->clear();
    _picture->hide();
    _shownPath.clear();
}

void LogoSection::chooseLogo()
{
    if (!frame())
        return;
    const SettingsSeams& seams = frame()->seams();
    // The steps hold the dialogs by shared pointer, which keeps them alive until the answer comes.
    // The file operations below are a plain pointer, so an object supplied through the seams must
    // outlive the copying.
    std::shared_ptr<PictureFilesDialog> pictures
        = seams.pictures ? seams.pictures : std::make_shared<WidgetPictureFilesDialog>(control());
    FileOps* files = seams.logoFiles ? seams.logoFiles : &FileOps::real();
    const QString title = SettingsTexts::logoPictures.of(l());
    const QStringList patterns { QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
        QStringLiteral("*.webp") };
    flow()
        .then([pictures, title, patterns] { return pictures->openPictures(title, patterns); })
        .onlyIf([](const QStringList& chosen) { return !chosen.isEmpty() && !chosen.first().isEmpty(); })
        .then([this, files](const QStringList& chosen) {
            // first() needs a non-empty list, which the onlyIf above ensures; a cancelled choice
            // ends there. Further entries are ignored.
            const QString source = chosen.first();
            runBusy([this, source, files] {
                return busyFlow()
                    .then([this, source, files] {
                        return refusedQuietly(LogoFile::adopt(source, db::AppDirs::supportDir(), *files),
                            [this](const std::exception_ptr& error) {
                                // A refused picture is no fault: it says why, and the old logo stays.
                                try {
                                    // Rethrown to find its type. Only a LogoRefusedError shows a
                                    // message and gives true; every other error, such as a failed
                                    // write, ends in false.
                                    std::rethrow_exception(error);
                                } catch (const LogoRefusedError& refused) {
                                    const UiText& why = refused.reason() == LogoRefusedError::Reason::tooBig
                                        ? SettingsTexts::logoTooBig
                                        : SettingsTexts::logoNotPicture;
                                    ContextX::snack(this, why.of(l()));
                                    return true;
                                } catch (...) {
                                }
                                return false;
                            });
                    })
                    .then([this](const QString& target) {
                        Settings& s = settings();
                        // Must come before warmLogo(), which receives these settings and would
                        // otherwise find the previous path in them.
                        s.setLogoPath(target);
                        // Prepares the logo for the first print; it logs its own failure.
                        PdfService::warmLogo(s);
                    })
                    .start();
            });
        })
        .start();
}

} // namespace tavlo
