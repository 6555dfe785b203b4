#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QPalette>

namespace {

// Start-up code sets application-wide state (writing direction, palette, style sheet, font); each
// test starts from the state the binary started with, whatever order the tests run in.
class ApplicationStateReset : public ::testing::EmptyTestEventListener {
public:
    ApplicationStateReset()
        : _direction(QApplication::layoutDirection())
        , _palette(QApplication::palette())
        , _font(QApplication::font())
        , _styleSheet(qApp->styleSheet())
    {
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        QApplication::setLayoutDirection(_direction);
        if (qApp->styleSheet() != _styleSheet)
            qApp->setStyleSheet(_styleSheet);
        QApplication::setPalette(_palette);
        QApplication::setFont(_font);
    }

private:
    Qt::LayoutDirection _direction;
    QPalette _palette;
    QFont _font;
    QString _styleSheet;
};

} // namespace

// Every test binary gets a QApplication, so that notices queued to the UI thread, widgets and
// fonts work as in the program.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName("QUV");
    QApplication::setApplicationName("TavloTests");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ApplicationStateReset);
    return RUN_ALL_TESTS();
}
