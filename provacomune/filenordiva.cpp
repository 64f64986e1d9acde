// The result files of the alternate vehicle source: values under numeric keys in
// [MESURES], each followed in [CRC] by the checksum of the text written under it; and the
// thresholds written back into the source's vehicle file.

#include "provacomune/scrittorereferti.h"

#include "platform/inifile.h"
#include "provacomune/dissimetriaforze.h"
#include "stato/programma.h"
#include "vehicle/nordiva.h"

#include <cmath>

using namespace formatireferto;

namespace {

// Writes a value and its checksum. Sections stay [MESURES] then [CRC] in key order.
class TMISURENORDIVA {
public:
    void scrivi(const QString& chiave, const QString& valore)
    {
        ini.writeString("MESURES", chiave, valore);
        ini.writeString("CRC", chiave, QString::number(CRC_NORDIVA(valore)));
    }
    void scrivi(const QString& chiave, int valore) { scrivi(chiave, QString::number(valore)); }
    platform::IniFile ini;
};

QString identificazione(const TDATIAPPA& a, const char* tipo)
{
    return a.MARCA + a.MODELLO + a.NUMSERIE + QLatin1String(tipo);
}

int media(int a, int b)
{
    return static_cast<int>(std::nearbyint((a + b) / 2.0));
}

} // namespace

bool TSCRITTOREREFERTI::SALVA_FILE_PFR_200_NORD_IVA(const QString& DIR)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const TPROGRAMMA& p = programma;
    TMISURENORDIVA m;
    const int r = slotServizio(2);
    // The parking test of the first axle that has one (axle 1: slot 2, axle 2: slot 3);
    // without one the parking values are 0. Mends a plainly wrong result: read as slot 3 whatever
    // the plan, a car tested for parking on its third axle only reported that axle's
    // service forces as its parking forces.
    int ps = 0;
    for (int a = 1; a <= v.NUMASSI && ps == 0; ++a)
        ps = slotStazionamento(a);
    const TRISULTATIASSE& s1 = slot(1);
    const TRISULTATIASSE& sr = slot(r);
    const TRISULTATIASSE& sp = slot(ps);
    const bool qm = v.VEICOLO4WD;
    auto somma = [](int a, int b) { return static_cast<int>(std::nearbyint(a / 10.0 + b / 10.0)); };

    m.scrivi("0320", "ORVANE" + dati.TIPOPFR + dati.NUMSERIE + ".F");
    m.scrivi("0420", decimi(s1.PESODX));
    m.scrivi("0421", decimi(s1.PESOSX));
    m.scrivi("0422", somma(s1.PESODX, s1.PESOSX));
    m.scrivi("0423", decimi(sr.PESODX));
    m.scrivi("0424", decimi(sr.PESOSX));
    m.scrivi("0425", somma(sr.PESODX, sr.PESOSX));
    m.scrivi("0426", intero(pesoStatico() / 10.0));
    m.scrivi("0427", adesso());
    m.scrivi(qm ? "0432" : "0430", decimi(s1.FRENOSX));
    m.scrivi(qm ? "0433" : "0431", decimi(s1.FRENODX));
    m.scrivi("0434", s1.FRENODISS);
    m.scrivi("0435", qm ? "1" : "0");
    m.scrivi("0436", "1");
    m.scrivi("0437", "1");
    m.scrivi(qm ? "0440" : "0438", decimi(sr.FRENOSX));
    m.scrivi(qm ? "0441" : "0439", decimi(sr.FRENODX));
    m.scrivi("0442", sr.FRENODISS);
    m.scrivi("0443", qm ? "1" : "0");
    m.scrivi("0444", "1");
    m.scrivi("0445", "1");
    m.scrivi("0446", p.EFFTOTSERVIZIO);
    m.scrivi("0450", adesso());
    for (const char* k : {"0451", "0452", "0453", "0454", "0455", "0456"})
        m.scrivi(k, "0");
    m.scrivi("0460", decimi(sp.FRENOSX));
    m.scrivi("0461", decimi(sp.FRENODX));
    m.scrivi("0462", somma(sp.FRENODX, sp.FRENOSX));
    m.scrivi("0463", decimi(sp.FRENOSX));
    m.scrivi("0464", decimi(sp.FRENODX));
    // The summary's parking total: none without the parking test.
    m.scrivi("0465", p.provaStazionamento() ? QString::number(p.EFFTOTSTAZIONAMENTO) : QString());
    m.scrivi("0466", qm ? "1" : "0");
    m.scrivi("0467", "1");
    m.scrivi("0468", adesso());
    m.scrivi("0469", v.FRENOSOCCORSO == "NESSUNO" ? "0" : "1");
    // The summary's secondary total: for a motorcycle first registered from 1 January 2012
    // on it shows the rear-axle efficiency; otherwise the secondary-brake efficiency of a
    // vehicle that has one, as the brake-test file's EffFrenoSoccorso.
    const bool assePosteriore = v.CATEGORIA == QLatin1String("MOTO")
                                && v.DATAPRIMAIMM >= QDate(1899, 12, 30).daysTo(QDate(2012, 1, 1));
    m.scrivi("0470", assePosteriore        ? QString::number(p.EFFASSEPOSTERIORE)
                     : secondarioPresente() ? unDecimale(p.EFFTOTSOCCORSO)
                                            : QString());
    for (const char* k : {"0471", "0472", "0473"})
        m.scrivi(k, "0");
    return salva(m.ini, DIR + "/REFERTO.PFR");
}

bool TSCRITTOREREFERTI::SALVA_FILE_PFR_200_NORD_IVA_PESANTE(const QString& DIR)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const TPROGRAMMA& p = programma;
    TMISURENORDIVA m;
    int W = 0, Wd = 0, D = 0, slotD = 0;
    for (int a = 1; a <= v.NUMASSI; ++a) {
        const int s = slotServizio(a);
        const TRISULTATIASSE& r = slot(s);
        W += r.PESOSX + r.PESODX;
        Wd += r.PESODINSX + r.PESODINDX;
        if (r.FRENODISS > D) {
            D = r.FRENODISS;
            slotD = s;
        }
    }
    const bool qm = v.VEICOLO4WD;
    // Right and left braking forces in tenths (two keys on, with four-wheel drive) and
    // the sum of the two rounded values; right and left efficiencies and their mean.
    auto forze = [&](const QString& c, int primo, const TRISULTATIASSE& r) {
        m.scrivi(c + QString::number(primo + (qm ? 2 : 0)), decimi(r.FRENODX));
        m.scrivi(c + QString::number(primo + (qm ? 3 : 1)), decimi(r.FRENOSX));
        m.scrivi(c + QString::number(primo + 4), decimi(r.FRENODX) + decimi(r.FRENOSX));
    };
    auto efficienze = [&](const QString& c, int primo, const TRISULTATIASSE& r) {
        m.scrivi(c + QString::number(primo), r.EFFDX);
        m.scrivi(c + QString::number(primo + 1), r.EFFSX);
        m.scrivi(c + QString::number(primo + 2), media(r.EFFDX, r.EFFSX));
    };
    m.scrivi("0320", "ORVANE" + dati.TIPOPFR + dati.NUMSERIE + ".F");
    m.scrivi("1000", cifre(p.EFFTOTSERVIZIO, 3));
    m.scrivi("1001", cifre(p.EFFTOTSTAZIONAMENTO, 3));
    m.scrivi("1002", cifre(p.EFFTOTSOCCORSO, 3));
    m.scrivi("1003", cifre(W / 10.0, 5));
    m.scrivi("1004", cifre(Wd / 10.0, 5));
    m.scrivi("1005", cifre(D, 3));
    m.scrivi("1006", cifre(slotD, 2));
    m.scrivi("1007", adesso());
    for (int a = 1; a <= v.NUMASSI; ++a) {
        const TRISULTATIASSE& r = slot(slotServizio(a));
        const QString c = "1" + QString::number(a);
        m.scrivi(c + "00", decimi(r.PESODX));
        m.scrivi(c + "01", decimi(r.PESOSX));
        m.scrivi(c + "02", static_cast<int>(std::nearbyint(r.PESODX / 10.0 + r.PESOSX / 10.0)));
        m.scrivi(c + "03", decimi(r.PESODINDX));
        m.scrivi(c + "04", decimi(r.PESODINSX));
        m.scrivi(c + "05", static_cast<int>(std::nearbyint(r.PESODINSX / 10.0 + r.PESODINDX / 10.0)));
        m.scrivi(c + "06", adesso());
    }
    for (int a = 1; a <= v.NUMASSI; ++a) {
        const TRISULTATIASSE& r = slot(slotServizio(a));
        const QString c = "1" + QString::number(a);
        forze(c, 20, r);
        m.scrivi(c + "25", r.FRENODISS);
        efficienze(c, 26, r);
        m.scrivi(c + "29", calcoloDissimetria(r.EFFSX, r.EFFDX));
        m.scrivi(c + "30", QString());
        m.scrivi(c + "31", QString());
        m.scrivi(c + "32", r.FORZAPARASSITADX / 10);
        m.scrivi(c + "33", r.FORZAPARASSITASX / 10);
        m.scrivi(c + "35", adesso());
        m.scrivi(c + "36", "1");
        m.scrivi(c + "37", "00");
        m.scrivi(c + "38", "1");
        for (int k = 70; k <= 76; ++k)
            m.scrivi(c + QString::number(k), QString());
        if (const int ps = slotStazionamento(a)) {
            const TRISULTATIASSE& st = slot(ps);
            forze(c, 50, st);
            efficienze(c, 55, st);
            m.scrivi(c + "58", adesso());
        }
    }
    return salva(m.ini, DIR + "/REFERTO.PFR");
}

bool TSCRITTOREREFERTI::SALVA_FILE_SOS_200_NORD_IVA(const QString& DIR)
{
    TMISURENORDIVA m;
    m.scrivi("0320", identificazione(programma.DATISOS, ".S"));
    m.scrivi("0410", dati.valoriEusama[0]);
    m.scrivi("0411", dati.valoriEusama[1]);
    m.scrivi("0412", dati.sbilanciamento[0]);
    m.scrivi("0413", dati.valoriEusama[2]);
    m.scrivi("0414", dati.valoriEusama[3]);
    m.scrivi("0415", dati.sbilanciamento[1]);
    m.scrivi("0416", adesso());
    return salva(m.ini, DIR + "/REFERTO.SOS");
}

bool TSCRITTOREREFERTI::SALVA_FILE_DER_200_NORD_IVA(const QString& DIR)
{
    TMISURENORDIVA m;
    m.scrivi("0320", identificazione(programma.DATIDER, ".R"));
    m.scrivi("0401", dati.derivaFinaleMKM[0]);
    m.scrivi("0402", dati.derivaFinaleMKM[1]);
    m.scrivi("0403", adesso());
    return salva(m.ini, DIR + "/REFERTO.DER");
}

bool TSCRITTOREREFERTI::AGGIORNA_LIMITI_CG(const QString& NOMFILE)
{
    const TPROGRAMMA& p = programma;
    platform::IniFile ini;
    ini.load(NOMFILE);   // a missing file starts empty
    auto scrivi = [&](const char* k, const QString& valore) {
        ini.writeString("CARTEGRISE", k, valore);
        ini.writeString("CRC", k, QString::number(CRC_NORDIVA(valore)));
    };
    scrivi("0251", QString::number(p.SOGLIADISSSERVIZIO));
    scrivi("0252", QString::number(p.SOGLIADISSSERVIZIO));
    scrivi("0253", QString::number(p.SOGLIAEFFSERVIZIO));
    scrivi("0254", QString::number(p.SOGLIAEFFFRENOSTAZ));
    if (!p.VEICOLOINESAME.FRENOSOCCORSO.isEmpty())
        scrivi("0255", QString::number(p.SOGLIAEFFSOCCORSO, 'g', 15));   // shortest text: 50, 50.5
    scrivi("0256", QString::number(p.SOGLIADERIVA));
    return salva(ini, NOMFILE);
}
