// Exchange, camera, motorcycle and weather folders, derived from the configuration row.
//
// Three blocks compute them: the start-up, the model application and the confirmed
// configuration; they differ in how the country edition and the mode choose the layout.
#include "stato/cartelle.h"

#include "platform/paths.h"
#include "stato/programma.h"
#include "store/dbtable.h"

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

QString colonna(const TDBTable& conf, const char* nome)
{
    return conf.fieldByName(nome).asString();
}

void scriviColonna(TDBTable& conf, const char* nome, const QString& valore)
{
    if (conf.edit() && conf.fieldByName(nome).setAsString(valore) && conf.post())
        return;
    // The refused edit is dropped, so that the row's next write does not carry it.
    const QString errore = conf.lastError();
    conf.cancel();
    throw ErroreCartelle(errore);
}

void disposizione(TPROGRAMMA& f, const TDBTable& conf, const Disposizione& d)
{
    const QString in = colonna(conf, "INPUTMCTC");
    const QString out = colonna(conf, "OUTPUTMCTC");
    f.MCTC_DIR_IN_PFR = platform::joinPath(in, d.inPfr);
    f.MCTC_DIR_OUT_PFR = platform::joinPath(out, d.outPfr);
    f.MCTC_DIR_IN_PES = platform::joinPath(in, d.inPes);
    f.MCTC_DIR_OUT_PES = platform::joinPath(out, d.outPes);
}

void cameraDefault(TDBTable& conf, Camera c)
{
    if (!colonna(conf, "OUTPUTCLK").isEmpty())
        return;
    scriviColonna(conf, "OUTPUTCLK",
                  c == Camera::Diretta ? platform::joinPath(colonna(conf, "INPUTMCTC"), "DIR_WCAM")
                                       : platform::joinPath(colonna(conf, "OUTPUTMCTC"), "WCAM_1"));
}

void passoCamera(TPROGRAMMA& f, const TDBTable& conf)
{
    const QString clk = colonna(conf, "OUTPUTCLK");
    if (!clk.isEmpty()) {
        const QString path = platform::toLocalSeparators(clk);
        if (!QDir(path).exists())
            QDir().mkpath(path);
    }
    f.MCTC_DIR_WEBCAM = clk;
}

QString modalita(const TDBTable& conf)
{
    return colonna(conf, "MODALITAMCTC").toUpper();
}

int paese(const TDBTable& conf)
{
    return conf.fieldByName("PAESE").asInteger();
}

bool pronto(TDBTable& conf)
{
    if (!conf.active())
        return false;
    if (conf.eof())
        conf.first();
    return !conf.eof();
}

} // namespace

bool cartelleMoto(TPROGRAMMA& p, TDBTable& conf)
{
    if (!pronto(conf))
        return false;
    const QString inMoto = colonna(conf, "INPUTMOTO");
    const QString outMoto = colonna(conf, "OUTPUTMOTO");
    p.MOTO_DIR_IN_PFR = inMoto.isEmpty() ? p.MCTC_DIR_IN_PFR : inMoto;
    p.MOTO_DIR_OUT_PFR = outMoto.isEmpty() ? p.MCTC_DIR_OUT_PFR : outMoto;
    p.MOTO_DIR_IN_PES = inMoto.isEmpty() ? p.MCTC_DIR_IN_PES : inMoto;
    p.MOTO_DIR_OUT_PES = outMoto.isEmpty() ? p.MCTC_DIR_OUT_PES : outMoto;
    return true;
}

bool cartelleAvvio(TPROGRAMMA& p, TDBTable& conf)
{
    if (!pronto(conf))
        return false;
    const QString modo = modalita(conf);
    const bool p3 = paese(conf) == 3;
    if (modo == "DIR") {
        disposizione(p, conf, p3 ? kPaese3 : kDiretta);
        cameraDefault(conf, Camera::Diretta);
        passoCamera(p, conf);
    } else if (modo == "RETE") {
        if (p3) {
            disposizione(p, conf, kPaese3);
        } else {
            disposizione(p, conf, kRete);
            cameraDefault(conf, Camera::Rete);
        }
        passoCamera(p, conf);
    } else if (modo == "NORDIVA") {
        if (p3)
            disposizione(p, conf, kPaese3);
        passoCamera(p, conf);
    }
    cartelleMoto(p, conf);

    p.DIR_METEO = colonna(conf, "DIRMETEO");
    if (modo == "DIR" && !p.DIR_METEO.toUpper().contains("DIR_MET")) {
        scriviColonna(conf, "DIRMETEO", kDirMeteoDefault);
        p.DIR_METEO = kDirMeteoDefault;
    }
    return true;
}

bool cartelleApplicaConfigurazione(TPROGRAMMA& p, TDBTable& conf)
{
    if (!pronto(conf))
        return false;
    const QString modo = modalita(conf);
    if (modo == "DIR") {
        disposizione(p, conf, kDiretta);
        cameraDefault(conf, Camera::Diretta);
        passoCamera(p, conf);
    } else if (modo == "RETE") {
        disposizione(p, conf, kRete);
        cameraDefault(conf, Camera::Rete);
        passoCamera(p, conf);
    }
    cartelleMoto(p, conf);
    p.DIR_METEO = colonna(conf, "DIRMETEO");
    return true;
}

bool cartelleConfigurazione(TPROGRAMMA& p, TDBTable& conf)
{
    if (!pronto(conf))
        return false;
    const QString modo = modalita(conf);
    const bool p3 = paese(conf) == 3;
    if (modo == "DIR" || modo == "RETE") {
        if (p3) {
            disposizione(p, conf, kPaese3);
        } else {
            const bool diretta = modo == "DIR";
            disposizione(p, conf, diretta ? kDiretta : kRete);
            cameraDefault(conf, diretta ? Camera::Diretta : Camera::Rete);
            passoCamera(p, conf);
        }
    } else if (modo == "NORDIVA") {
        disposizione(p, conf, kPaese3);
        passoCamera(p, conf);
    }
    cartelleMoto(p, conf);
    p.DIR_METEO = colonna(conf, "DIRMETEO");
    return true;
}
