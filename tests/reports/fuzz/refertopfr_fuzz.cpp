// Any result-file bytes give a brake-test report in every edition, without a fault.

#include "platform/inifile.h"
#include "reports/refertofreni.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Qt keeps the font faces, shaping tables and glyphs it loads for the whole run and frees some of
// them only at its own exit: those caches are not leaks of the report. Stacks through these
// libraries are cut short (they have no frame pointers), so they are named by library.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6Gui.so\nleak:libfreetype.so\nleak:libharfbuzz.so\nleak:libfontconfig.so\n";
}

// The report draws its logos with the system's fonts, which need a GUI application, as in the
// program; the offscreen platform keeps the target headless. One report of each edition is built
// before the fuzzing, so the fonts are loaded once, before any input.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    static const uint8_t vuoto[30] = {};
    for (size_t n = 0; n < sizeof vuoto; ++n)
        LLVMFuzzerTestOneInput(vuoto, n);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::IniFile ini;
    ini.loadBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    referto::TDATIREFERTOFRENI d;
    d.risultato = referto::leggiRisultatoFreni(ini);
    d.VEICOLO4WD = size % 2 == 1;
    d.CATEGORIA = size % 3 == 0 ? QStringLiteral("MOTO") : QStringLiteral("AUTO");
    d.NRUOTE = static_cast<int>(size % 5);
    d.ASSERUOTASINGOLA = 2;
    for (auto ed : {referto::Edizione::Base, referto::Edizione::UK, referto::Edizione::Serba}) {
        auto r = referto::nuovoRefertoFreni(ed, d);
        const referto::Documento doc = r->crea();
        (void)doc.pagine();
    }
    return 0;
}
