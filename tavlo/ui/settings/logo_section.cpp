#include "tavlo/ui/settings/logo_section.h"

#include "tavlo/core/when_finished.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/logo.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_page.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace tavlo {

namespace {

constexpr int logoSectionHeight = 56;

} // namespace

LogoSection::LogoSection(SettingsPage* page, QWidget* parent)
    : SettingsSection(QStringLiteral("logo"), parent)
    , _page(page)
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
    connect(_choose, &QPushButton::clicked, this, [this] {
        if (_page && !_page->busy())
            _page->chooseLogo();
    });
    // The copied file stays; documents print without a logo.
    connect(_remove, &QPushButton::clicked, this,
        [this] { store([](Settings& s) { s.setLogoPath(QString()); }); });
}

QVariant LogoSection::read(const Settings& settings) const
{
    const QString path = settings.logoPath();
    const QFileInfo file(path);
    // A replaced copy of the same name is a new picture.
    return QVariantList { settings.locale(), path, !path.isEmpty() && file.exists(),
        file.exists() ? file.lastModified().toMSecsSinceEpoch() : 0, _page && _page->busy() };
}

void LogoSection::render(const Settings& settings)
{
    const L& texts = l();
    _choose->setText(texts.chooseLogo());
    _choose->setEnabled(!(_page && _page->busy()));
    _remove->setText(texts.removeLogo());
    const QString path = settings.logoPath();
    _remove->setVisible(!path.isEmpty());

    const quint64 load = ++_loads;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        _picture->clear();
        _picture->hide();
        _shownPath.clear();
        return;
    }
    // Decoded off the UI thread by the printing's own logo reader, within its limits.
    QPointer<LogoSection> self(this);
    whenFinished(ShopLogo::load(path), this, [self, load, path](QFuture<std::shared_ptr<ShopLogo>> done) {
        if (!self || load != self->_loads)
            return;
        std::shared_ptr<ShopLogo> logo;
        try {
            if (done.resultCount() > 0)
                logo = done.result();
        } catch (...) {
        }
        if (!logo) {
            self->_picture->clear();
            self->_picture->hide();
            self->_shownPath.clear();
            return;
        }
        const qreal ratio = self->devicePixelRatioF();
        QPixmap picture = QPixmap::fromImage(
            logo->image().scaledToHeight(int(logoSectionHeight * ratio), Qt::SmoothTransformation));
        picture.setDevicePixelRatio(ratio);
        self->_picture->setPixmap(picture);
        self->_picture->setFixedWidth(int(picture.width() / ratio));
        self->_picture->show();
        self->_shownPath = path;
    });
}

} // namespace tavlo
