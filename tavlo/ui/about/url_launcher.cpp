/*
 * Hands a valid address to QDesktopServices and wraps the yes or no in an already finished future,
 * through one shared launcher.
 */
#include "tavlo/ui/about/url_launcher.h"

#include <QDesktopServices>

namespace tavlo {

namespace {
class DesktopUrlLauncher : public UrlLauncher {
public:
    QFuture<bool> open(const QUrl& address) override
    {
        return QtFuture::makeReadyFuture(address.isValid() && QDesktopServices::openUrl(address));
    }
};
} // namespace

UrlLauncher& UrlLauncher::system()
{
    static DesktopUrlLauncher launcher;
    return launcher;
}

} // namespace tavlo
