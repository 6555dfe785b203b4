#include "tavlo/ui/settings/settings_page.h"

#include "quv_ui/src/look.h"
#include "tavlo/db/app_database.h"
#include "tavlo/db/catalogue/catalogue_db.h"
#include "tavlo/db/ledger/ledger_db.h"
#include "tavlo/db/stock/stock_db.h"
#include "tavlo/devices/device_set.h"
#include "tavlo/devices/serial_port_list.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/l10n/print_preview_texts.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/fold.h"
#include "tavlo/ui/settings/about_section.h"
#include "tavlo/ui/settings/admin_section.h"
#include "tavlo/ui/settings/backup_folder_section.h"
#include "tavlo/ui/settings/backup_section.h"
#include "tavlo/ui/settings/cash_drawer_section.h"
#include "tavlo/ui/settings/cust_display_settings.h"
#include "tavlo/ui/settings/delete_section.h"
#include "tavlo/ui/settings/delivery_section.h"
#include "tavlo/ui/settings/diagnostics_section.h"
#include "tavlo/ui/settings/discounts_section.h"
#include "tavlo/ui/settings/hardware_check_section.h"
#include "tavlo/ui/settings/invoice_style_section.h"
#include "tavlo/ui/settings/items_import_section.h"
#include "tavlo/ui/settings/lists_section.h"
#include "tavlo/ui/settings/login_section.h"
#include "tavlo/ui/settings/logo_section.h"
#include "tavlo/ui/settings/maintenance_section.h"
#include "tavlo/ui/settings/olvane_section.h"
#include "tavlo/ui/settings/pole_display_section.h"
#include "tavlo/ui/settings/print_design_section.h"
#include "tavlo/ui/settings/sample_data_section.h"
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
#include "tavlo/ui/shell/tavlo_app.h"

#include <QGraphicsEffect>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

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

} // namespace

SettingsPage::SettingsPage(LockLevel level, QWidget* parent)
    : Page(parent)
    , _level(level)
{
    setObjectName(QStringLiteral("settingsPage"));
    _makeTexts();
    _build();
    // Every section is made with the page: each busy change and list that arrives reads them all
    // again, and a search of the page's widgets for them each time cost more than the reads.
    for (SettingsSection* section : findChildren<SettingsSection*>())
        _readers << section;
    if (AppScope* scope = AppScope::find(this)) {
        connect(scope, &AppScope::changed, this, &SettingsPage::_follow);
        connect(scope, &AppScope::databaseChanged, this, &SettingsPage::_reads);
    }
    _follow();
}

SettingsPage::~SettingsPage() = default;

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
    _texts.takeFrom(settings(), l());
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
        } else if (key == QLatin1String("backupFolder")) {
            out << new BackupFolderSection(this);
        } else if (key == QLatin1String("backup")) {
            out << new BackupSection(this);
        } else if (key == QLatin1String("maintenance")) {
            out << new MaintenanceSection(this);
        } else if (key == QLatin1String("diagnostics")) {
            out << new DiagnosticsSection(this);
        } else if (key == QLatin1String("deleteItems")) {
            out << new DeleteSection(this);
        } else if (key == QLatin1String("sampleData")) {
            out << new SampleDataSection(this);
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
            // A failure goes on to the page's route; the caller hears "no".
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
    // The unlock always answers: a closed question is a "no".
    act(unlock(), [this, key, open](bool) {
        if (!isVisible() || isLocked(key))
            return;
        open(this);
    });
}

void SettingsPage::run(const std::function<QFuture<void>()>& action)
{
    _busy = true;
    _progress->show();
    _rereadAll();
    const auto end = [this] {
        _busy = false;
        _progress->hide();
        // The action may have changed or replaced the database: read it anew. A new load reads
        // the sections again itself.
        _readsFor = nullptr;
        const int made = _readsMade;
        _reads();
        if (_readsMade == made)
            _rereadAll();
    };
    QFuture<void> started;
    try {
        started = action();
    } catch (...) {
        started = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    // A failure goes on to the page's route once the runner has ended.
    step(started, end, [end](const std::exception_ptr&) { end(); });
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

void SettingsPage::load()
{
    _readsFor = &db();
    ++_readsMade;
    QPointer<SettingsPage> self(this);
    fetch(db().catalogue().unitsList(), [this](const std::vector<db::Unit>& units) {
        _units = units;
        _rereadAll();
    });
    keep(db().stock().watchStores(
        this,
        [self](const std::vector<db::Store>& stores) {
            if (!self)
                return;
            self->_stores = stores;
            self->_rereadAll();
        },
        streamFailure()));
    keep(db().ledger().watchDeliveryMethods(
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

void SettingsPage::_readLink()
{
    // "Not linked" until the link of the database now in use has been read.
    _link.reset();
    _rereadAll();
    fetch(OlvaneLink::read(db()), [this](const std::optional<OlvaneLink>& link) {
        _link = link;
        _rereadAll();
    });
}

std::pair<SettingsFrame::Step, SettingsFrame::Step> SettingsPage::swapSteps()
{
    if (closeStep && reopenStep)
        return { closeStep, reopenStep };
    // The shell closes the file and reopens it for every screen once it is swapped.
    QPointer<TavloApp> root(TavloApp::of(this, false));
    if (!root)
        return {};
    return { [root] { return root ? root->closeDatabase() : QtFuture::makeReadyFuture(); },
        [root] { return root ? root->reopenDatabase() : QtFuture::makeReadyFuture(); } };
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
    if (_texts.footer(1) == wanted)
        return;
    QPointer<SettingsPage> self(this);
    // After the current frame, when it still holds.
    QTimer::singleShot(0, this, [self] {
        if (!self || self->settings().printFooter(1))
            return;
        self->_texts.setFooter(1, PrintPreviewTexts::thanks.of(self->l()));
        self->_rereadAll();
    });
}

void SettingsPage::openAll()
{
    _setLevel(LockLevel::admin);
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
    for (const QPointer<SettingsSection>& section : std::as_const(_readers)) {
        if (section)
            section->reread();
    }
}

} // namespace tavlo
