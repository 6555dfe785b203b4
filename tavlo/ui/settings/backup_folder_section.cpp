/*
 * Shows the automatic backup folder in a read-only field and lets the user choose or clear it.
 * Both actions only write the setting; the field, its caption and the clear button are filled from
 * the settings in render. The field keeps the whole path apart from the text on display, which it
 * cuts anew whenever the path or its own size changes.
 */
#include "tavlo/ui/settings/backup_folder_section.h"

#include "quv_ui/src/symbols.h"
#include "tavlo/l10n/app_localizations.h"
#include "tavlo/services/settings.h"
#include "tavlo/ui/controls/theme_text.h"
#include "tavlo/ui/settings/folder_picker.h"
#include "tavlo/ui/settings/settings_controls.h"
#include "tavlo/ui/settings/settings_frame.h"
#include "tavlo/ui/shell/access_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavlo {

namespace {
constexpr char32_t folderGlyph = 0xE2C8; // folder_open
} // namespace

PathField::PathField(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    // A path reads from left to right even when the interface language runs the other way, so the
    // field does not follow the direction of the application.
    setLayoutDirection(Qt::LeftToRight);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The text shown is cut to the room; the field asks for none of its own.
    setMinimumWidth(80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PathField::setPath(const QString& path)
{
    // The whole path has to be kept here because text() holds only the cut form. _fit always
    // starts from it, so a field that grows wider shows more of the path again.
    _path = path;
    setToolTip(path);
    _fit();
}

void PathField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    _fit();
}

void PathField::_fit()
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The style tells how much of the field is left for text once its frame is taken off. With a
    // content width of 200 and no text margins, 196 pixels remain for the path; with a content
    // width of 3 the sum is -1, which std::max raises to 0.
    const QRect room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // The line edit keeps 2 pixels free on each side of its text.
    const int width = room.width() - textMargins().left() - textMargins().right() - 4;
    setText(fontMetrics().elidedText(_path, Qt::ElideRight, std::max(0, width)));
    // setText leaves the cursor at the end; back at 0, the field shows the start of the path.
    setCursorPosition(0);
}

BackupFolderSection::BackupFolderSection(SettingsFrame* settingsFrame, QWidget* parent)
    : SettingsSection(QStringLiteral("backupFolder"), settingsFrame, parent)
{
    setObjectName(QStringLiteral("section.backupFolder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _hint = settingsHint(QStringLiteral("set.backupFolderHint"));
    column->addWidget(_hint);
    column->addSpacing(8);
    _caption = settingsCaption(QStringLiteral("set.backupFolderCaption"));
    column->addWidget(_caption);
    column->addSpacing(4);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _field = new PathField;
    _field->setObjectName(QStringLiteral("set.backupFolder"));
    _caption->setBuddy(_field);
    row->addWidget(_field, 1);
    _choose = settingsButton(QStringLiteral("set.chooseFolder"), QStringLiteral("tonal"), folderGlyph);
    row->addWidget(_choose);
    _clear = new QToolButton;
    _clear->setObjectName(QStringLiteral("set.clearFolder"));
    _clear->setIcon(quv::QuvSymbols::icon(quv::Sym::close, ThemeText::primary()));
    _clear->setIconSize(QSize(20, 20));
    _clear->setMinimumSize(40, 40);
    _clear->setAutoRaise(true);
    row->addWidget(_clear);
    column->addLayout(row);

    connect(_choose, &QPushButton::clicked, this, [this] { chooseBackupFolder(); });
    connect(_clear, &QToolButton::clicked, this, [this] { clearBackupFolder(); });
}

QVariant BackupFolderSection::read(const Settings& settings) const
{
    return QVariantList { settings.locale(), settings.backupDir() };
}

void BackupFolderSection::render(const Settings& settings)
{
    const L& texts = l();
    _hint->setText(texts.backupFolderHint());
    _caption->setText(texts.backupFolder());
    _field->setAccessibleName(texts.backupFolder());
    // An empty setting means that no folder is chosen. The field then gets the word for none as
    // its path, so path() returns that word as well, and the clear button is hidden.
    const QString folder = settings.backupDir();
    _field->setPath(folder.isEmpty() ? texts.none() : folder);
    _choose->setText(texts.chooseFolder());
    _clear->setVisible(!folder.isEmpty());
}

void BackupFolderSection::chooseBackupFolder()
{
    // A picker supplied by the frame goes first; otherwise a widget-based one is made here. The
    // step captures the shared pointer, which keeps the picker alive while its chooser is open.
    const std::shared_ptr<FolderPicker> given = frame() ? frame()->seams().folderPicker : nullptr;
    std::shared_ptr<FolderPicker> picker = given ? given : std::make_shared<WidgetFolderPicker>(control());
    flow()
        .then([this, picker] { return picker->chooseFolder(l().backupFolder()); })
        .then([this](const std::optional<QString>& folder) {
            // Nothing is stored when the chooser gave no folder or an empty one, or when the frame
            // is no longer shown by the time the answer arrives.
            if (!folder || folder->isEmpty() || !frameShown())
                return;
            // A folder that cannot be written is taken: the device check and the backup say so.
            settings().setBackupDir(*folder);
        })
        .start();
}

void BackupFolderSection::clearBackupFolder()
{
    settings().setBackupDir(QString());
}

} // namespace tavlo
