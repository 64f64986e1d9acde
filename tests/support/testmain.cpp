#include <QApplication>
#include <QTemporaryDir>
#include <QLocale>
#include <gtest/gtest.h>
#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every test process gets its own program folder and temp folder.
    QTemporaryDir home;
    home.setAutoRemove(true);
    qputenv("TARVISK_HOME", home.path().toLocal8Bit());
    qputenv("TMPDIR", home.path().toLocal8Bit());
    qunsetenv("TARVISK_PORTS");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
