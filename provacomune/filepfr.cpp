// The brake-test file REFERTO.PFR in layouts 200 and 100.

#include "provacomune/scrittorereferti.h"

#include "platform/clock.h"
#include "platform/inifile.h"
#include "stato/programma.h"

using namespace formatireferto;

namespace {
const QString kPF = "ProvaFreni";
// The secondary-brake layout is stored untranslated, so it is compared untranslated. Mends a plainly
// wrong result: compared with its translation, a parking brake that is also the secondary brake was
// not recognised in any language but Italian, and the file judged its imbalance against the
// parking threshold instead of the secondary one.
const QString kStaz = "STAZIONAMENTO";
const QString kNonPresente = "NON PRESENTE";
}

bool TSCRITTOREREFERTI::SALVA_FILE_PFR_200(const QString& DIR)
{
    fileInCorso = TFILEREFERTO::PFR200;
    const VEICOLO& v = programma.VEICOLOINESAME;
    TPROGRAMMA& p = programma;
    platform::IniFile ini;
    bool senzaSforzo = false;
    const bool nonMotoNonCarro = !moto() && !autocarro();
    const bool stazPresente = v.AZIONAMENTOFRENOSTAZ != kNonPresente;
    const QString classe = v.CATEGORIAINT;
    const bool classeDueRuoteEsatta = classe == "L1e" || classe == "L3e" || classe == "L4e";
    const bool senzaSogliaStaz = senzaSogliaDissStaz200();
    auto w = [&](const QString& sez, const QString& k, const QString& val) { ini.writeString(sez, k, val); };
    auto n = [](int x) { return QString::number(x); };

    w(kPF, "Targa", v.TARGA);
    w(kPF, "Marca", marcaPfr200());
    w(kPF, "Tipo", tipoPfr200());
    w(kPF, "NumOmologa", numOmologa200());
    w(kPF, "NumSerie", dati.NUMSERIE);
    w(kPF, "NumVersioneSoftware", p.VERSIONESOFTWARE);
    w(kPF, "DataScadenza", data(dati.DATASCADENZA));
    w(kPF, "TipoProvaFreni", tipoProvaFreni());
    w(kPF, "TipoVeicolo", v.TIPOVEICOLO);
    w(kPF, "CategoriaInternazionale", v.CATEGORIAINT);
    w(kPF, "AzionamentoFrenoStazionamento", v.AZIONAMENTOFRENOSTAZ);
    w(kPF, "AzionamentoFrenoServizio", v.FRENOSERVIZIO);
    if (moto())
        w(kPF, "ImpiantoFrenoMoto", v.IMPIANTOFRENOMOTO);
    if (nonMotoNonCarro)
        w(kPF, "FrenoSoccorso", v.FRENOSOCCORSO);
    w(kPF, "ImpFrenanteServ", v.IMPIANTOFRENOSERVIZIO);
    w(kPF, "ImpFrenanteStaz", stazPresente ? v.IMPIANTOFRENOSTAZIONAMENTO : QString());
    if (nonMotoNonCarro)
        w(kPF, "ImpFrenanteSocc", v.IMPIANTOFRENOSOCCORSO);
    w(kPF, "Soglia%EffServizio", n(p.SOGLIAEFFSERVIZIO));
    if (moto())
        w(kPF, "Soglia%EffFrenoAssePosteriore", n(p.SOGLIAASSEPOSTERIORE));
    w(kPF, "Soglia%EffFrenoStaz", stazPresente ? n(p.SOGLIAEFFFRENOSTAZ) : QString());
    if (nonMotoNonCarro)
        w(kPF, "Soglia%EffSoccorso", unDecimale(p.SOGLIAEFFSOCCORSO));
    w(kPF, "Soglia%DissServizio", classeDueRuoteEsatta ? QString() : n(p.SOGLIADISSSERVIZIO));
    w(kPF, "Soglia%DissFrenoStaz", QString());
    if (!senzaSogliaStaz) {
        if (v.FRENOSOCCORSO == kStaz)
            p.SOGLIADISSFRENOSTAZ = dati.LIMITI_SOGLIADISSFRENOSTAZ;
        w(kPF, "Soglia%DissFrenoStaz", n(p.SOGLIADISSFRENOSTAZ));
    }
    if (nonMotoNonCarro) {
        w(kPF, "Soglia%DissSoccorso", v.FRENOSOCCORSO == kStaz || v.FRENOSOCCORSO == "TT" ? n(p.SOGLIADISSSOCCORSO) : QString());
        w(kPF, "Soglia%EffFrenoStazComb", v.AUTORIZZATOALTRAINO ? n(p.SOGLIAEFFFRENOSTAZCOMB) : QString());
    }
    w(kPF, "SogliaForzaPedale",
      v.FRENOSERVIZIO == "PEDALE" || v.FRENOSERVIZIO == "LEVA1_PEDALE1" ? n(p.SOGLIAFORZAPEDALE) : QString());
    w(kPF, "SogliaForzaStaz",
      stazPresente && v.AZIONAMENTOFRENOSTAZ != "ELETTRICO" ? n(p.SOGLIAFORZASTAZ) : QString());
    if (moto())
        w(kPF, "SogliaForzaLeva",
          v.FRENOSERVIZIO == "LEVA1_LEVA2" || v.FRENOSERVIZIO == "LEVA1_PEDALE1" ? n(p.SOGLIAFORZALEVA) : QString());
    // The service total the summary shows and the verdict of its own line; where a truck's
    // summary also shows an extrapolated efficiency, that is judged on a line of its own,
    // for which this layout has no key. The verdicts of this file are judged from the
    // numbers against the summary's thresholds. Mends a wrong result: taken as the first
    // letter of the verdict as shown, the letter followed the operator's language (a
    // translated "Regolare" / "Irregolare" gives letters other than R and I).
    w(kPF, "EffFrenoServizio", n(p.EFFTOTSERVIZIO));
    w(kPF, "EsitoEffFrenoServizio", esito(p.EFFTOTSERVIZIO >= p.SOGLIAEFFSERVIZIO));
    if (moto()) {
        w(kPF, "EffFrenoAssePosteriore", n(p.EFFASSEPOSTERIORE));
        const bool prima2012 = v.DATAPRIMAIMM < QDate(1899, 12, 30).daysTo(QDate(2012, 1, 1));
        w(kPF, "EsitoEffFrenoAssePosteriore", prima2012 ? "N" : esito(p.EFFASSEPOSTERIORE >= p.SOGLIAASSEPOSTERIORE));
    }
    if (nonMotoNonCarro) {
        // No secondary brake, no value and no verdict: judged from an efficiency never
        // measured (0), a vehicle without one was reported as failing it ("I").
        w(kPF, "EffFrenoSoccorso", secondarioPresente() ? unDecimale(p.EFFTOTSOCCORSO) : QString());
        w(kPF, "EsitoEffFrenoSoccorso", secondarioPresente() ? esito(p.EFFTOTSOCCORSO >= p.SOGLIAEFFSOCCORSO) : QString());
    }
    const bool stazProvato = stazPresente && p.provaStazionamento();
    w(kPF, "EffFrenoStazionamento", stazProvato ? n(p.EFFTOTSTAZIONAMENTO) : QString());
    w(kPF, "EsitoEffFrenoStazionamento", stazProvato ? esito(p.EFFTOTSTAZIONAMENTO >= p.SOGLIAEFFFRENOSTAZ) : QString());
    if (nonMotoNonCarro) {
        const bool comb = stazProvato && v.AUTORIZZATOALTRAINO;
        w(kPF, "EffFrenoStazionamentoComb", comb ? n(p.EFFTOTSTAZIONAMENTOCOMB) : QString());
        w(kPF, "EsitoEffFrenoStazionamentoComb",
          comb ? esito(p.EFFTOTSTAZIONAMENTOCOMB >= p.SOGLIAEFFFRENOSTAZCOMB) : QString());
    }
    const int W = pesoStatico200();
    w(kPF, "MassaVeicolo", intero(W / 9.81));
    w(kPF, "PesoStatico", intero(W));
    if (nonMotoNonCarro)
        w(kPF, "AutorizzatoTraino", v.AUTORIZZATOALTRAINO ? "S" : "N");
    w(kPF, "Veicolo4WD", v.VEICOLO4WD ? "S" : "N");
    w(kPF, "ImpiantoABS", v.IMPIANTOABS ? "S" : "N");
    if (nonMotoNonCarro)
        w(kPF, "MassaRimorchiabile", v.PORTRIMO > 0 ? intero(v.PORTRIMO) : QString());
    w(kPF, "NumTotaleAssi", n(v.NUMASSI));
    w(kPF, "PosAssiStaz", stazPresente ? v.POSASSISTAZIONAMENTO : QString());
    w(kPF, "Note", nota200());
    w(kPF, "PressAtmosferica", p.DATIAMBIENTALIINS.PRESSIONE);
    w(kPF, "TempAmbiente", p.DATIAMBIENTALIINS.TEMPERATURA);
    w(kPF, "UmiditaRelativa", p.DATIAMBIENTALIINS.UMIDITA);
    w(kPF, "NumVersioneProtocollo", "200");
    w(kPF, "DataVersioneProtocollo", "11082009");
    w(kPF, "TipoCollegamento", tipoCollegamento());
    w(kPF, "CircolareApplicata", "21772 del 24/09/2015");
    for (const char* k : {"ChecksumRS", "IDChiaveRS", "DataRegChiaveRS", "ModuloChiaveRS", "EsponenteChiaveRS", "CodErrore"})
        w(kPF, k, QString());
    w(kPF, "DataMisura", data(platform::clock().now().date()));
    w(kPF, "InizioMisura", oraDaFrazione(slot(1).INIZIOMISURA));
    w(kPF, "FineMisura", ora(dati.finemisura));
    w(kPF, "Operatore", v.OPERATORE);

    sezioniAssi200(ini, senzaSforzo);
    w(kPF, "CodErrore", senzaSforzo ? "Sforzo comando non rilevato" : "");
    if (!dati.codiceErrore.isEmpty())
        w(kPF, "CodErrore", dati.codiceErrore);
    if (!salva(ini, DIR + "/REFERTO.PFR"))
        return false;
    cancellaPrenotazioneConsegnata();
    return true;
}

bool TSCRITTOREREFERTI::SALVA_FILE_PFR(const QString& DIR)
{
    fileInCorso = TFILEREFERTO::PFR100;
    const VEICOLO& v = programma.VEICOLOINESAME;
    const TPROGRAMMA& p = programma;
    platform::IniFile ini;
    auto w = [&](const QString& sez, const QString& k, const QString& val) { ini.writeString(sez, k, val); };
    auto n = [](int x) { return QString::number(x); };
    const bool carro = autocarro();
    const bool marcatore = carro || (!moto() && dati.MAREVOLT);

    testata100(ini, kPF);
    w(kPF, "ImpFrenanteServ", v.IMPIANTOFRENOSERVIZIO);
    w(kPF, "ImpFrenanteStaz", v.IMPIANTOFRENOSTAZIONAMENTO);
    if (!moto())
        w(kPF, "ImpFrenanteSocc", v.IMPIANTOFRENOSOCCORSO);
    w(kPF, "Soglia%EffServizio", n(p.SOGLIAEFFSERVIZIO));
    w(kPF, "Soglia%DissServizio", n(p.SOGLIADISSSERVIZIO));
    w(kPF, "Soglia%EffFrenoStaz", n(p.SOGLIAEFFFRENOSTAZ));
    if (sogliaDissStazSempre100())
        w(kPF, "Soglia%DissFrenoStaz", QString());
    if (!moto() || v.NRUOTE > 2)
        w(kPF, "Soglia%DissFrenoStaz", n(p.SOGLIADISSFRENOSTAZ));
    if (!moto()) {
        w(kPF, "Soglia%EffFrenoStazComb", n(p.SOGLIAEFFFRENOSTAZCOMB));
        w(kPF, "Soglia%EffSoccorso", unDecimale(p.SOGLIAEFFSOCCORSO));
        w(kPF, "Soglia%DissSoccorso", n(p.SOGLIADISSSOCCORSO));
    }
    if (marcatore) {
        w(kPF, "Soglia%ResistenzaRotolamento", QString());
        w(kPF, "PressioneRiferimento", QString());
    }
    w(kPF, "SogliaForzaServizio",
      !moto() && v.FRENOSERVIZIO != "PEDALE" ? n(p.SOGLIAFORZALEVA) : n(p.SOGLIAFORZAPEDALE));
    if (moto())
        w(kPF, "SogliaForzaLevaServizio", n(p.SOGLIAFORZALEVA));
    w(kPF, "SogliaForzaStaz", n(p.SOGLIAFORZASTAZ));
    w(kPF, "EffFrenoServizio", n(p.EFFTOTSERVIZIO));
    // Verdicts from the numbers against the thresholds the summary judges by; with
    // extrapolated forces a truck must pass both ways. Mends a plainly wrong result: taken as the
    // first letter of the summary's verdict as shown, the letter followed the operator's
    // language: a translated "Regolare" / "Irregolare" gives letters other than R and I.
    const bool estrapolate = estrapolateNelGiudizio100();
    w(kPF, "EsitoEffFrenoServizio",
      esito(p.EFFTOTSERVIZIO >= p.SOGLIAEFFSERVIZIO && (!estrapolate || p.EFFTOTSERVIZIOESTRAPOLATE >= p.SOGLIAEFFSERVIZIO)));
    if (carro || !moto()) {
        // The secondary brake's total as the summary keeps it (the efficiency, one decimal),
        // and nothing for a vehicle without one: its verdict would judge a brake that is not
        // there.
        w(kPF, "EffFrenoSoccorso", secondarioPresente() ? unDecimale(p.EFFTOTSOCCORSO) : QString());
        w(kPF, "EsitoEffFrenoSoccorso",
          secondarioPresente() ? esito(p.EFFTOTSOCCORSO >= p.SOGLIAEFFSOCCORSO
                                       && (!estrapolate || p.EFFTOTSOCCORSOESTRAPOLATE >= p.SOGLIAEFFSOCCORSO))
                               : QString());
    }
    // A parking brake not tested has no efficiency and no verdict, a truck's neither, nor
    // has a vehicle without a parking-brake axle, which has no parking test (as its summary
    // shows). Mends a plainly wrong result: judged from an efficiency never measured (0), such a
    // parking brake and its combination were reported as failed ("I").
    const bool stazProvato = p.provaStazionamento();
    w(kPF, "EffFrenoStazionamento", stazProvato ? n(p.EFFTOTSTAZIONAMENTO) : QString());
    w(kPF, "EsitoEffFrenoStazionamento", stazProvato ? esito(p.EFFTOTSTAZIONAMENTO >= p.SOGLIAEFFFRENOSTAZ) : QString());
    if (carro || !moto()) {
        const bool comb = v.AUTORIZZATOALTRAINO && stazProvato;
        w(kPF, "EffFrenoStazionamentoComb", comb ? n(p.EFFTOTSTAZIONAMENTOCOMB) : QString());
        w(kPF, "EsitoEffFrenoStazionamentoComb",
          comb ? esito(p.EFFTOTSTAZIONAMENTOCOMB >= p.SOGLIAEFFFRENOSTAZCOMB) : QString());
    }
    if (marcatore)
        w(kPF, "EsitoResistenzaRotolamento", QString());
    w(kPF, "PressAtmosferica", p.DATIAMBIENTALIINS.PRESSIONE);
    w(kPF, "TempAmbiente", p.DATIAMBIENTALIINS.TEMPERATURA);
    w(kPF, "UmiditaRelativa", p.DATIAMBIENTALIINS.UMIDITA);
    w(kPF, "CodErrore", QString());
    w(kPF, "DataMisura", data(platform::clock().now().date()));
    w(kPF, "Operatore", v.OPERATORE);
    w(kPF, "InizioMisura", oraDaFrazione(slot(1).INIZIOMISURA));
    w(kPF, "FineMisura", oraDaFrazione(slot(p.TOTPROVEDAFARE).FINEMISURA));

    sezioniAssi100(ini);
    if (!salva(ini, DIR + "/REFERTO.PFR"))
        return false;
    cancellaPrenotazioneConsegnata();
    return true;
}

bool TSCRITTOREREFERTI::estrapolateNelGiudizio100() const
{
    return autocarro() && programma.FLAG_FORZE_ESTRAPOLATE;
}

bool TSCRITTOREREFERTI::senzaSogliaDissStaz200() const
{
    const QString& classe = programma.VEICOLOINESAME.CATEGORIAINT;
    return classe == "L1e" || classe == "L3e" || classe == "L4e";
}

QString TSCRITTOREREFERTI::nota200() const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const TPROGRAMMA& p = programma;
    // A parking brake present but not tested on the rollers (an electric one, or a
    // four-wheel drive) needs its reason in the note, or the network refuses the file.
    const bool stazPresente = v.AZIONAMENTOFRENOSTAZ != kNonPresente;
    const bool stazProvato = stazPresente && p.provaStazionamento();
    const bool stazNonEseguito = stazPresente && !stazProvato && (v.AZIONAMENTOFRENOSTAZ == "ELETTRICO" || v.VEICOLO4WD);
    return p.NOTAOPERATORE.isEmpty() && stazNonEseguito ? QString("Freno Stazionamento non eseguito") : p.NOTAOPERATORE;
}

void TSCRITTOREREFERTI::sezioniAssi200(platform::IniFile& ini, bool& senzaSforzo)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    TPROGRAMMA& p = programma;
    auto w = [&](const QString& sez, const QString& k, const QString& val) { ini.writeString(sez, k, val); };
    auto n = [](int x) { return QString::number(x); };

    for (int a = 1; a <= v.NUMASSI; ++a) {
        const TRISULTATIASSE& r = slot(slotServizio(a));
        const QString s = QString("DettagliFreniAsse_%1").arg(a);
        const bool ruotaSingola = famigliaDueRuote() || (famigliaTreRuote() && a == v.ASSERUOTASINGOLA);
        const std::pair<const char*, int> undici[] = {
            {"ForzaParrSx", r.FORZAPARASSITASX}, {"ForzaParrDx", r.FORZAPARASSITADX},
            {"ForzaFrenanteSx", r.FRENOSX},      {"ForzaFrenanteDx", r.FRENODX},
            {"Dissimmetria%Dinamica", r.FRENODISS}, {"EsitoDissimmetria%Dinamica", 0},
            {"Irreg%MaxSx", r.OVALIZZAZIONESX},  {"Irreg%MaxDx", r.OVALIZZAZIONEDX},
            {"PesoStaticoSx", r.PESOSX},         {"PesoStaticoDx", r.PESODX},
            {"PesoStaticoAsse", r.PESOSX + r.PESODX},
        };
        for (const auto& [k, val] : undici) {
            QString testo;
            if (!ruotaSingola)
                testo = QLatin1String(k) == QLatin1String("EsitoDissimmetria%Dinamica")
                            ? (r.FRENODISS > p.SOGLIADISSSERVIZIO ? "I" : "R") : n(val);
            w(s, k, testo);
        }
        if (moto()) {
            for (const char* k : {"ForzaParrRuotaSingola", "ForzaFrenanteRuotaSingola", "Irreg%MaxRuotaSingola",
                                  "PesoStaticoRuotaSingola", "PesoDinamicoRuotaSingola"})
                w(s, k, QString());
            if (famigliaDueRuote() || (famigliaTreRuote() && v.NRUOTE == 3 && a == v.ASSERUOTASINGOLA)) {
                const bool destra = r.PESODINSX <= 100;
                w(s, "ForzaParrRuotaSingola", n(destra ? r.FORZAPARASSITADX : r.FORZAPARASSITASX));
                w(s, "ForzaFrenanteRuotaSingola", n(destra ? r.FRENODX : r.FRENOSX));
                w(s, "Irreg%MaxRuotaSingola", n(destra ? r.OVALIZZAZIONEDX : r.OVALIZZAZIONESX));
                w(s, "PesoStaticoRuotaSingola", n(destra ? r.PESODX : r.PESOSX));
                if (famigliaDueRuote())
                    w(s, "PesoDinamicoRuotaSingola", n(r.PESODINSX > 100 ? r.PESODINSX : r.PESODINDX));
            }
        }
        codaServizio200(ini, s, a, r, senzaSforzo);
    }

    sezioniStazionamento200(ini, senzaSforzo);
}

void TSCRITTOREREFERTI::sezioniStazionamento200(platform::IniFile& ini, bool& senzaSforzo)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    TPROGRAMMA& p = programma;
    if (!p.provaStazionamento())
        return;
    const bool nonMotoNonCarro = !moto() && !autocarro();
    const bool pesante = v.TIPOVEICOLO.toUpper() == "PESANTE";
    auto w = [&](const QString& sez, const QString& k, const QString& val) { ini.writeString(sez, k, val); };
    auto n = [](int x) { return QString::number(x); };
    for (int a = 1; a <= v.NUMASSI; ++a) {
        const int k = slotStazionamento(a);
        if (!asseConStazionamento(a) || k == 0)
            continue;
        const TRISULTATIASSE& r = slot(k);
        const QString s = QString("DettagliFrenoStazionamentoAsse_%1").arg(a);
        w(s, "ForzaFrenanteSx", n(r.FRENOSX));
        w(s, "ForzaFrenanteDx", n(r.FRENODX));
        w(s, "SforzoStaz", QString());
        w(s, "SforzoPedale", QString());
        const int c = sforzoStazionamento(r);
        if (c == 0 && v.AZIONAMENTOFRENOSTAZ != "ELETTRICO")
            senzaSforzo = true;
        if (v.TIPOFRENOSTAZ == "MANO")
            w(s, "SforzoStaz", n(c));
        else if (v.TIPOFRENOSTAZ == "PEDALE")
            w(s, "SforzoPedale", n(c));
        if (moto() && !dissimmetriaStazMoto(a)) {
            w(s, "Dissimmetria%Dinamica", QString());
            w(s, "EsitoDissimmetria%Dinamica", QString());
        } else if (!dati.codiceErrore.isEmpty() && tipoProvaFreni() == QLatin1String("PIASTRE")) {
            // A plate test that ended on an error has no parking imbalance to judge (a
            // roller test keeps the imbalance it measured).
            w(s, "Dissimmetria%Dinamica", "0");
            w(s, "EsitoDissimmetria%Dinamica", "I");
        } else {
            w(s, "Dissimmetria%Dinamica", n(r.FRENODISS));
            p.SOGLIADISSFRENOSTAZ = v.FRENOSOCCORSO == kStaz ? dati.LIMITI_SOGLIADISSSOCCORSO
                                                              : dati.LIMITI_SOGLIADISSFRENOSTAZ;
            w(s, "EsitoDissimmetria%Dinamica", r.FRENODISS > p.SOGLIADISSFRENOSTAZ ? "I" : "R");
        }
        if (nonMotoNonCarro)
            w(s, "FrenoSoccorso", v.FRENOSOCCORSO == kStaz ? "S" : "N");
        if (pesante)
            estrapolate200(ini, s, estrapolateStazionamento(a, r));
    }
}

int TSCRITTOREREFERTI::sforzoStazionamento(const TRISULTATIASSE& r) const
{
    return moto() ? r.PED2 : r.PED1;
}

bool TSCRITTOREREFERTI::dissimmetriaStazMoto(int a) const
{
    const QString& classe = programma.VEICOLOINESAME.CATEGORIAINT;
    return classe == "L6e" || classe == "L7e" || classe == "L2e"
           || (classe == "L5e" && a != programma.VEICOLOINESAME.ASSERUOTASINGOLA);
}

void TSCRITTOREREFERTI::estrapolate200(platform::IniFile& ini, const QString& s, const TRISULTATIASSE& r) const
{
    ini.writeString(s, "ForzaSxEstrapolata", intero(r.FRENOESTRAPOLATOSX));
    ini.writeString(s, "ForzaDxEstrapolata", intero(r.FRENOESTRAPOLATODX));
    ini.writeString(s, "P1Linea", pressione200(r.PRESSIONEMASSIMA));
    ini.writeString(s, "P2Cilindri", pressione200(r.PRESSIONEMASSIMA));
}

QString TSCRITTOREREFERTI::pressione200(double pressione) const
{
    return unDecimale(pressione);
}

void TSCRITTOREREFERTI::sezioniAssi100(platform::IniFile& ini)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const TPROGRAMMA& p = programma;
    auto w = [&](const QString& sez, const QString& k, const QString& val) { ini.writeString(sez, k, val); };
    auto n = [](int x) { return QString::number(x); };
    const bool carro = autocarro();
    const bool marcatore = carro || (!moto() && dati.MAREVOLT);

    // Each axle's results come from its own steps of the plan as it was built (the service
    // step, and the parking step after it only when the parking brake was tested). Read as
    // slot n for the service brake and slot n + 1 for the parking brake, a car with its
    // parking brake on axle 1 would report axle 2's service forces from axle 1's parking
    // step; and a parking brake that was not tested would report the next axle's service
    // forces as its own.
    for (int a = 1; a <= v.NUMASSI; ++a) {
        const TRISULTATIASSE& r = slot(slotServizio(a));
        const QString s = QString("DettagliFreniAsse_%1").arg(a);
        w(s, "ForzaParrSx", "0");
        w(s, "ForzaParrDx", "0");
        if (carro) {
            w(s, "ForzaParrSx", n(r.FORZAPARASSITASX));
            w(s, "ForzaParrDx", n(r.FORZAPARASSITADX));
        }
        if (marcatore)
            for (const char* k : {"ForzaSxEstrapolata", "ForzaDxEstrapolata", "P1Linea", "P2Cilindri"})
                w(s, k, QString());
        if (moto()) {
            w(s, "ForzaParRuotaSingola", "0");
            w(s, "ForzaFrenanteRuotaSingola", QString());
            if (v.NRUOTE == 2 || (v.NRUOTE == 3 && a == v.ASSERUOTASINGOLA)) {
                w(s, "ForzaFrenanteRuotaSingola", n(r.PESODINSX <= 100 ? r.FRENODX : r.FRENOSX));
                w(s, "Irreg%MaxRuotaSingola", "0");
            }
        }
        if (!moto() || v.NRUOTE == 4 || (v.NRUOTE >= 3 && a != v.ASSERUOTASINGOLA)) {
            w(s, "ForzaFrenanteSx", n(r.FRENOSX));
            w(s, "ForzaFrenanteDx", n(r.FRENODX));
        }
        if (v.FRENOSERVIZIO != "PEDALE" || moto()) {
            w(s, "SforzoLevaSx", QString());
            w(s, "SforzoLevaDx", QString());
        }
        w(s, "SforzoPedale", QString());
        if (v.FRENOSERVIZIO == "PEDALE") {
            w(s, "SforzoPedale", n(r.PED1));
        } else if (v.FRENOSERVIZIO == "LEVA1_LEVA2" || v.FRENOSERVIZIO == "LEVA1_PEDALE1") {
            if (a == 1) {
                w(s, "SforzoLevaSx", "0");
                w(s, "SforzoLevaDx", n(r.PED2));
            } else if (v.FRENOSERVIZIO == "LEVA1_LEVA2") {
                w(s, "SforzoLevaDx", "0");
                w(s, "SforzoLevaSx", n(r.PED1));
            } else {
                w(s, "SforzoLevaSx", "0");
                w(s, "SforzoLevaDx", "0");
                w(s, "SforzoPedale", n(r.PED1));
            }
        }
        if (!moto() || (v.CATEGORIAINT.toUpper().left(3) != "L4E"
                        && (v.NRUOTE == 4 || (v.NRUOTE == 3 && a != v.ASSERUOTASINGOLA))))
            w(s, "Dissimetria%Dinamica", n(r.FRENODISS));
        w(s, "EsitoDissimetria%Dinamica", r.FRENODISS > p.SOGLIADISSSERVIZIO ? "I" : "R");
        w(s, "Irreg%MaxSx", n(r.OVALIZZAZIONESX));
        w(s, "Irreg%MaxDx", n(r.OVALIZZAZIONEDX));
        if (!moto())
            w(s, "FrenoSoccorso", "S");
        else
            w(s, "Irreg%MaxRuotaSingola", "0");
    }

    for (int a = 1; a <= v.NUMASSI; ++a) {
        const int k = slotStazionamento(a);
        if (k == 0)
            continue;
        const TRISULTATIASSE& r = slot(k);
        const QString s = QString("DettagliFrenoStazionamentoAsse_%1").arg(a);
        if (marcatore)
            for (const char* c : {"ForzaSxEstrapolata", "ForzaDxEstrapolata", "P1Linea", "P2Cilindri"})
                w(s, c, QString());
        w(s, "ForzaFrenanteSx", n(r.FRENOSX));
        w(s, "ForzaFrenanteDx", n(r.FRENODX));
        w(s, "SforzoStaz", QString());
        w(s, "SforzoPedale", QString());
        w(s, v.TIPOFRENOSTAZ == "MANO" ? "SforzoStaz" : "SforzoPedale", n(r.PED1));
        const QString& c = v.CATEGORIAINT;
        if (!moto() || c == "L2e" || c == "L5e" || c == "L6e" || c == "L7e") {
            w(s, "Dissimetria%Dinamica", n(r.FRENODISS));
            w(s, "EsitoDissimetria%Dinamica", r.FRENODISS > p.SOGLIADISSFRENOSTAZ ? "I" : "R");
            w(s, "FrenoSoccorso", "N");
        }
    }
}

void TSCRITTOREREFERTI::codaServizio200(platform::IniFile& ini, const QString& s, int a, const TRISULTATIASSE& r,
                                        bool& senzaSforzo) const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    auto w = [&](const QString& sez, const QString& k, const QString& val) { ini.writeString(sez, k, val); };
    auto n = [](int x) { return QString::number(x); };
    if (v.TIPOVEICOLO.toUpper() == "PESANTE") {
        w(s, "PesoDinamicoSx", n(r.PESODINSX));
        w(s, "PesoDinamicoDx", n(r.PESODINDX));
        w(s, "PesoDinamicoAsse", n(r.PESODINSX + r.PESODINDX));
        estrapolate200(ini, s, r);
    }
    sforziServizio200(ini, s, a, r, senzaSforzo);
    if (!moto() && !autocarro())
        w(s, "FrenoSoccorso", v.FRENOSOCCORSO == kStaz ? "N" : "S");
}

void TSCRITTOREREFERTI::sforziServizio200(platform::IniFile& ini, const QString& s, int a, const TRISULTATIASSE& r,
                                          bool& senzaSforzo) const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    auto w = [&](const QString& sez, const QString& k, const QString& val) { ini.writeString(sez, k, val); };
    auto n = [](int x) { return QString::number(x); };
    auto sforzo = [&](int valore) {
        if (valore == 0)
            senzaSforzo = true;
        return n(valore);
    };
    if (moto())
        w(s, "SforzoLeva", QString());
    w(s, "SforzoPedale", QString());
    const QString& servizio = v.FRENOSERVIZIO;
    const bool ic = v.IMPIANTOFRENOMOTO == "IC", cc = v.IMPIANTOFRENOMOTO == "CC";
    if (servizio == "LEVA1_LEVA2" || servizio == "LEVA1_PEDALE1") {
        // The first axle has the lever; the others the second lever or the pedal.
        const bool dueLeve = servizio == "LEVA1_LEVA2";
        if (a == 1) {
            w(s, "SforzoLeva", sforzo(r.PED1));
            if (ic || cc)
                w(s, "SforzoPedale", sforzo(r.PED2));
        } else {
            w(s, dueLeve ? "SforzoLeva" : "SforzoPedale", sforzo(r.PED2));
            if (cc)
                w(s, dueLeve ? "SforzoPedale" : "SforzoLeva", sforzo(r.PED1));
        }
    } else if (servizio == "PEDALE") {
        w(s, "SforzoPedale", sforzo(r.PED1));
    }
}
