// Exchange, camera, motorcycle and weather folders, derived from the configuration row.
//
// Three blocks compute them: the start-up, the model application and the confirmed
// configuration; they differ in how the country edition and the mode choose the layout.
#include "store/dm.h"
#include "app/forminiziale.h"
#include "platform/paths.h"

#include <QDir>

namespace {

// Sub-folders of the input (IN) and output (OUT) folders for the brake-test (PFR) and
// weight (PES) files.
struct Disposizione {
    const char* inPfr;
    const char* outPfr;
    const char* inPes;
    const char* outPes;
};

constexpr Disposizione kDiretta{"DIR_PFR", "DIR_PFR", "DIR_PES", "DIR_PES"};
constexpr Disposizione kRete{"ESITO", "ESITO", "ESITO", "ESITO"};
constexpr Disposizione kPaese3{"CG", "RES", "CG", "RES"};

// Default of an empty camera folder: under IN for the direct layout, under OUT for the
// network one.
enum class Camera { Diretta, Rete };

// The weather folder that direct mode requires when the configured one is not a DIR_MET
// folder.
constexpr const char* kDirMeteoDefault = "C:/MCTC/DIR_MET";

TDBTable& configurazione()
{
    return DM->CONFIGURAZIONE;
}

QString colonna(const char* nome)
{
    return configurazione().fieldByName(nome).asString();
}

void scriviColonna(const char* nome, const QString& valore)
{
    TDBTable& conf = configurazione();
    conf.edit();
    conf.fieldByName(nome).setAsString(valore);
    conf.post();
}

void disposizione(TFORMINIZIALE& f, const Disposizione& d)
{
    const QString in = colonna("INPUTMCTC");
    const QString out = colonna("OUTPUTMCTC");
    f.MCTC_DIR_IN_PFR = platform::joinPath(in, d.inPfr);
    f.MCTC_DIR_OUT_PFR = platform::joinPath(out, d.outPfr);
    f.MCTC_DIR_IN_PES = platform::joinPath(in, d.inPes);
    f.MCTC_DIR_OUT_PES = platform::joinPath(out, d.outPes);
}

void cameraDefault(Camera c)
{
    if (!colonna("OUTPUTCLK").isEmpty())
        return;
    scriviColonna("OUTPUTCLK", c == Camera::Diretta ? platform::joinPath(colonna("INPUTMCTC"), "DIR_WCAM")
                                                    : platform::joinPath(colonna("OUTPUTMCTC"), "WCAM_1"));
}

void passoCamera(TFORMINIZIALE& f)
{
    const QString clk = colonna("OUTPUTCLK");
    if (!clk.isEmpty()) {
        const QString path = platform::toLocalSeparators(clk);
        if (!QDir(path).exists())
            QDir().mkpath(path);
    }
    f.MCTC_DIR_WEBCAM = clk;
}

QString modalita()
{
    return colonna("MODALITAMCTC").toUpper();
}

int paese()
{
    return configurazione().fieldByName("PAESE").asInteger();
}

bool pronto()
{
    if (!DM || !configurazione().active())
        return false;
    if (configurazione().eof())
        configurazione().first();
    return !configurazione().eof();
}

} // namespace

void TFORMINIZIALE::cartelleMoto()
{
    if (!pronto())
        return;
    const QString inMoto = colonna("INPUTMOTO");
    const QString outMoto = colonna("OUTPUTMOTO");
    MOTO_DIR_IN_PFR = inMoto.isEmpty() ? MCTC_DIR_IN_PFR : inMoto;
    MOTO_DIR_OUT_PFR = outMoto.isEmpty() ? MCTC_DIR_OUT_PFR : outMoto;
    MOTO_DIR_IN_PES = inMoto.isEmpty() ? MCTC_DIR_IN_PES : inMoto;
    MOTO_DIR_OUT_PES = outMoto.isEmpty() ? MCTC_DIR_OUT_PES : outMoto;
}

void TFORMINIZIALE::cartelleAvvio()
{
    if (!pronto())
        return;
    const QString modo = modalita();
    const bool p3 = paese() == 3;
    if (modo == "DIR") {
        disposizione(*this, p3 ? kPaese3 : kDiretta);
        cameraDefault(Camera::Diretta);
        passoCamera(*this);
    } else if (modo == "RETE") {
        if (p3) {
            disposizione(*this, kPaese3);
        } else {
            disposizione(*this, kRete);
            cameraDefault(Camera::Rete);
        }
        passoCamera(*this);
    } else if (modo == "NORDIVA") {
        if (p3)
            disposizione(*this, kPaese3);
        passoCamera(*this);
    }
    cartelleMoto();

    DIR_METEO = colonna("DIRMETEO");
    if (modo == "DIR" && !DIR_METEO.toUpper().contains("DIR_MET")) {
        scriviColonna("DIRMETEO", kDirMeteoDefault);
        DIR_METEO = kDirMeteoDefault;
    }
}

void TFORMINIZIALE::cartelleApplicaConfigurazione()
{
    if (!pronto())
        return;
    const QString modo = modalita();
    if (modo == "DIR") {
        disposizione(*this, kDiretta);
        cameraDefault(Camera::Diretta);
        passoCamera(*this);
    } else if (modo == "RETE") {
        disposizione(*this, kRete);
        cameraDefault(Camera::Rete);
        passoCamera(*this);
    }
    cartelleMoto();
    DIR_METEO = colonna("DIRMETEO");
}

void TFORMINIZIALE::cartelleConfigurazione()
{
    if (!pronto())
        return;
    const QString modo = modalita();
    const bool p3 = paese() == 3;
    if (modo == "DIR" || modo == "RETE") {
        if (p3) {
            disposizione(*this, kPaese3);
        } else {
            const bool diretta = modo == "DIR";
            disposizione(*this, diretta ? kDiretta : kRete);
            cameraDefault(diretta ? Camera::Diretta : Camera::Rete);
            passoCamera(*this);
        }
    } else if (modo == "NORDIVA") {
        disposizione(*this, kPaese3);
        passoCamera(*this);
    }
    cartelleMoto();
    DIR_METEO = colonna("DIRMETEO");
}
