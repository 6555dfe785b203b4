#include "tavlo/ui/settings/settings_page.h"

#include "quv_ui/src/look.h"
#include "tavlo/core/background_pool.h"
#include "tavlo/core/format.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/app_dirs.h"
#include "tavlo/devices/cash_drawer.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/scale_capture.h"
#include "tavlo/devices/scale_device.h"
#include "tavlo/devices/scale_live.h"
#include "tavlo/devices/serial_port_list.h"
#include "tavlo/devices/touch_keyboard.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/invoice_editor_texts.h"
#include "tavlo/l10n/print_preview_texts.h"
#include "tavlo/l10n/settings_texts.h"
#include "tavlo/services/diag.h"
#include "tavlo/services/error_text.h"
#include "tavlo/services/file_ops.h"
#include "tavlo/services/logo_file.h"
#include "tavlo/services/pdf_service.h"
#include "tavlo/services/print_service.h"
#include "tavlo/services/settings.h"
#include "tavlo/services/table_save_dialogs.h"
#include "tavlo/ui/controls/dialogs.h"
#include "tavlo/ui/controls/print_dialogs.h"
#include "tavlo/ui/controls/widget_picture_files_dialog.h"
#include "tavlo/ui/controls/widget_table_save_dialogs.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/settings/about_section.h"
#include "tavlo/ui/settings/action_end.h"
#include "tavlo/ui/settings/admin_section.h"
#include "tavlo/ui/settings/cash_drawer_section.h"
#include "tavlo/ui/settings/change_password_dialog.h"
#include "tavlo/ui/settings/cust_display_settings.h"
#include "tavlo/ui/settings/delivery_section.h"
#include "tavlo/ui/settings/discounts_section.h"
#include "tavlo/ui/settings/hardware_check_section.h"
#include "tavlo/ui/settings/invoice_style_section.h"
#include "tavlo/ui/settings/items_import_section.h"
#include "tavlo/ui/settings/lists_section.h"
#include "tavlo/ui/settings/login_section.h"
#include "tavlo/ui/settings/logo_section.h"
#include "tavlo/ui/settings/olvane_section.h"
#include "tavlo/ui/settings/pole_display_section.h"
#include "tavlo/ui/settings/print_design_section.h"
#include "tavlo/ui/settings/printer_choice_dialog.h"
#include "tavlo/ui/settings/scale_section.h"
#include "tavlo/ui/settings/settings_lock_body.h"
#include "tavlo/ui/settings/settings_tile.h"
#include "tavlo/ui/settings/shop_section.h"
#include "tavlo/ui/settings/shortcuts_section.h"
#include "tavlo/ui/settings/stores_section.h"
#include "tavlo/ui/settings/tax_section.h"
#include "tavlo/ui/settings/theme_section.h"
#include "tavlo/ui/settings/touch_keyboard_section.h"
#include "tavlo/ui/settings/win_printers_section.h"
#include "tavlo/ui/shell/access_scope.h"
#include "tavlo/ui/shell/error_report.h"
#include "tavlo/ui/shell/shell_timers.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace tavlo {

namespace {

// The 29 sections in the page's order, with the catalogue member of each title.
struct SettingsSectionRow {
    const char* key;
    QString (*title)(const L&);
};

const SettingsSectionRow settingsSectionRows[] = {
    { "shop", [](const L& l) { return l.shopName(); } },
    { "theme", [](const L& l) { return l.theme(); } },
    { "lists", [](const L& l) { return l.lists(); } },
    { "stores", [](const L& l) { return l.stores(); } },
    { "delivery", [](const L& l) { return l.deliveryMethods(); } },
    { "invoiceStyle", [](const L& l) { return l.invoiceStyle(); } },
    { "hardwareCheck", [](const L& l) { return l.hwCheck(); } },
    { "scale", [](const L& l) { return l.scale(); } },
    { "custDisplay", [](const L& l) { return l.custDisplay(); } },
    { "poleDisplay", [](const L& l) { return l.poleDisplay(); } },
    { "printDesign", [](const L& l) { return l.printDesign(); } },
    { "logo", [](const L& l) { return l.logo(); } },
    { "lineDiscounts", [](const L& l) { return l.lineDiscounts(); } },
    { "tax", [](const L& l) { return l.tax(); } },
    { "login", [](const L& l) { return l.login(); } },
    { "admin", [](const L& l) { return l.adminPassword(); } },
    { "winPrinters", [](const L& l) { return l.windowsPrinters(); } },
    { "backupFolder", [](const L& l) { return l.backupFolder(); } },
    { "cashDrawer", [](const L& l) { return l.cashDrawer(); } },
    { "shortcuts", [](const L& l) { return l.shortcuts(); } },
    { "touchKeyboard", [](const L& l) { return l.touchKeyboard(); } },
    { "backup", [](const L& l) { return l.backup(); } },
    { "olvaneData", [](const L& l) { return l.olvaneData(); } },
    { "maintenance", [](const L& l) { return l.maintenance(); } },
    { "diagnostics", [](const L& l) { return l.diagnostics(); } },
    { "importItems", [](const L& l) { return l.importItems(); } },
    { "deleteItems", [](const L& l) { return l.deleteTransactions(); } },
    { "sampleData", [](const L& l) { return l.sampleData(); } },
    { "about", [](const L& l) { return l.about(); } },
};

// One print over the current settings and the program's print service.
PdfService settingsPdf(QWidget* page)
{
    AppScope& scope = AppScope::of(page);
    return PdfService(scope.settings(),
        std::make_shared<SystemPrintService>(std::make_shared<WidgetPrintDialogs>(ContextX::control(page))));
}

} // namespace

SettingsPage::SettingsPage(LockLevel level, QWidget* parent)
    : Page(parent)
    , _level(level)
{
    setObjectName(QStringLiteral("settingsPage"));
    _makeTexts();
    _build();
    if (AppScope* scope = AppScope::find(this)) {
        connect(scope, &AppScope::changed, this, &SettingsPage::_follow);
        connect(scope, &AppScope::databaseChanged, this, &SettingsPage::_reads);
    }
    _follow();
}

SettingsPage::~SettingsPage()
{
    // Live weighing, while it runs, takes a port, protocol or preset changed here.
    if (!_scaleChanged || !_scaleSettings || !_scaleLive)
        return;
    if (_scaleLive->running())
        _scaleLive->restart(ScaleDeviceConfig::fromSettings(*_scaleSettings));
}

QStringList SettingsPage::sectionKeys()
{
    QStringList keys;
    for (const SettingsSectionRow& row : settingsSectionRows)
        keys << QString::fromLatin1(row.key);
    return keys;
}

QString SettingsPage::sectionTitle(const L& l, const QString& key)
{
    for (const SettingsSectionRow& row : settingsSectionRows) {
        if (key == QLatin1String(row.key))
            return row.title(l);
    }
    return {};
}

void SettingsPage::_makeTexts()
{
    const Settings& s = settings();
    const L& texts = l();
    for (int n = 1; n <= 3; ++n)
        _header.at(n - 1) = s.printHeader(n);
    const std::optional<QString> footer1 = s.printFooter(1);
    _footer[0] = footer1 ? *footer1 : PrintPreviewTexts::thanks.of(texts);
    _footer[1] = s.printFooter(2).value_or(QString());
    _shop = s.shopName();
    _phone = s.phone();
    _saleTax = Fmt::qty(s.saleTaxRate());
    _buyTax = Fmt::qty(s.purchaseTaxRate());
    _marginL = Fmt::qty(s.printMarginL());
    _marginR = Fmt::qty(s.printMarginR());
    _marginTop = Fmt::qty(s.printMarginTop());
    _cutFeed = QString::number(s.printCutFeed());
    _a4Margin = Fmt::qty(s.a4Margin());
}

QString SettingsPage::marginText(const QString& side) const
{
    if (side == QLatin1String("left"))
        return _marginL;
    if (side == QLatin1String("right"))
        return _marginR;
    return _marginTop;
}

void SettingsPage::setMarginText(const QString& side, const QString& text)
{
    if (side == QLatin1String("left"))
        _marginL = text;
    else if (side == QLatin1String("right"))
        _marginR = text;
    else
        _marginTop = text;
}

double SettingsPage::numberOr(const QString& text, double fallback)
{
    return Fmt::parse(text).value_or(fallback);
}

void SettingsPage::markScaleChanged()
{
    _scaleChanged = true;
    AppScope& scope = AppScope::of(this);
    _scaleSettings = &scope.settings();
    _scaleLive = &scope.devices().scaleLive();
}

void SettingsPage::_build()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* inner = new QWidget;
    // The fold scope first: the sections find their controller when they are first polished.
    _fold = new FoldHost(QStringLiteral("settings"), inner);
    column->addWidget(_fold);
    auto* innerColumn = new QVBoxLayout(inner);
    innerColumn->setContentsMargins(0, 0, 0, 0);
    innerColumn->setSpacing(0);
    _bar = new quv::QuvAppBar(QString(), quv::QuvAppBarOptions().withActions({ new FoldAllButton }));
    _bar->setObjectName(QStringLiteral("settingsAppBar"));
    _bar->setBackVisible(true);
    connect(_bar, &quv::QuvAppBar::backPressed, this, &Page::closeIfTop);
    innerColumn->addWidget(_bar);
    // The list lies over the bar's shadow and covers it; the effect would still render the bar
    // and blur it again each time the list's top repaints, which a fold's every frame does.
    if (QGraphicsEffect* shadow = _bar->graphicsEffect())
        shadow->setEnabled(false);

    _scroll = new QScrollArea;
    _scroll->setObjectName(QStringLiteral("settingsScroll"));
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    innerColumn->addWidget(_scroll, 1);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("settingsList"));
    // In place before the sections come: the scroll area polishes what it is given, and a
    // section decides its fold state, from the page's scope, when it is polished.
    _scroll->setWidget(list);
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(16, 16, 16, 16);
    listColumn->setSpacing(0);

    _progress = new QProgressBar;
    _progress->setObjectName(QStringLiteral("settingsBusy"));
    _progress->setRange(0, 0);
    _progress->setTextVisible(false);
    _progress->setFixedHeight(4);
    // Its place stays when hidden: a busy run that moved every section down and back would
    // repaint the whole list twice.
    QSizePolicy keepsPlace = _progress->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    _progress->setSizePolicy(keepsPlace);
    _progress->hide();

    QList<QWidget*> flat { _progress };
    const L& texts = l();
    const QList<QWidget*> bodies = _bodies();
    const QStringList keys = sectionKeys();
    for (int i = 0; i < keys.size(); ++i) {
        flat << new FoldHeading(sectionTitle(texts, keys[i]), keys[i]);
        flat << bodies[i];
    }
    const QList<QWidget*> folded = foldSections(
        flat, [this](const QString& key, const QList<QWidget*>& body) { return _lockBody(key, body); });
    for (QWidget* w : folded) {
        listColumn->addWidget(w);
        if (auto* section = qobject_cast<FoldSection*>(w))
            _sections.insert(section->sectionKey(), section);
    }
    // Room under the about tile.
    listColumn->addSpacing(32);
    listColumn->addStretch(1);
}

QList<QWidget*> SettingsPage::_bodies()
{
    QList<QWidget*> out;
    for (const QString& key : sectionKeys()) {
        if (key == QLatin1String("shop")) {
            out << new ShopSection(this);
        } else if (key == QLatin1String("theme")) {
            out << new ThemeSection(this);
        } else if (key == QLatin1String("lists")) {
            out << new ListsSection(this);
        } else if (key == QLatin1String("stores")) {
            out << new StoresSection(this);
        } else if (key == QLatin1String("delivery")) {
            out << new DeliverySection(this);
        } else if (key == QLatin1String("invoiceStyle")) {
            out << new InvoiceStyleSection;
        } else if (key == QLatin1String("printDesign")) {
            out << new PrintDesignSection(this);
        } else if (key == QLatin1String("logo")) {
            out << new LogoSection(this);
        } else if (key == QLatin1String("lineDiscounts")) {
            out << new DiscountsSection;
        } else if (key == QLatin1String("tax")) {
            out << new TaxSection(this);
        } else if (key == QLatin1String("winPrinters")) {
            out << new WinPrintersSection(this);
        } else if (key == QLatin1String("cashDrawer")) {
            out << new CashDrawerSection(this);
        } else if (key == QLatin1String("poleDisplay")) {
            out << new PoleDisplaySettings;
        } else if (key == QLatin1String("scale")) {
            out << new ScaleSection(this);
        } else if (key == QLatin1String("custDisplay")) {
            out << new CustDisplaySettings(this);
        } else if (key == QLatin1String("shortcuts")) {
            out << new ShortcutsSection;
        } else if (key == QLatin1String("touchKeyboard")) {
            out << new TouchKeyboardSection(this);
        } else if (key == QLatin1String("login")) {
            out << new LoginSection(this);
        } else if (key == QLatin1String("admin")) {
            out << new AdminSection(this);
        } else if (key == QLatin1String("about")) {
            out << new AboutSection;
        } else if (QWidget* health = _healthBody(key)) {
            out << health;
        } else if (key == QLatin1String("olvaneData")) {
            out << new OlvaneSection(this);
        } else if (key == QLatin1String("importItems")) {
            out << new ItemsImportSection(this);
        } else if (key == QLatin1String("hardwareCheck")) {
            out << new HardwareCheckSection(this);
        } else {
            // Every key has its section; an unknown one stays empty rather than shifting the rest.
            out << new QWidget;
        }
    }
    return out;
}

QList<QWidget*> SettingsPage::_lockBody(const QString& key, const QList<QWidget*>& body)
{
    // Each section brings one body widget; the lock body shows it or the locked row.
    return { new SettingsLockBody(this, key, body.value(0)) };
}

bool SettingsPage::isLocked(const QString& key) const
{
    if (_level == LockLevel::admin)
        return false;
    // Its action asks for the admin password itself, whatever the stored set holds.
    if (key == QLatin1String("deleteItems"))
        return false;
    return SettingsLock::locked(settings(), key);
}

QFuture<bool> SettingsPage::unlock()
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    step(
        SettingsLock::askAdmin(this),
        [this, promise](bool right) {
            if (right)
                _setLevel(LockLevel::admin);
            promise->addResult(right);
            promise->finish();
        },
        [promise](const std::exception_ptr&) {
            promise->addResult(false);
            promise->finish();
        });
    return promise->future();
}

SettingsTile* SettingsPage::listTile(const QString& key, const QString& objectName, char32_t icon,
    const QString& title, std::function<void(QWidget* from)> open)
{
    auto* tile = new SettingsTile(icon, title);
    tile->setObjectName(objectName);
    tile->setLocked(isLocked(key));
    connect(tile, &QAbstractButton::clicked, this, [this, key, open] { openTile(key, open); });
    return tile;
}

void SettingsPage::openTile(const QString& key, const std::function<void(QWidget* from)>& open)
{
    if (!isLocked(key)) {
        open(this);
        return;
    }
    step(
        unlock(),
        [this, key, open](bool) {
            if (!isVisible() || isLocked(key))
                return;
            open(this);
        },
        [](const std::exception_ptr&) {});
}

void SettingsPage::run(const std::function<QFuture<void>()>& action)
{
    _busy = true;
    _progress->show();
    _rereadAll();
    const auto end = [this] {
        _busy = false;
        _progress->hide();
        // The action may have changed or replaced the database: read it anew.
        _readsFor = nullptr;
        _reads();
        _rereadAll();
    };
    QFuture<void> started;
    try {
        started = action();
    } catch (...) {
        started = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    step(started, end, [end](const std::exception_ptr&) { end(); });
}

void SettingsPage::testPrint()
{
    run([this] { return settingsPdf(this).testRoll(settings().shopName()); });
}

void SettingsPage::marginTest()
{
    run([this] { return settingsPdf(this).marginTestRoll(); });
}

void SettingsPage::openDrawer()
{
    QPointer<SettingsPage> self(this);
    run([this, self] {
        const ActionEnd sent;
        // The message only once the port or the spooler has the pulse; a failure goes to the
        // runner, which shows the drawer's own error instead.
        step(
            CashDrawer::kick(settings()),
            [self, sent] {
                if (self)
                    ContextX::snack(self, EditorTexts::drawerSent.of(self->l()));
                sent.finish();
            },
            sent.failure());
        return sent.future();
    });
}

namespace {

// A map as one log text, its keys in order: "{method: osk, visible: true}".
QString mapText(const QVariantMap& map)
{
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it)
        parts << it.key() + QStringLiteral(": ") + it.value().toString();
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

} // namespace

void SettingsPage::testKeyboard()
{
    QPointer<SettingsPage> self(this);
    run([this, self] {
        const ActionEnd done;
        const auto fail = done.failure();
        step(
            TouchKeyboard::instance().showNow(),
            [this, self, done, fail] {
                // The wait runs on the event loop: the page stays usable, its long actions off.
                ShellTimers::current().start(keyboardTestMs, this, [this, self, done, fail] {
                    step(
                        TouchKeyboard::instance().state(),
                        [self, done](const QVariantMap& state) {
                            Diag::log(QStringLiteral("keyboard"), QStringLiteral("test: ") + mapText(state));
                            if (self) {
                                const L& texts = self->l();
                                if (state.value(QStringLiteral("visible")).toBool()) {
                                    // The host names what runs; one that does not runs Windows' own.
                                    QString name = state.value(QStringLiteral("keyboard")).toString();
                                    if (name.isEmpty())
                                        name = state.value(QStringLiteral("method")).toString()
                                                == QLatin1String("osk")
                                            ? QStringLiteral("osk")
                                            : QStringLiteral("TabTip");
                                    ContextX::snack(
                                        self, SettingsTexts::keyboardUp.of(texts) + name + QLatin1Char(')'));
                                } else {
                                    ContextX::snack(self, SettingsTexts::keyboardNotShown.of(texts));
                                }
                            }
                            done.finish();
                        },
                        fail);
                });
            },
            fail);
        return done.future();
    });
}

void SettingsPage::readScale()
{
    QPointer<SettingsPage> self(this);
    run([this, self] {
        ScaleLive& live = AppScope::of(this).devices().scaleLive();
        const bool running
            = live.state() == QLatin1String("live") || live.state() == QLatin1String("opening");
        QFuture<ScaleRead> reading = running && live.last()
            ? QtFuture::makeReadyFuture(*live.last())
            : ScaleDevice::read(ScaleDeviceConfig::fromSettings(settings()));
        const ActionEnd done;
        step(
            reading,
            [self, done](const ScaleRead& r) {
                Diag::log(QStringLiteral("scale"),
                    QStringLiteral("test read: ") + ScaleCapture::readingText(r) + QStringLiteral(" · ")
                        + r.detail + QStringLiteral(" · raw ") + r.raw);
                if (self)
                    self->_scaleReply
                        = ScaleSection::replyText(self->l(), r, self->settings().scaleDecimals());
                done.finish();
            },
            done.failure());
        return done.future();
    });
}

void SettingsPage::captureScale()
{
    QPointer<SettingsPage> self(this);
    run([this, self] {
        const ScaleDeviceConfig config = ScaleDeviceConfig::fromSettings(settings());
        const ActionEnd done;
        const auto fail = done.failure();
        step(
            AppScope::of(this).devices().scaleLive().capture(config),
            [this, self, done, config, fail](const QByteArray& bytes) {
                if (bytes.isEmpty()) {
                    ContextX::snack(self, SettingsTexts::captureNothing.of(l()));
                    done.finish();
                    return;
                }
                const QDateTime at = QDateTime::currentDateTime();
                // About 115 KB in 10 s at 115200 baud: the dump is made off the UI thread.
                QFuture<QByteArray> text = QtConcurrent::run(&backgroundPool(),
                    [bytes, config, at] { return ScaleCapture::text(bytes, config, at).toUtf8(); });
                const qsizetype count = bytes.size();
                step(
                    text,
                    [this, self, done, fail, count, at](const QByteArray& utf8) {
                        std::shared_ptr<TableSaveDialogs> dialogs = _saveDialogs
                            ? _saveDialogs
                            : std::make_shared<WidgetTableSaveDialogs>(control());
                        step(
                            dialogs->chooseSavePath(QString(), ScaleCapture::fileName(at.toMSecsSinceEpoch()),
                                QStringLiteral("txt")),
                            [this, self, done, utf8, count, dialogs](const std::optional<QString>& path) {
                                if (path)
                                    FileOps::real().writeFlushed(*path, utf8);
                                // Said also when the dialog was cancelled: the recording was made.
                                ContextX::snack(self,
                                    SettingsTexts::captureSaved.of(l()) + QString::number(count)
                                        + SettingsTexts::captureBytes.of(l()));
                                done.finish();
                            },
                            fail);
                    },
                    fail);
            },
            fail);
        return done.future();
    });
}

void SettingsPage::chooseLogo()
{
    std::shared_ptr<PictureFilesDialog> pictures
        = _pictures ? _pictures : std::make_shared<WidgetPictureFilesDialog>(control());
    const QStringList patterns { QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
        QStringLiteral("*.webp") };
    step(
        pictures->openPictures(SettingsTexts::logoPictures.of(l()), patterns),
        [this](const QStringList& chosen) {
            if (chosen.isEmpty() || chosen.first().isEmpty())
                return;
            const QString source = chosen.first();
            FileOps* files = _logoFiles ? _logoFiles : &FileOps::real();
            QPointer<SettingsPage> self(this);
            run([this, self, source, files] {
                auto done = std::make_shared<QPromise<void>>();
                done->start();
                step(
                    LogoFile::adopt(source, db::AppDirs::supportDir(), *files),
                    [self, done](const QString& target) {
                        if (self) {
                            Settings& s = self->settings();
                            s.setLogoPath(target);
                            // Prepares the logo for the first print; it logs its own failure.
                            PdfService::warmLogo(s);
                        }
                        done->finish();
                    },
                    [self, done](const std::exception_ptr& error) {
                        // A refused picture is no fault: it says why, and the old logo stays.
                        try {
                            if (error)
                                std::rethrow_exception(error);
                        } catch (const LogoRefusedError& refused) {
                            if (self) {
                                const UiText& why = refused.reason() == LogoRefusedError::Reason::tooBig
                                    ? SettingsTexts::logoTooBig
                                    : SettingsTexts::logoNotPicture;
                                ContextX::snack(self, why.of(self->l()));
                            }
                            done->finish();
                            return true;
                        } catch (...) {
                        }
                        if (error)
                            done->setException(error);
                        done->finish();
                        return true;
                    });
                return done->future();
            });
        },
        [](const std::exception_ptr&) {});
}

void SettingsPage::chooseSystemPrinter(bool receipt)
{
    const QFuture<QList<InstalledPrinter>> listed
        = _printerLister ? _printerLister() : WinPrinters::installed();
    step(
        listed,
        [this, receipt](const QList<InstalledPrinter>& printers) {
            const L& texts = l();
            const QString title = receipt ? texts.receiptPrinter() : texts.a4Printer();
            step(
                PrinterChoiceDialog::choose(control(), title, printers),
                [this, receipt, printers](const std::optional<QString>& id) {
                    if (!id)
                        return;
                    const QString name = PrinterChoiceDialog::nameOf(printers, *id);
                    if (receipt)
                        settings().setReceiptPrinter(*id, name);
                    else
                        settings().setA4Printer(*id, name);
                },
                [](const std::exception_ptr&) {});
        },
        [](const std::exception_ptr&) {});
}

const std::optional<QStringList>& SettingsPage::ports()
{
    if (!_ports && _portListing == 0)
        _listPorts();
    return _ports;
}

void SettingsPage::refreshPorts()
{
    _listPorts();
}

void SettingsPage::_listPorts()
{
    const quint64 listing = ++_portListing;
    QFuture<QStringList> listed;
    try {
        listed = listSerialPorts(AppScope::of(this).devices(), _portLister);
    } catch (...) {
        listed = QtFuture::makeExceptionalFuture<QStringList>(std::current_exception());
    }
    step(
        listed,
        [this, listing](const QStringList& names) {
            if (listing != _portListing)
                return;
            _ports = names;
            _rereadAll();
        },
        [this, listing](const std::exception_ptr&) {
            // The pickers stop waiting: what was listed before stays, else none is offered.
            if (listing != _portListing || _ports)
                return;
            _ports = QStringList();
            _rereadAll();
        });
}

void SettingsPage::changePassword()
{
    const Settings& s = settings();
    // A page opened with the admin password replaces the login password without the current one.
    const bool askCurrent = s.hasPassword() && !(s.hasAdmin() && _level == LockLevel::admin);
    ChangePasswordDialog::open(this, askCurrent);
}

void SettingsPage::setAdminPassword()
{
    step(
        SettingsLock::setAdmin(this),
        [this](bool set) {
            if (set)
                _setLevel(LockLevel::admin);
        },
        [](const std::exception_ptr&) {});
}

void SettingsPage::changeAdminPassword()
{
    act(SettingsLock::setAdmin(this), [](bool) {});
}

void SettingsPage::pickLocks()
{
    act(SettingsLock::pickLocks(this), [] {});
}

void SettingsPage::newRecoveryCode()
{
    act(SettingsLock::newRecoveryCode(this), [] {});
}

void SettingsPage::removeAdminPassword()
{
    act(confirm(control(), SettingsTexts::removeAdminAsk.of(l())), [this](bool ok) {
        if (ok)
            settings().clearAdmin();
    });
}

void SettingsPage::setDeliveryActive(qint64 natId, bool active)
{
    db::EmpProfCompanion row;
    row.natId = natId;
    row.isActive = active ? 1 : 0;
    _deliveryWrite(db().savePayMethod(row));
}

void SettingsPage::deleteDelivery(qint64 natId)
{
    _deliveryWrite(db().deletePayMethod(natId));
}

void SettingsPage::addDelivery()
{
    AppScope& scope = AppScope::of(this);
    if (!scope.host())
        return;
    const L& texts = scope.l();
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("deliveryAddDialog"));
    const QString title
        = SettingsTexts::add.of(texts) + QStringLiteral(" - ") + SettingsTexts::delivery.of(texts);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    auto* caption = new QLabel(SettingsTexts::name.of(texts));
    column->addWidget(caption);
    auto* name = new QLineEdit;
    name->setObjectName(QStringLiteral("deliveryName"));
    name->setAccessibleName(caption->text());
    caption->setBuddy(name);
    column->addWidget(name);
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* cancel = box->addButton(SettingsTexts::cancel.of(texts), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("quvKind", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    QPushButton* save = box->addButton(SettingsTexts::save.of(texts), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("okButton"));
    save->setProperty("quvKind", QStringLiteral("filled"));
    save->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(box);
    name->setFocus();
    auto answer = runDialog<QString>(
        *scope.host(), dialog,
        [name](int code) { return code == QDialog::Accepted ? name->text().trimmed() : QString(); },
        QString());
    step(
        answer,
        [this](const QString& chosen) {
            if (chosen.isEmpty() || !isVisible())
                return;
            db::EmpProfCompanion row;
            row.aNa = chosen;
            row.tp = 50;
            _deliveryWrite(db().savePayMethod(row));
        },
        [](const std::exception_ptr&) {});
}

template <typename T> void SettingsPage::_deliveryWrite(QFuture<T> write)
{
    // Not caught here: the stream shows what was stored, a failure goes to the error bar.
    step(
        std::move(write), [](auto&&...) {},
        [](const std::exception_ptr& error) {
            if (error)
                ErrorReport::report(error);
            return true;
        });
}

void SettingsPage::load()
{
    _readsFor = &db();
    ++_readsMade;
    QPointer<SettingsPage> self(this);
    fetch(db().unitsList(), [this](const std::vector<db::Unit>& units) {
        _units = units;
        _rereadAll();
    });
    keep(db().watchStores(
        this,
        [self](const std::vector<db::Store>& stores) {
            if (!self)
                return;
            self->_stores = stores;
            self->_rereadAll();
        },
        streamFailure()));
    keep(db().watchDeliveryMethods(
        this,
        [self](const std::vector<db::PayMethod>& methods) {
            if (!self)
                return;
            self->_deliveries = methods;
            self->_rereadAll();
        },
        streamFailure()));
    _readLink();
}

void SettingsPage::showEvent(QShowEvent* event)
{
    Page::showEvent(event);
    if (_prepared)
        return;
    _prepared = true;
    // Once the page stands and the loop is idle, a turn each: what the first opening of the two
    // display sections, the costliest to lay out, would build and measure in its frame.
    QTimer::singleShot(0, this, [this] {
        if (auto* pole = findChild<PoleDisplaySettings*>()) {
            pole->prepare();
            _layOutAhead(pole);
        }
        QTimer::singleShot(0, this, [this] {
            if (auto* display = findChild<CustDisplaySettings*>())
                _layOutAhead(display);
        });
    });
}

void SettingsPage::_layOutAhead(QWidget* body)
{
    // A body the user opened already, or one whose section is not laid out yet, is left alone.
    QWidget* lock = body->parentWidget();
    QWidget* holder = lock ? lock->parentWidget() : nullptr;
    if (body->isVisible() || !body->layout() || !holder || holder->width() <= 0)
        return;
    body->ensurePolished();
    // The width it opens at: the lock body around it has no margins.
    const int width = holder->width();
    body->resize(width, body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height());
    body->layout()->activate();
}

void SettingsPage::_reads()
{
    // Before the first show the first load makes them.
    if (loads() == 0)
        return;
    if (_readsFor == &db())
        return;
    refresh();
}

void SettingsPage::_follow()
{
    const L& texts = l();
    _bar->setTitle(texts.settings());
    for (auto it = _sections.cbegin(); it != _sections.cend(); ++it) {
        it.value()->setTitle(sectionTitle(texts, it.key()));
        it.value()->setIcon(isLocked(it.key()) ? lockGlyph : 0);
    }
    _footerFollowsLanguage();
}

void SettingsPage::_footerFollowsLanguage()
{
    if (settings().printFooter(1))
        return;
    const QString wanted = PrintPreviewTexts::thanks.of(l());
    if (_footer[0] == wanted)
        return;
    QPointer<SettingsPage> self(this);
    // After the current frame, when it still holds.
    QTimer::singleShot(0, this, [self] {
        if (!self || self->settings().printFooter(1))
            return;
        self->_footer[0] = PrintPreviewTexts::thanks.of(self->l());
        self->_rereadAll();
    });
}

void SettingsPage::_setLevel(LockLevel level)
{
    if (level == _level)
        return;
    _level = level;
    _follow();
    _rereadAll();
}

void SettingsPage::raiseDataGen()
{
    ++_dataGen;
    _readsFor = nullptr;
    _reads();
    _rereadAll();
}

void SettingsPage::_rereadAll()
{
    for (SettingsSection* section : findChildren<SettingsSection*>())
        section->reread();
}

} // namespace tavlo
