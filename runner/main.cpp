#include "runner/main_window.h"
#include "tavlo/app_main.h"

#include <QApplication>

#include <memory>

int main(int argc, char** argv)
{
    // The module's application object keeps uncaught errors of event handlers from ending the program.
    std::unique_ptr<QApplication> application(tavlo::createApplication(argc, argv));
    QApplication::setOrganizationName(QStringLiteral("QUV"));
    QApplication::setApplicationName(QStringLiteral("Tavlo"));
    // Arabic is the default language, so the whole program starts right to left.
    QApplication::setLayoutDirection(Qt::RightToLeft);

    auto window = std::make_unique<tavlo::runner::MainWindow>();
    tavlo::AppHost host;
    host.window = window.get();
    host.arguments = QApplication::arguments().mid(1);
    if (tavlo::appMain(host) != 0)
        return 1;
    window->show();
    const int code = application->exec();
    window.reset();
    return code;
}
