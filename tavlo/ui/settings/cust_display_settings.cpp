#include "tavlo/ui/settings/cust_display_settings.h"

#include "quv_ui/src/flow_layout.h"
#include "quv_ui/src/palette.h"
#include "tavlo/core/background_pool.h"
#include "tavlo/core/ltr_text.h"
#include "tavlo/core/run_on.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/devices/cust_display.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/l10n/cust_display_settings_texts.h"
#include "tavlo/l10n/cust_display_texts.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/cust_disp_picture.h"
#include "tavlo/services/cust_disp_sample_cart.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/controls/widget_picture_files_dialog.h"
#include "tavlo/ui/routes/settings_routes.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPromise>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

constexpr char32_t custDispDetectGlyph = 0xE8B6; // search
constexpr char32_t custDispPictureGlyph = 0xE3F4; // image
constexpr char32_t custDispRemoveGlyph = 0xE872; // delete
constexpr char32_t custDispTestGlyph = 0xE30C; // desktop_windows
constexpr char32_t custDispHideGlyph = 0xE8F5; // visibility_off
constexpr char32_t custDispPreviewGlyph = 0xE8F4; // visibility

// A thumbnail wider than this is cut to its middle.
constexpr int custDispThumbMaxWidth = 200;

QLabel* custDispHeading(const QString& objectName)
{
    auto* heading = new QLabel;
    heading->setObjectName(objectName);
    ThemeText::titleSmall().applyTo(heading);
    return heading;
}

QPushButton* custDispChip(const QString& objectName)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setProperty("quvKind", QStringLiteral("chip"));
    button->setCheckable(true);
    button->setAutoDefault(false);
    button->setMinimumHeight(40);
    return button;
}

QWidget* custDispFlow(const QString& objectName)
{
    auto* block = new QWidget;
    block->setObjectName(objectName);
    new quv::FlowLayout(block, 6);
    return block;
}

// The stored value with `bit` set or cleared.
int custDispWithBit(int value, int bit, bool on)
{
    return on ? value | (1 << bit) : value & ~(1 << bit);
}

// The picture for the row: `height` logical pixels high, its middle when it is very wide, with
// curved corners. Any thread; a null pixmap stands for no picture.
QImage custDispThumbnail(const QString& path, int height, qreal ratio)
{
    QString why;
    QImage image = CustDispPicture::thumbnail(path, int(height * ratio), &why);
    if (image.isNull())
        return {};
    const int maxWidth = int(custDispThumbMaxWidth * ratio);
    if (image.width() > maxWidth)
        image = image.copy((image.width() - maxWidth) / 2, 0, maxWidth, image.height());
    QImage rounded(image.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rounded.rect()), 8 * ratio, 8 * ratio);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, image);
    painter.end();
    rounded.setDevicePixelRatio(ratio);
    return rounded;
}

} // namespace

CustDisplaySettings::CustDisplaySettings(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("custDisplay"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.custDisplay"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    _hint = settingsHint(QStringLiteral("set.custDispHint"));
    column->addWidget(_hint);
    _enabled = settingsSwitch(QStringLiteral("custDispEnabled"));
    column->addWidget(_enabled);
    connect(_enabled, &QCheckBox::clicked, this, [this](bool on) {
        store([on](Settings& s) { s.setCustDispEnabled(on); });
        // Closed at once; switching on opens nothing until a sale screen or the test asks.
        if (!on)
            display().hide();
    });

    auto* screenRow = new QHBoxLayout;
    screenRow->setSpacing(12);
    auto* screenBlock = new QWidget;
    auto* screenColumn = new QVBoxLayout(screenBlock);
    screenColumn->setContentsMargins(0, 0, 0, 0);
    screenColumn->setSpacing(4);
    _screenCaption = settingsCaption(QStringLiteral("custDispScreenCaption"));
    _screen = new QComboBox;
    _screen->setObjectName(QStringLiteral("custDispScreen"));
    _screen->setMinimumHeight(40);
    _screen->setMinimumContentsLength(12);
    _screen->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _screenCaption->setBuddy(_screen);
    screenColumn->addWidget(_screenCaption);
    screenColumn->addWidget(_screen);
    screenRow->addWidget(screenBlock, 1, Qt::AlignBottom);
    _detectButton
        = settingsButton(QStringLiteral("custDispDetect"), QStringLiteral("tonal"), custDispDetectGlyph);
    screenRow->addWidget(_detectButton, 0, Qt::AlignBottom);
    column->addLayout(screenRow);
    connect(_screen, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        const QString id = _screen->itemData(index).toString();
        store([&](Settings& s) { s.setCustDispScreen(id); });
    });
    connect(_detectButton, &QPushButton::clicked, this, [this] {
        if (!busy())
            _detect();
    });

    _note = new QLabel;
    _note->setObjectName(QStringLiteral("custDispScreensNote"));
    _note->setWordWrap(true);
    _note->setTextFormat(Qt::PlainText);
    quv::QuvTextStyle noteStyle = ThemeText::bodySmall();
    noteStyle.colour = ThemeText::outline();
    noteStyle.applyTo(_note);
    _note->hide();
    column->addWidget(_note);

    _linesHeading = custDispHeading(QStringLiteral("custDispLinesHeading"));
    column->addSpacing(4);
    column->addWidget(_linesHeading);
    QWidget* lines = custDispFlow(QStringLiteral("custDispLines"));
    for (int bit = 0; bit < int(_lineChips.size()); ++bit) {
        QPushButton* c = custDispChip(QStringLiteral("custDispLine.") + QString::number(bit));
        _lineChips[size_t(bit)] = c;
        lines->layout()->addWidget(c);
        connect(c, &QPushButton::clicked, this, [this, bit](bool on) { _toggleLine(bit, on); });
    }
    column->addWidget(lines);

    _totalsHeading = custDispHeading(QStringLiteral("custDispTotalsHeading"));
    column->addWidget(_totalsHeading);
    QWidget* totals = custDispFlow(QStringLiteral("custDispTotals"));
    for (int bit = 0; bit < int(_totalChips.size()); ++bit) {
        QPushButton* c = custDispChip(QStringLiteral("custDispTotal.") + QString::number(bit));
        _totalChips[size_t(bit)] = c;
        totals->layout()->addWidget(c);
        connect(c, &QPushButton::clicked, this, [this, bit](bool on) { _toggleTotal(bit, on); });
    }
    column->addWidget(totals);

    _welcomeCaption = settingsCaption(QStringLiteral("custDispWelcomeCaption"));
    _welcome = new QLineEdit;
    _welcome->setObjectName(QStringLiteral("custDispWelcome"));
    _welcomeCaption->setBuddy(_welcome);
    column->addSpacing(4);
    column->addWidget(_welcomeCaption);
    column->addWidget(_welcome);
    // Stored as typed, empty allowed: the display then greets with its own words.
    connect(_welcome, &QLineEdit::textEdited, this,
        [this](const QString& text) { store([&](Settings& s) { s.setCustDispWelcome(text); }); });

    _pictureHeading = custDispHeading(QStringLiteral("custDispPictureHeading"));
    column->addSpacing(4);
    column->addWidget(_pictureHeading);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->setSpacing(12);
    _thumb = new QLabel;
    _thumb->setObjectName(QStringLiteral("custDispPicture"));
    _thumb->setFixedHeight(thumbnailHeight);
    _thumb->hide();
    pictureRow->addWidget(_thumb);
    _choose = settingsButton(
        QStringLiteral("custDispChoosePicture"), QStringLiteral("tonal"), custDispPictureGlyph);
    pictureRow->addWidget(_choose);
    _remove = settingsButton(
        QStringLiteral("custDispRemovePicture"), QStringLiteral("outlined"), custDispRemoveGlyph);
    pictureRow->addWidget(_remove);
    pictureRow->addStretch(1);
    column->addLayout(pictureRow);
    connect(_choose, &QPushButton::clicked, this, [this] {
        if (!busy())
            _choosePicture();
    });
    // The copied file stays; the display shows its welcome text.
    connect(_remove, &QPushButton::clicked, this,
        [this] { store([](Settings& s) { s.setCustDispImagePath(QString()); }); });

    _liveWeight = settingsSwitch(QStringLiteral("custDispLiveWeight"));
    column->addWidget(_liveWeight);
    connect(_liveWeight, &QCheckBox::clicked, this,
        [this](bool on) { store([on](Settings& s) { s.setCustDispLiveWeight(on); }); });

    QWidget* actions = custDispFlow(QStringLiteral("custDispActions"));
    _test = settingsButton(QStringLiteral("custDispTest"), QStringLiteral("tonal"), custDispTestGlyph);
    _hide = settingsButton(QStringLiteral("custDispHide"), QStringLiteral("outlined"), custDispHideGlyph);
    _previewButton
        = settingsButton(QStringLiteral("custDispPreview"), QStringLiteral("outlined"), custDispPreviewGlyph);
    _state = new QLabel;
    _state->setObjectName(QStringLiteral("custDispState"));
    _state->setMinimumHeight(40);
    for (QWidget* w : std::initializer_list<QWidget*> { _test, _hide, _previewButton, _state })
        actions->layout()->addWidget(w);
    column->addWidget(actions);
    connect(_test, &QPushButton::clicked, this, [this] {
        if (!busy())
            _showTest();
    });
    connect(_hide, &QPushButton::clicked, this, [this] {
        if (!busy() && display().isOpen())
            _hideDisplay();
    });
    connect(_previewButton, &QPushButton::clicked, this, &CustDisplaySettings::_preview);
}

CustDisplay& CustDisplaySettings::display() const
{
    return AppScope::of(this).devices().custDisplay();
}

bool CustDisplaySettings::busy() const
{
    return frameBusy();
}

void CustDisplaySettings::showEvent(QShowEvent* event)
{
    SettingsSection::showEvent(event);
    if (_following)
        return;
    _following = true;
    // The service follows the settings this section writes (a no-op once the shell bound it).
    display().bind(&settings());
    connect(&display(), &CustDisplay::changed, this, [this] { reread(); });
    reread();
    _detect(true);
}

void CustDisplaySettings::_detect(bool silent)
{
    auto found = std::make_shared<QList<DisplayScreen>>();
    // The service answers every failure with an empty list: there is nothing to route.
    Flow(this, [](std::exception_ptr) {})
        .then([this] { return display().screens(); })
        .then([found](const QList<DisplayScreen>& screens) { *found = screens; })
        // Also after an empty answer: the section stops waiting for the list.
        .finally([this, silent, found] {
            _screens = *found;
            _detected = true;
            reread();
            const bool second = std::any_of(
                found->cbegin(), found->cend(), [](const DisplayScreen& s) { return !s.primary; });
            if (!silent && !second)
                ContextX::snack(this, CustDisplaySettingsTexts::noSecondScreen.of(l()));
        })
        .start();
}

void CustDisplaySettings::_showTest()
{
    runBusy([this] {
        auto opened = std::make_shared<bool>(false);
        return busyFlow()
            .then([this] {
                return refusedQuietly(display().show(&settings()),
                    // A display that did not open says why below, from its own last error.
                    [](const std::exception_ptr&) { return true; });
            })
            .then([opened](bool ok) { *opened = ok; })
            .finally([this, opened] {
                CustDisplay& d = display();
                if (*opened) {
                    d.post(custDispSampleCart(l(), settings().currency()));
                } else if (d.lastError() == QLatin1String("no screen")) {
                    ContextX::snack(this, CustDisplaySettingsTexts::noSecondScreen.of(l()));
                } else {
                    ContextX::snack(this,
                        CustDisplaySettingsTexts::couldNotOpen.of(l()) + QStringLiteral(": ")
                            + d.lastError());
                }
            })
            .start();
    });
}

void CustDisplaySettings::_hideDisplay()
{
    runBusy([this] { return display().hide(); });
}

void CustDisplaySettings::_preview()
{
    CustDisplay& d = display();
    d.bind(&settings());
    // A cart that a sale screen posted is left as it is.
    if (d.cart().isEmpty())
        d.post(custDispSampleCart(l(), settings().currency()));
    openCustDisplayPreview(this);
}

void CustDisplaySettings::_choosePicture()
{
    std::shared_ptr<PictureFilesDialog> pictures
        = _pictures ? _pictures : std::make_shared<WidgetPictureFilesDialog>(ContextX::control(this));
    const QString title = SettingsTexts::logoPictures.of(l());
    // A dialog that could not open chose nothing.
    Flow(this, [](std::exception_ptr) {})
        .then([pictures, title] { return pictures->openPictures(title, CustDispPicture::patterns()); })
        .onlyIf([](const QStringList& paths) { return !paths.isEmpty() && !paths.first().isEmpty(); })
        .then([this](const QStringList& paths) {
            const QString source = paths.first();
            FileOps* files = _files ? _files : &FileOps::real();
            runBusy([this, source, files] {
                return busyFlow()
                    .then([this, source, files] {
                        return refusedQuietly(
                            CustDispPicture::adopt(source, db::AppDirs::supportDir(), *files),
                            [this](const std::exception_ptr& error) {
                                try {
                                    std::rethrow_exception(error);
                                } catch (const CustDispPictureRefused& refused) {
                                    // A refused picture is no fault: it says why, and the old
                                    // picture stays.
                                    const UiText& why
                                        = refused.reason() == CustDispPictureRefused::Reason::tooBig
                                        ? CustDisplaySettingsTexts::pictureTooBig
                                        : SettingsTexts::logoNotPicture;
                                    ContextX::snack(this, why.of(l()));
                                    return true;
                                } catch (...) {
                                }
                                return false;
                            });
                    })
                    .then([this](const QString& target) { _storePicture(target); })
                    .start();
            });
        })
        .start();
}

void CustDisplaySettings::_storePicture(const QString& target)
{
    Settings& s = settings();
    // The same name again holds a new picture: an open display, which would see no change of
    // its configuration, is told to let the old one go first.
    if (s.custDispImagePath() == target && display().isOpen())
        s.setCustDispImagePath(QString());
    s.setCustDispImagePath(target);
}

void CustDisplaySettings::_toggleLine(int bit, bool on)
{
    if (bit == 0) {
        // The item chip shows the stored bit like the others, but a tap changes nothing.
        _lineChips[0]->setChecked(settings().custDispLines() & 1);
        return;
    }
    if (bit < 0 || bit >= int(_lineChips.size()))
        return;
    store([&](Settings& s) { s.setCustDispLines(custDispWithBit(s.custDispLines(), bit, on)); });
}

void CustDisplaySettings::_toggleTotal(int bit, bool on)
{
    if (bit < 0 || bit >= int(_totalChips.size()))
        return;
    store([&](Settings& s) { s.setCustDispTotals(custDispWithBit(s.custDispTotals(), bit, on)); });
}

QVariant CustDisplaySettings::read(const Settings& settings) const
{
    const QString path = settings.custDispImagePath();
    const QFileInfo file(path);
    const bool exists = !path.isEmpty() && file.exists();
    QVariantList screens;
    for (const DisplayScreen& s : _screens)
        screens << s.id << s.label() << s.primary;
    const CustDisplay& d = display();
    // A replaced copy of the same name is a new picture.
    return QVariantList { settings.locale(), settings.custDispEnabled(), settings.custDispScreen(),
        settings.custDispLines(), settings.custDispTotals(), settings.custDispWelcome(), path, exists,
        exists ? file.lastModified().toMSecsSinceEpoch() : 0, exists ? file.size() : 0,
        settings.custDispLiveWeight(), busy(), d.isOpen(), _detected, screens };
}

void CustDisplaySettings::render(const Settings& settings)
{
    const L& texts = l();
    const bool isBusy = busy();
    _hint->setText(CustDisplaySettingsTexts::hint.of(texts));
    _enabled->setText(CustDisplaySettingsTexts::enabled.of(texts));
    _enabled->setChecked(settings.custDispEnabled());

    _screenCaption->setText(CustDisplaySettingsTexts::screen.of(texts));
    _screen->setAccessibleName(CustDisplaySettingsTexts::screen.of(texts));
    _detectButton->setText(CustDisplaySettingsTexts::detect.of(texts));
    _detectButton->setEnabled(!isBusy);
    _renderScreens(settings);

    _linesHeading->setText(CustDisplaySettingsTexts::lineColumns.of(texts));
    const int lines = settings.custDispLines();
    for (int bit = 0; bit < int(_lineChips.size()); ++bit) {
        _lineChips[size_t(bit)]->setText(CustDisplayTexts::colName(texts, bit));
        _lineChips[size_t(bit)]->setChecked((lines >> bit) & 1);
    }
    _totalsHeading->setText(CustDisplaySettingsTexts::totals.of(texts));
    const int totals = settings.custDispTotals();
    const UiText* totalTitles[] = { &CustDisplayTexts::subtotal, &CustDisplayTexts::discount,
        &CustDisplayTexts::tax, &CustDisplayTexts::net };
    for (int bit = 0; bit < int(_totalChips.size()); ++bit) {
        _totalChips[size_t(bit)]->setText(totalTitles[bit]->of(texts));
        _totalChips[size_t(bit)]->setChecked((totals >> bit) & 1);
    }

    _welcomeCaption->setText(CustDisplaySettingsTexts::welcomeText.of(texts));
    _welcome->setAccessibleName(CustDisplaySettingsTexts::welcomeText.of(texts));
    _welcome->setPlaceholderText(CustDisplayTexts::welcome.of(texts));
    // A field already holding the stored text keeps its caret and selection.
    if (_welcome->text() != settings.custDispWelcome())
        _welcome->setText(settings.custDispWelcome());

    _pictureHeading->setText(CustDisplaySettingsTexts::idlePicture.of(texts));
    _choose->setText(CustDisplaySettingsTexts::choosePicture.of(texts));
    _choose->setEnabled(!isBusy);
    _remove->setText(CustDisplaySettingsTexts::removePicture.of(texts));
    const QString path = settings.custDispImagePath();
    _remove->setVisible(!path.isEmpty());
    _renderPicture(path);

    _liveWeight->setText(CustDisplaySettingsTexts::liveWeight.of(texts));
    _liveWeight->setChecked(settings.custDispLiveWeight());

    const bool open = display().isOpen();
    _test->setText(CustDisplaySettingsTexts::showSample.of(texts));
    _test->setEnabled(!isBusy);
    _hide->setText(CustDisplaySettingsTexts::hideDisplay.of(texts));
    _hide->setEnabled(!isBusy && open);
    _previewButton->setText(CustDisplaySettingsTexts::previewHere.of(texts));
    _state->setText(
        open ? CustDisplaySettingsTexts::showing.of(texts) : CustDisplaySettingsTexts::hidden.of(texts));
    quv::QuvTextStyle stateStyle = ThemeText::bodyLarge();
    stateStyle.colour = open ? quv::C::mean(QColor(0x2E, 0x7D, 0x32)) : ThemeText::outline();
    stateStyle.applyTo(_state);
}

void CustDisplaySettings::_renderScreens(const Settings& settings)
{
    const L& texts = l();
    const QString stored = settings.custDispScreen();
    QSignalBlocker quiet(_screen);
    _screen->clear();
    _screen->addItem(CustDisplaySettingsTexts::automatic.of(texts), QString());
    int shown = stored.isEmpty() ? 0 : -1;
    for (const DisplayScreen& s : _screens) {
        if (!stored.isEmpty() && s.id == stored)
            shown = _screen->count();
        _screen->addItem(ltrIsolate(s.label()), s.id);
    }
    // A monitor chosen once and not connected now stays offered under its id, but not as chosen.
    if (shown < 0)
        _screen->addItem(ltrIsolate(stored), stored);
    _screen->setCurrentIndex(shown);

    _note->setVisible(_detected);
    if (!_detected)
        return;
    QStringList others;
    for (const DisplayScreen& s : _screens) {
        if (!s.primary)
            others << s.label();
    }
    if (others.isEmpty()) {
        _note->setLayoutDirection(layoutDirection());
        _note->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        _note->setText(CustDisplaySettingsTexts::noSecondScreen.of(texts));
    } else {
        // Monitor names and sizes read left to right in Arabic too.
        _note->setLayoutDirection(Qt::LeftToRight);
        _note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        _note->setText(others.join(QStringLiteral("  ·  ")));
    }
}

void CustDisplaySettings::_renderPicture(const QString& path)
{
    const quint64 load = ++_thumbLoads;
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        _thumb->clear();
        _thumb->hide();
        _shownPicture.clear();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    auto shown = std::make_shared<bool>(false);
    // A picture that cannot be decoded shows as none.
    Flow(this, [](std::exception_ptr) {})
        .whileCurrent([this, load] { return load == _thumbLoads; })
        // Decoded off the UI thread, small, under the picture service's limits.
        .then([path, ratio] {
            return runOn(
                backgroundPool(), [path, ratio] { return custDispThumbnail(path, thumbnailHeight, ratio); });
        })
        .then([this, path, shown](const QImage& picture) {
            if (picture.isNull())
                return;
            const QPixmap pixmap = QPixmap::fromImage(picture);
            _thumb->setPixmap(pixmap);
            _thumb->setFixedWidth(int(pixmap.width() / pixmap.devicePixelRatio()));
            _thumb->show();
            _shownPicture = path;
            *shown = true;
        })
        .finally([this, load, shown] {
            if (*shown || load != _thumbLoads)
                return;
            _thumb->clear();
            _thumb->hide();
            _shownPicture.clear();
        })
        .start();
}

} // namespace tavlo
