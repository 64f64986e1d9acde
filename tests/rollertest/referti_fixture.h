#pragma once
// A two-axle car with its parking brake on the rear axle, a finished test's results and
// the configuration the result files read; and the independent readers the file tests use
// (the exchange-file loader and Python's configparser).

#include "firmachiave.h"
#include "provacomune/consegna.h"
#include "provacomune/scrittorereferti.h"
#include "stato/programma.h"
#include "testutil.h"
#include "vehicle/filemisura.h"

#include <QDate>
#include <QStringList>

#include <memory>

namespace referti {

struct Prova {
    std::unique_ptr<TPROGRAMMA> programma = std::make_unique<TPROGRAMMA>();
    std::unique_ptr<TRISULTATIASSETOTALE> risultati = std::make_unique<TRISULTATIASSETOTALE>();
    TDATIREFERTO dati;

    Prova()
    {
        TPROGRAMMA& p = *programma;
        VEICOLO& v = p.VEICOLOINESAME;
        v.TARGA = "AB123CD";
        v.TELAIO = "ZFA12300000123456";
        v.TIPOVEICOLO = "LEGGERO";
        v.CATEGORIAINT = "M1";
        v.CATEGORIA = "AUTO";
        v.AZIONAMENTOFRENOSTAZ = "MECCANICO";
        v.FRENOSERVIZIO = "PEDALE";
        v.FRENOSOCCORSO = "SERVIZIO";
        v.IMPIANTOFRENOSERVIZIO = "IDRAULICO";
        v.IMPIANTOFRENOSTAZIONAMENTO = "MECCANICO";
        v.IMPIANTOFRENOSOCCORSO = "IDRAULICO";
        v.AUTORIZZATOALTRAINO = true;
        v.FRENOSTAZ = "2";
        v.TIPOFRENOSTAZ = "MANO";
        v.POSASSISTAZIONAMENTO = "NS";
        v.DATAPRIMAIMM = QDate(1899, 12, 30).daysTo(QDate(2015, 3, 1));
        v.PORTRIMO = 1200;
        v.NUMASSI = 2;
        v.NRUOTE = 4;
        v.OPERATORE = "ROSSI";
        v.NOMEFILE = "PR000123";
        p.STAZIONAMENTO = true;
        p.PROVAUFFICIALE = true;
        p.TIPOIMPIANTO = "AUTO";
        p.VERSIONESOFTWARE = "1.0.0.1";
        p.VERSIONE_FIRMWARE = 200;
        p.PROTOCOLLO = "PR000123";
        p.SOGLIAEFFSERVIZIO = 50;
        p.SOGLIAEFFFRENOSTAZ = 16;
        p.SOGLIAEFFSOCCORSO = 25;
        p.SOGLIADISSSERVIZIO = 30;
        p.SOGLIADISSFRENOSTAZ = 30;
        p.SOGLIADISSSOCCORSO = 30;
        p.SOGLIAEFFFRENOSTAZCOMB = 12;
        p.SOGLIAFORZAPEDALE = 500;
        p.SOGLIAFORZASTAZ = 400;
        p.SOGLIAFORZALEVA = 200;
        p.SOGLIADERIVA = 7;
        p.EFFTOTSERVIZIO = 68;
        p.EFFTOTSOCCORSO = 34.25;
        p.EFFTOTSTAZIONAMENTO = 21;
        p.EFFTOTSTAZIONAMENTOCOMB = 11;
        p.TOTPROVEDAFARE = 3;
        p.DATIAMBIENTALIINS.PRESSIONE = "1013";
        p.DATIAMBIENTALIINS.TEMPERATURA = "18";
        p.DATIAMBIENTALIINS.UMIDITA = "55";
        p.DATISOS.MARCA = "ORVANE";
        p.DATISOS.MODELLO = "SU1";
        p.DATISOS.NUMSERIE = "77";
        p.DATIDER.MARCA = "ORVANE";
        p.DATIDER.MODELLO = "DR2";
        p.DATIDER.NUMSERIE = "88";
        // front service, rear service, rear parking
        passo(1, 4100, 4000, 2600, 2500, 12, 350);
        passo(2, 2900, 3000, 1700, 1800, 6, 330);
        passo(3, 2950, 3050, 1100, 1000, 10, 260);
        (*risultati)[3].STAZIONAMENTO = true;
        dati.TIPOPFR = "RB4000";
        dati.MODELLOSTAMPA = "RB 4000 T";
        dati.OMOLOGAZIONE = "OM1234";
        dati.NUMSERIE = "0042";
        dati.DATASCADENZA = QDate(2027, 6, 30);
        dati.MODALITAMCTC = "dir";
        dati.LIMITI_SOGLIADISSFRENOSTAZ = 30;
        dati.LIMITI_SOGLIADISSSOCCORSO = 30;
        dati.finemisura = QTime(9, 41, 7);
        dati.valoriEusama = {71, 69, 58, 61};
        dati.sbilanciamento = {3, 5};
        dati.derivaFinaleMKM = {2, -3};
    }

    void passo(int k, int pesosx, int pesodx, int frenosx, int frenodx, int diss, int ped)
    {
        TRISULTATIASSE& r = (*risultati)[k];
        r.PESOSX = pesosx;
        r.PESODX = pesodx;
        r.PESODINSX = pesosx - 100;
        r.PESODINDX = pesodx - 100;
        r.FRENOSX = frenosx;
        r.FRENODX = frenodx;
        r.FRENODISS = diss;
        r.PED1 = ped;
        r.PED2 = ped / 2;
        r.EFFSX = 60 + k;
        r.EFFDX = 61 + k;
        r.OVALIZZAZIONESX = k;
        r.OVALIZZAZIONEDX = k + 1;
        r.FORZAPARASSITASX = 100 + k;
        r.FORZAPARASSITADX = 110 + k;
        r.INIZIOMISURA = (9 * 3600 + 30 * 60 + 10 * k) / 86400.0;
        r.FINEMISURA = (9 * 3600 + 31 * 60 + 10 * k) / 86400.0;
    }

    TSCRITTOREREFERTI scrittore() { return TSCRITTOREREFERTI(*programma, *risultati, dati); }
};

// The places and signing identity of a delivery of the test: fresh work, output and input
// folders, the test key, "DIR" mode, the approval number "OM1234" and the booking
// PR000123.AC2 in the input folder, whose path it returns.
inline QString preparaConsegna(TPROGRAMMA& p, TIMPOSTAZIONICONSEGNA& imp)
{
    imp.CARTELLALAVORO = testutil::freshDir("lavoro");
    p.MCTC_DIR_OUT_PFR = testutil::freshDir("uscita");
    p.MCTC_DIR_IN_PFR = testutil::freshDir("ingresso");
    p.PRIVATEKEY = firmatest::chiave().xml;
    imp.MODALITAMCTC = "DIR";
    imp.OMOLOGAZIONE = "OM1234";
    const QString prenotazione = p.MCTC_DIR_IN_PFR + "/PR000123.AC2";
    testutil::writeFile(prenotazione, "[DatiVeicolo]\r\nTarga=AB123CD\r\n");
    return prenotazione;
}

// The report as the end-of-test keys see it: the PDFs asked for (each written as a stub),
// with the outcome each was given, and the prints.
class RefertoFinto : public IREFERTOPROVA {
public:
    bool esportaPdf(const TPROVAREFERTO& prova, const QString& pdf) override
    {
        pdfs << pdf;
        esiti << prova.dati.TESTPOSITIVO;
        grafici = prova.datigraficofreno;
        indiciGrafici = prova.indicielencodatigrafico;
        testutil::writeFile(pdf, "%PDF-1.4\n");
        return true;
    }
    bool stampa(const TPROVAREFERTO&) override
    {
        ++stampe;
        return true;
    }
    QStringList pdfs;
    QList<bool> esiti;
    const telencodatigrafico* grafici = nullptr;   // the graph store of the last PDF
    const tindicielencodatigrafico* indiciGrafici = nullptr;
    int stampe = 0;
};

// Section and key names in file order, as "Section/Key=value" lines.
inline QStringList comeLoader(const QString& path)
{
    TFILEMISURA m;
    QStringList out;
    if (!CARICA_FILEMISURA(path, "", m))
        return {"<non caricato>"};
    for (int i = 0; i < m.SEZIONICOUNT; ++i)
        for (const TENTRY& e : m.SEZIONI[static_cast<size_t>(i)].ENTRY)
            out << m.SEZIONI[static_cast<size_t>(i)].NOMESEZIONE + "/" + e.NOMEENTRY + "=" + e.VALOREENTRY;
    return out;
}

// The same through Python's configparser, which also checks the line ends: CR LF on every
// line, no bare LF, no trailing empty line.
inline QStringList comePython(const QString& path)
{
    static const char* script = R"(
import configparser, sys
raw = open(sys.argv[1], 'rb').read()
assert raw.endswith(b'\r\n'), 'no CR LF at the end'
assert raw.count(b'\n') == raw.count(b'\r\n'), 'bare LF'
assert raw.count(b'\r') == raw.count(b'\r\n'), 'bare CR'
assert not raw.endswith(b'\r\n\r\n'), 'trailing empty line'
assert b'\r\n\r\n' not in raw, 'empty line'
cp = configparser.ConfigParser(interpolation=None, strict=True, delimiters=('=',))
cp.optionxform = str
cp.read_string(raw.decode('cp1252'))
for s in cp.sections():
    for k, v in cp.items(s):
        sys.stdout.buffer.write((s + '/' + k + '=' + v + '\n').encode('utf-8'))
)";
    QByteArray out;
    if (testutil::run("python3", {"-c", script, path}, &out) != 0)
        return {"<python: " + QString::fromUtf8(out) + ">"};
    QStringList righe = QString::fromUtf8(out).split('\n');
    righe.removeAll(QString());
    return righe;
}

} // namespace referti
