#include "platform/applicazione.h"
#include "platform/owneractivation.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QLocale>
#include <gtest/gtest.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace {

// The tests of a suite run in one process: each still gets a program folder and a temp
// folder of its own, made before the fixture is set up and removed after it is torn down,
// so no test sees the files another left behind.
class CartellaPerTest : public ::testing::EmptyTestEventListener {
public:
    explicit CartellaPerTest(QString base) : base_(std::move(base)) {}

    void OnTestStart(const ::testing::TestInfo&) override
    {
        cartella_ = std::make_unique<QTemporaryDir>(base_ + "/test-XXXXXX");
        qputenv("TARVISK_HOME", cartella_->path().toLocal8Bit());
        qputenv("TMPDIR", cartella_->path().toLocal8Bit());
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        qputenv("TARVISK_HOME", base_.toLocal8Bit());
        qputenv("TMPDIR", base_.toLocal8Bit());
        cartella_.reset();
    }

private:
    QString base_;
    std::unique_ptr<QTemporaryDir> cartella_;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Every test process gets its own program folder and temp folder (and every test one
    // inside it, above).
    QTemporaryDir home;
    home.setAutoRemove(true);
    qputenv("TARVISK_HOME", home.path().toLocal8Bit());
    qputenv("TMPDIR", home.path().toLocal8Bit());
    qunsetenv("TARVISK_PORTS");
    ::testing::UnitTest::GetInstance()->listeners().Append(new CartellaPerTest(home.path()));
    // As the program does: an exception of a handler is caught where the event is delivered.
    platform::Applicazione app(argc, argv);
    // As the program does: a dialog closed gives the activation back to its owner.
    platform::OwnerActivation::install();
    // Under a locale with the decimal comma (scripts/test.sh), check that the C library
    // really has it: a locale that is not installed falls back to C without a word.
    if (qEnvironmentVariableIsSet("TARVISK_EXPECT_DECIMAL_COMMA")) {
        const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
        if (std::string(std::localeconv()->decimal_point) != "," || QLocale::system().decimalPoint() != QLatin1Char(',')) {
            std::fprintf(stderr, "the locale %s is not in effect (decimal point \"%s\")\n", numeric.c_str(),
                         std::localeconv()->decimal_point);
            return 1;
        }
    }
    // As the program does: numbers the C library reads and writes use "." whatever the
    // locale; everything else keeps the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
