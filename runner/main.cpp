#include "runner/main_window.h"
#include "tavlo/app_main.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("QUV"));
    QApplication::setApplicationName(QStringLiteral("Tavlo"));
    // Arabic is the default language, so the whole program starts right to left.
    QApplication::setLayoutDirection(Qt::RightToLeft);

    tavlo::runner::MainWindow window;
    tavlo::AppHost host;
    host.window = &window;
    host.arguments = QApplication::arguments().mid(1);
    if (tavlo::appMain(host) != 0)
        return 1;
    window.show();
    return application.exec();
}
