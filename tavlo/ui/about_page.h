#pragma once

#include "tavlo/db/app_database.h"
#include "tavlo/ui/page.h"

#include <QString>

class QDialog;
class QLabel;
class QPushButton;

namespace quv {
class QuvAppBar;
}

namespace tavlo {

class L;
class UrlLauncher;

// The about page: the logo, name and version, what the product does, how to reach its maker, the
// record counts of this device and, behind a long press on the maker's line, the build number and
// the install id.
class AboutPage : public Page {
    Q_OBJECT
public:
    // How long the maker's line must be held for the build dialog.
    static constexpr int longPressMs = 500;

    explicit AboutPage(QWidget* parent = nullptr);
    // Addresses open through `launcher`, which must outlive the page.
    AboutPage(UrlLauncher* launcher, QWidget* parent);

    // Pushes the page on the navigator above `from`.
    static void open(QWidget* from);

    // "This device holds: items 3  ·  parties 0  ·  …".
    static QString countsText(const L& l, const db::AppDatabase::Counts& counts);

    // Opens an address outside the program; when that fails, shows the address in the snack bar.
    void openAddress(const QString& address);
    // The build dialog, as a long press on the maker's line shows it.
    void showBuild();

    quv::QuvAppBar* appBar() const { return _bar; }
    QLabel* versionLine() const { return _version; }
    QLabel* countsLine() const { return _counts; }
    QLabel* makerLine() const { return _maker; }
    QPushButton* chatButton() const { return _chat; }
    QPushButton* webButton() const { return _web; }

protected:
    void load() override;

private:
    UrlLauncher* _launcher;
    quv::QuvAppBar* _bar = nullptr;
    QLabel* _version = nullptr;
    QLabel* _counts = nullptr;
    QLabel* _maker = nullptr;
    QPushButton* _chat = nullptr;
    QPushButton* _web = nullptr;
};

} // namespace tavlo
