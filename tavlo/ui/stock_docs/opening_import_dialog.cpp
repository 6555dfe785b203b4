/*
 * Turns an import plan into a dialog once, in the constructor; the plan is only read there and no
 * reference to it is kept. The merge choice and the list of skipped rows are built only when the
 * plan has repeated items or issues. The choice itself lives in _merge, which setMerge() changes
 * for the buttons and for callers alike, and answer() gives it out only together with an accepted
 * result.
 */
#include "tavlo/ui/stock_docs/opening_import_dialog.h"
#include "tavlo/ui/controls/fitting_scroll.h"

#include "quv_ui/src/palette.h"
#include "tavlo/core/ui_texts.h"
#include "tavlo/l10n/count_texts.h"
#include "tavlo/l10n/stock_docs_texts.h"
#include "tavlo/ui/controls/hint_text.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tavlo {

namespace {

// A null `colour` leaves the palette as it is. Font and palette are changed on copies and set
// back, since the label's own are read only; WindowText is the role a QLabel draws its text with.
QLabel* openingImportLabel(const QString& key, const QString& text, bool bold, const QColor* colour)
{
    auto* label = new QLabel(text);
    label->setObjectName(key);
    label->setWordWrap(true);
    if (bold) {
        QFont font = label->font();
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
    }
    if (colour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *colour);
        label->setPalette(palette);
    }
    return label;
}

} // namespace

OpeningImportDialog::OpeningImportDialog(const L& l, const CountImportPlan& plan, QWidget* parent)
    : QDialog(parent)
{
    namespace OT = OpeningTexts;
    namespace CT = CountTexts;
    setObjectName(QStringLiteral("openingImportDialog"));
    setLayoutDirection(l.isEnglish() ? Qt::LeftToRight : Qt::RightToLeft);
    setWindowTitle(OT::importTitle.of(l));
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(OT::importTitle.of(l));
    heading->setObjectName(QStringLiteral("dialogTitle"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(20);
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    outer->addWidget(heading);

    // Only the texts scroll. The heading and the buttons are added to the outer layout, so Import
    // and Cancel stay in reach however long the list of skipped rows gets.
    auto* scroll = new FittingScroll;
    scroll->setObjectName(QStringLiteral("dialogScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    column->addWidget(new HintText(&l, OT::importFormat.of(l)));
    column->addWidget(openingImportLabel(QStringLiteral("openingImport.summary"),
        CT::importSummary.of(l,
            { QString::number(plan.counted), QString::number(plan.lines.size()),
                QString::number(plan.issues.size()) }),
        true, nullptr));

    // Without repeated items there is nothing to choose: both buttons stay null and _merge keeps
    // its starting value, sum.
    if (plan.repeated() > 0) {
        auto* choice = new QHBoxLayout;
        choice->setSpacing(0);
        // A button group is exclusive by default, so checking one segment unchecks the other.
        auto* group = new QButtonGroup(this);
        _sum = new QPushButton(CT::mergeSum.of(l));
        _sum->setObjectName(QStringLiteral("openingImport.sum"));
        _last = new QPushButton(CT::mergeLast.of(l));
        _last->setObjectName(QStringLiteral("openingImport.last"));
        for (QPushButton* button : { _sum, _last }) {
            button->setCheckable(true);
            button->setProperty("quvKind", QStringLiteral("segment"));
            group->addButton(button);
            choice->addWidget(button, 1);
        }
        // Agrees with the starting value of _merge; change the two together. setChecked() does not
        // emit clicked, so setMerge() does not run here.
        _sum->setChecked(true);
        connect(_sum, &QPushButton::clicked, this, [this] { setMerge(CountMerge::sum); });
        connect(_last, &QPushButton::clicked, this, [this] { setMerge(CountMerge::last); });
        column->addLayout(choice);
        auto* repeated
            = new HintText(&l, UiTexts::openingRepeated.of(l, { QString::number(plan.repeated()) }));
        repeated->setObjectName(QStringLiteral("openingImport.repeated"));
        column->addWidget(repeated);
    }

    if (!plan.issues.empty()) {
        // The labels get this colour by address, which is fine as it outlives the calls and the
        // helper copies it into each palette.
        const QColor error = quv::C::danger();
        column->addWidget(
            openingImportLabel(QStringLiteral("openingImport.skipped"), CT::skippedRows.of(l), true, &error));
        // With 12 issues the first 8 are listed and the line for more follows; with exactly 8 they
        // are all listed and that line is left out.
        const int shown = std::min<int>(shownIssues, int(plan.issues.size()));
        for (int i = 0; i < shown; ++i) {
            const CountIssue& issue = plan.issues[size_t(i)];
            column->addWidget(openingImportLabel(QStringLiteral("openingImport.issue"),
                CT::issueLine.of(
                    l, { QString::number(issue.row), issue.code, countProblemText(l, issue.problem) }),
                false, &error));
        }
        if (int(plan.issues.size()) > shownIssues)
            column->addWidget(
                openingImportLabel(QStringLiteral("openingImport.more"), CT::more.of(l), false, &error));
    }

    column->addWidget(new HintText(&l, UiTexts::openingImportNote.of(l)));
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // The roles decide what a press does: the reject role leads to rejected() and the accept role
    // to accepted(), which are tied to the dialog's own slots below.
    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(CT::cancel.of(l), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    _import = buttons->addButton(CT::import.of(l), QDialogButtonBox::AcceptRole);
    _import->setObjectName(QStringLiteral("okButton"));
    // A plan with no ready lines has nothing to fill in, so the dialog can then only be dismissed,
    // though the reasons for the skipped rows can still be read.
    _import->setEnabled(!plan.lines.empty());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    setMinimumWidth(420);
}

// The choice is stored even when the buttons were not built, hence the null check. The buttons
// call this on clicked, which setChecked() does not emit, so updating them here does not loop
// back.
void OpeningImportDialog::setMerge(CountMerge merge)
{
    _merge = merge;
    if (_sum && _last) {
        _sum->setChecked(merge == CountMerge::sum);
        _last->setChecked(merge == CountMerge::last);
    }
}

// result() is 0, the same as Rejected, until the dialog is accepted. Asking too early, cancelling
// or pressing Escape therefore gives no answer, even if a segment was pressed before.
std::optional<CountMerge> OpeningImportDialog::answer() const
{
    if (result() == QDialog::Accepted)
        return _merge;
    return std::nullopt;
}

} // namespace tavlo
