#include "platetest/scrittorepiastre.h"

#include "common/helpers.h"
#include "platetest/calcolipiastre.h"
#include "platetest/pianopiastre.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "stato/programma.h"

#include <QDir>
#include <QFile>

using namespace formatireferto;

bool TSCRITTOREREFERTIPIASTRE::asseStaz(int n) const
{
    return programma.VEICOLOINESAME.FRENOSTAZ.contains(QString::number(n));
}

QString TSCRITTOREREFERTIPIASTRE::verificaDati() const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    QString e = platform::checkOutsideName(v.TARGA);
    if (e.isEmpty() && !programma.PROTOCOLLO.isEmpty())
        e = platform::checkOutsideName(programma.PROTOCOLLO);
    if (e.isEmpty() && !frenoStazValido(v.FRENOSTAZ, v.NUMASSI))
        e = QStringLiteral("Assi freno di stazionamento non validi: %1").arg(v.FRENOSTAZ);
    return e;
}

#define TARVISK_VERIFICA_E_SALVA(metodo)                                                    \
    bool TSCRITTOREREFERTIPIASTRE::metodo(const QString& DIR)                               \
    {                                                                                        \
        const QString e = verificaDati();                                                    \
        if (!e.isEmpty()) {                                                                  \
            m_errore = e;                                                                    \
            ScriviLog(platform::dataFolder(), QStringLiteral("error.log"), e);                \
            return false;                                                                    \
        }                                                                                    \
        return TSCRITTOREREFERTI::metodo(DIR);                                               \
    }
TARVISK_VERIFICA_E_SALVA(SALVA_FILE_PFR_200)
TARVISK_VERIFICA_E_SALVA(SALVA_FILE_PFR)
TARVISK_VERIFICA_E_SALVA(SALVA_FILE_PES)
#undef TARVISK_VERIFICA_E_SALVA

bool TSCRITTOREREFERTIPIASTRE::risultatiPerAsse() const
{
    // The truck analysis of the multi-plate bench lays the results out axle by axle, each
    // axle's parking record after its service one.
    return programma.impiantoMultivuvived && !programma.MONOASSE;
}

int TSCRITTOREREFERTIPIASTRE::slotServizio(int n) const
{
    // The multi-plate bench's truck results keep each parking axle's place whether or not
    // the parking test was run (the truck summary and the efficiencies walk them so): every
    // file takes an axle after a parking axle from its own record, never from the parking
    // place (empty, or holding the axle groups' parking run), so that its forces and
    // weights, and the weight total, are the summary's. Elsewhere a parking place exists
    // only where the plan has the parking run. Mends a plainly wrong result: a parking place
    // counted where the plan made no parking run put the next axle's record, or an empty
    // one, in the section of an axle after a parking axle, and the weight total missed an
    // axle.
    const bool conStaz = risultatiPerAsse()
                         || (programma.STAZIONAMENTO
                             && (fileInCorso != TFILEREFERTO::PFR200 || programma.MONOASSE || programma.RUOTAPERUOTA));
    int s = 1;
    for (int a = 1; a < n; ++a)
        s += conStaz && asseStaz(a) ? 2 : 1;
    return s;
}

int TSCRITTOREREFERTIPIASTRE::slotStazionamento(int n) const
{
    // In axle groups the group that holds the axle made its parking run whether or not the
    // parking test was asked for, and its results fill the axle's parking place: layout 100,
    // which files every parking axle, carries them (layout 200 files parking sections only
    // with the parking test).
    const bool corsaDelGruppo = programma.GRUPPOASSI && risultatiPerAsse();
    if (!asseStaz(n) || (!programma.STAZIONAMENTO && !corsaDelGruppo))
        return 0;
    if (fileInCorso != TFILEREFERTO::PFR200 || risultatiPerAsse())
        return slotServizio(n) + 1;
    if (n == 1)
        return programma.MONOASSE || programma.RUOTAPERUOTA ? 2 : 3;
    return programma.VEICOLOINESAME.FRENOSTAZ.size() == 1 ? 3 : 4;
}

bool TSCRITTOREREFERTIPIASTRE::estrapolateNelGiudizio100() const
{
    // A hydraulic or mixed system has no extrapolated efficiency on the summary (none is
    // computed, or it is not a force): requiring one would give "I" where the summary
    // says "Regolare".
    return autocarro() && estrapolateDisponibili(programma, risultatiProva());
}

const TRISULTATIASSE& TSCRITTOREREFERTIPIASTRE::estrapolateStazionamento(int asse, const TRISULTATIASSE&) const
{
    // The extrapolated forces and the line pressure of a parking section are those of the
    // axle's service braking: only a service run is extrapolated. That is the entry
    // numbered after the axle where the results are one entry per axle; where a parking
    // record precedes it (the multi-plate bench keeps each parking axle's place) the entry
    // with the axle's number is another axle's record, so the axle's own service entry is
    // taken. Mends a plainly wrong result: read by the axle's number, the parking section
    // of such an axle carried another axle's extrapolated forces and line pressure.
    return slot(slotServizio(asse));
}

QString TSCRITTOREREFERTIPIASTRE::tipoPfr200() const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    if (dati.TIPOPFR != QLatin1String("K2240 RM7"))
        return TSCRITTOREREFERTI::tipoPfr200();
    if (v.CATEGORIA == QLatin1String("AUTO"))
        return QStringLiteral("K2240 LD");
    if (moto() && (v.NRUOTE == 3 || v.NRUOTE == 4))
        return QStringLiteral("K2240 RM");
    return QStringLiteral("K2240 RM7");
}

QString TSCRITTOREREFERTIPIASTRE::numOmologa200() const
{
    if (dati.TIPOPFR == QLatin1String("K2240 RM7")) {
        const QString t = tipoPfr200();
        return t == QLatin1String("K2240 LD") ? dati.OMOLOGAZIONE
             : t == QLatin1String("K2240 RM") ? dati.OMOLOGAZIONE34R : dati.OMOLOGAZIONE2R;
    }
    QString n = dati.OMOLOGAZIONE;
    if (!dati.OMOLOGAZIONE2R.isEmpty())
        n += QLatin1Char('-') + dati.OMOLOGAZIONE2R;
    if (!dati.OMOLOGAZIONE34R.isEmpty())
        n += QLatin1Char('-') + dati.OMOLOGAZIONE34R;
    return n;
}

int TSCRITTOREREFERTIPIASTRE::pesoStatico200() const
{
    int w = 0;
    for (int n = 1; n <= programma.VEICOLOINESAME.NUMASSI; ++n) {
        const TRISULTATIASSE& s = slot(slotServizio(n));
        w += s.PESODINSX + s.PESODINDX;
    }
    return w;
}

QString TSCRITTOREREFERTIPIASTRE::nota200() const
{
    // An electric parking brake the plates did not test leaves the file without a parking
    // section: the network then needs the reason in the note. Mends lost data (a lost result): with an
    // empty note the file fails the formal check ("Nota obbligatoria mancante") and the
    // test cannot be delivered (the entry form never asks for the note).
    const VEICOLO& v = programma.VEICOLOINESAME;
    const bool senzaSezione = v.FRENOSTAZ.isEmpty() || !programma.STAZIONAMENTO;
    if (programma.NOTAOPERATORE.isEmpty() && v.AZIONAMENTOFRENOSTAZ == QLatin1String("ELETTRICO") && senzaSezione)
        return QStringLiteral("Freno Stazionamento non eseguito");
    return programma.NOTAOPERATORE;
}

bool TSCRITTOREREFERTIPIASTRE::secondarioPresente() const
{
    // The secondary-brake line of the final summary: four wheels, a car, a layout.
    const VEICOLO& v = programma.VEICOLOINESAME;
    return v.NRUOTE == 4 && v.CATEGORIA == QLatin1String("AUTO") && TSCRITTOREREFERTI::secondarioPresente();
}

void TSCRITTOREREFERTIPIASTRE::testata100(platform::IniFile& ini, const QString& sezione) const
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const bool pes = fileInCorso == TFILEREFERTO::PES;
    const QString& T = dati.TIPOPFR;
    const bool autoOTre = v.CATEGORIA == QLatin1String("AUTO") || v.NRUOTE == 3;
    bool scrivi = true;
    QString tipo = T, serie = dati.NUMSERIE;
    if (T == QLatin1String("K2261 RM") && (pes || dati.NUMSERIE == QLatin1String("97402") || dati.NUMSERIE2R == QLatin1String("97403"))) {
        if (moto()) {
            tipo = QStringLiteral("K1253 RM");
            serie = pes ? dati.NUMSERIE2R : QStringLiteral("97403");
        } else if (autoOTre) {
            tipo = QStringLiteral("K2253 RM");
            serie = pes ? dati.NUMSERIE : QStringLiteral("97402");
        } else {
            scrivi = false;
        }
    } else if (!pes && (T == QLatin1String("K2253 RMZ") || T == QLatin1String("K2253 RMY"))
               && (dati.NUMSERIE == QLatin1String("68915") || dati.NUMSERIE == QLatin1String("68917"))) {
        tipo = QStringLiteral("K2253 RM");
    } else if (T.contains(QLatin1String("K2247")) || T.contains(QLatin1String("K2340"))) {
        tipo = T.contains(QLatin1String("K2340")) ? QStringLiteral("K2340 LD") : QStringLiteral("K2247 RM");
    }
    ini.writeString(sezione, QStringLiteral("Marca"), QStringLiteral("Orvane"));
    if (scrivi) {
        ini.writeString(sezione, QStringLiteral("Tipo"), tipo);
        ini.writeString(sezione, QStringLiteral("NumSerie"), serie);
    }
    ini.writeString(sezione, QStringLiteral("NumOmologa"), numOmologa100());
    ini.writeString(sezione, QStringLiteral("NumVersioneSoftware"), programma.VERSIONESOFTWARE);
    ini.writeString(sezione, QStringLiteral("DataScadenza"), data(dati.DATASCADENZA));
}

void TSCRITTOREREFERTIPIASTRE::sezioniAssi200(platform::IniFile& ini, bool& senzaSforzo)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const TPROGRAMMA& p = programma;
    auto w = [&](const QString& sez, const char* k, const QString& val) { ini.writeString(sez, QString::fromLatin1(k), val); };
    auto n = [](int x) { return QString::number(x); };

    for (int a = 1; a <= v.NUMASSI; ++a) {
        const TRISULTATIASSE& r = slot(slotServizio(a));
        const QString s = QStringLiteral("DettagliFreniAsse_%1").arg(a);
        const bool singola = famigliaDueRuote() || (famigliaTreRuote() && a == v.ASSERUOTASINGOLA);
        const QString lati[] = {QString(), QString(), n(r.FRENOSX), n(r.FRENODX), n(r.FRENODISS),
                                esito(r.FRENODISS <= p.SOGLIADISSSERVIZIO), QString(), QString(),
                                n(r.PESODINSX), n(r.PESODINDX), n(r.PESODINSX + r.PESODINDX)};
        const char* chiavi[] = {"ForzaParrSx", "ForzaParrDx", "ForzaFrenanteSx", "ForzaFrenanteDx", "Dissimmetria%Dinamica",
                                "EsitoDissimmetria%Dinamica", "Irreg%MaxSx", "Irreg%MaxDx", "PesoStaticoSx",
                                "PesoStaticoDx", "PesoStaticoAsse"};
        for (std::size_t i = 0; i < std::size(chiavi); ++i)
            w(s, chiavi[i], singola ? QString() : lati[i]);
        if (moto())
            for (const char* k : {"ForzaParrRuotaSingola", "ForzaFrenanteRuotaSingola", "Irreg%MaxRuotaSingola",
                                  "PesoStaticoRuotaSingola", "PesoDinamicoRuotaSingola"})
                w(s, k, QString());
        if (famigliaDueRuote() || (famigliaTreRuote() && v.NRUOTE == 3 && a == v.ASSERUOTASINGOLA)) {
            const bool destra = r.PESODINSX <= 100;
            w(s, "ForzaParrRuotaSingola", QString());
            w(s, "ForzaFrenanteRuotaSingola", n(destra ? r.FRENODX : r.FRENOSX));
            w(s, "Irreg%MaxRuotaSingola", QString());
            w(s, "PesoStaticoRuotaSingola", n(destra ? r.PESODX : r.PESOSX));
        }
        if (moto()) {
            w(s, "PesoDinamicoRuotaSingola", QString());
            if (famigliaDueRuote())
                w(s, "PesoDinamicoRuotaSingola", n(r.PESODINSX <= 100 ? r.PESODINDX : r.PESODINSX));
        }
        codaServizio200(ini, s, a, r, senzaSforzo);
    }

    sezioniStazionamento200(ini, senzaSforzo);
}

int TSCRITTOREREFERTIPIASTRE::sforzoStazionamento(const TRISULTATIASSE& r) const
{
    return dati.TIPOPEDOMETRO == 2 ? r.PED2 : r.PED1;
}

bool TSCRITTOREREFERTIPIASTRE::dissimmetriaStazMoto(int asse) const
{
    const QString& c = programma.VEICOLOINESAME.CATEGORIAINT;
    return c == QLatin1String("L6e") || c == QLatin1String("L7e")
           || ((c == QLatin1String("L2e") || c == QLatin1String("L5e")) && asse != programma.VEICOLOINESAME.ASSERUOTASINGOLA);
}

QString TSCRITTOREREFERTIPIASTRE::pressione200(double pressione) const
{
    return intero(pressione);
}

void TSCRITTOREREFERTIPIASTRE::sezioniAssi100(platform::IniFile& ini)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const TPROGRAMMA& p = programma;
    auto w = [&](const QString& sez, const char* k, const QString& val) { ini.writeString(sez, QString::fromLatin1(k), val); };
    auto n = [](int x) { return QString::number(x); };
    const bool marcatore = autocarro() || (!moto() && dati.MAREVOLT);
    auto chiaviAutocarro = [&](const QString& s) {
        if (marcatore)
            for (const char* k : {"ForzaSxEstrapolata", "ForzaDxEstrapolata", "P1Linea", "P2Cilindri"})
                w(s, k, QString());
    };
    const QString& servizio = v.FRENOSERVIZIO;

    for (int a = 1; a <= v.NUMASSI; ++a) {
        const TRISULTATIASSE& r = slot(slotServizio(a));
        const QString s = QStringLiteral("DettagliFreniAsse_%1").arg(a);
        chiaviAutocarro(s);
        w(s, "ForzaParrSx", QStringLiteral("0"));
        w(s, "ForzaParrDx", QStringLiteral("0"));
        if (moto()) {
            w(s, "ForzaParRuotaSingola", QStringLiteral("0"));
            w(s, "ForzaFrenanteRuotaSingola", QString());
        }
        w(s, "ForzaFrenanteSx", QString());
        w(s, "ForzaFrenanteDx", QString());
        if (moto() && (v.NRUOTE == 2 || (v.NRUOTE == 3 && a == v.ASSERUOTASINGOLA)))
            w(s, "ForzaFrenanteRuotaSingola", n(r.PESODINSX > 100 ? r.FRENOSX : r.FRENODX));
        if (!moto() || v.NRUOTE == 4 || (v.NRUOTE == 3 && a != v.ASSERUOTASINGOLA)) {
            w(s, "ForzaFrenanteSx", n(r.FRENOSX));
            w(s, "ForzaFrenanteDx", n(r.FRENODX));
        }
        if (servizio != QLatin1String("PEDALE") || moto()) {
            w(s, "SforzoLevaSx", QString());
            w(s, "SforzoLevaDx", QString());
        }
        w(s, "SforzoPedale", QString());
        if (servizio == QLatin1String("PEDALE")) {
            w(s, "SforzoPedale", n(r.PED1));
        } else if (servizio == QLatin1String("LEVA1_LEVA2")) {
            if (a == 1) {
                w(s, "SforzoLevaDx", n(r.PED2));
            } else {
                w(s, "SforzoLevaDx", QString());
                w(s, "SforzoLevaSx", n(r.PED1));
            }
        } else if (servizio == QLatin1String("LEVA1_PEDALE1")) {
            w(s, "SforzoLevaSx", QString());
            w(s, "SforzoLevaDx", a == 1 ? n(r.PED2) : QString());
            w(s, "SforzoPedale", a == 1 ? QString() : n(r.PED1));
        }
        w(s, "EsitoDissimetria%Dinamica", QString());
        if (!moto() || (v.CATEGORIAINT.toUpper().left(3) != QLatin1String("L4E")
                        && (v.NRUOTE == 4 || (v.NRUOTE == 3 && a != v.ASSERUOTASINGOLA)))) {
            w(s, "Dissimetria%Dinamica", n(r.FRENODISS));
            w(s, "EsitoDissimetria%Dinamica", esito(r.FRENODISS <= p.SOGLIADISSSERVIZIO));
        } else {
            w(s, "Dissimetria%Dinamica", QString());
        }
        w(s, "Irreg%MaxSx", QStringLiteral("0"));
        w(s, "Irreg%MaxDx", QStringLiteral("0"));
        if (!moto())
            w(s, "FrenoSoccorso", QStringLiteral("S"));
        else
            w(s, "Irreg%MaxRuotaSingola", QStringLiteral("0"));
    }

    const QString& c = v.CATEGORIAINT;
    // A parking section for each axle whose parking brake was tested, where this layout
    // would write one for every axle in FRENOSTAZ. Without the parking test the plan makes
    // no parking run, the axle groups' run aside (filed: slotStazionamento), so there is no
    // parking record to file: on the multi-plate bench the axle's parking place stays
    // empty, elsewhere the entry after the axle's service record is the next axle's service
    // run. A section would give those zeros, or that axle's forces, as a parking braking
    // that never ran. This mends that plainly wrong result.
    for (int a = 1; a <= v.NUMASSI; ++a) {
        const int k = slotStazionamento(a);
        if (k == 0)
            continue;
        const TRISULTATIASSE& r = slot(k);
        const QString s = QStringLiteral("DettagliFrenoStazionamentoAsse_%1").arg(a);
        chiaviAutocarro(s);
        w(s, "ForzaFrenanteSx", n(r.FRENOSX));
        w(s, "ForzaFrenanteDx", n(r.FRENODX));
        w(s, "SforzoStaz", QString());
        w(s, "SforzoPedale", QString());
        w(s, v.TIPOFRENOSTAZ == QLatin1String("MANO") ? "SforzoStaz" : "SforzoPedale",
          n(dati.TIPOPEDOMETRO == 2 ? r.PED2 : r.PED1));
        if (!moto() || c == QLatin1String("L2e") || c == QLatin1String("L5e") || c == QLatin1String("L6e")
            || c == QLatin1String("L7e")) {
            if (!moto() || !dati.MAREVOLT) {
                w(s, "Dissimetria%Dinamica", n(r.FRENODISS));
                w(s, "EsitoDissimetria%Dinamica", esito(r.FRENODISS <= p.SOGLIADISSFRENOSTAZ));
            }
            if (!moto())
                w(s, "FrenoSoccorso", QStringLiteral("N"));
        }
    }
}

void TSCRITTOREREFERTIPIASTRE::cancellaPrenotazioneConsegnata() const
{
    TSCRITTOREREFERTI::cancellaPrenotazioneConsegnata();
    const QString& protocollo = programma.PROTOCOLLO;
    if (fileInCorso != TFILEREFERTO::PFR200 || !platform::isSafeOutsideName(protocollo)
        || dati.MODALITAMCTC.toUpper() != QLatin1String("DIR"))
        return;
    if (QFile::exists(platform::findFileNoCase(programma.MCTC_DIR_OUT_PFR, protocollo + QStringLiteral(".PFR"))))
        QFile::remove(platform::findFileNoCase(programma.MCTC_DIR_IN_PFR, protocollo + QStringLiteral(".AC2")));
}

QByteArray testoRevisione(const TDATIGRAFICIASSE& DATIGRAFICIASSE, int TOTPROVEDAFARE)
{
    static const TGRAFICOPIASTRE vuoto{};
    QByteArray t;
    const int prove = std::max(TOTPROVEDAFARE, 0);
    t.reserve(prove * 499 * 120);
    for (int i = 1; i <= prove; ++i) {
        const TGRAFICOPIASTRE& g =
            static_cast<std::size_t>(i) <= DATIGRAFICIASSE.size() ? DATIGRAFICIASSE[static_cast<std::size_t>(i - 1)] : vuoto;
        t += "{INIZIO GRAFICO ASSE " + QByteArray::number(i) + "}\r\n";
        for (int j = 1; j <= 499; ++j) {
            const auto jj = static_cast<std::size_t>(j);
            t += QByteArray::number(j);
            t += ':';
            t += QByteArray::number(g.tempo[jj]);
            t += '|';
            for (int c = 1; c <= 19; ++c) {
                t += QByteArray::number(g.valori[static_cast<std::size_t>(c)][jj]);
                t += '|';
            }
            t += "\r\n";
        }
        t += "{FINE GRAFICO ASSE " + QByteArray::number(i) + "}\r\n";
    }
    return t;
}

bool ARCHIVIA_REVISIONE(const QString& EXE_DIR, const QString& TARGA, const TDATIGRAFICIASSE& DATIGRAFICIASSE,
                        int TOTPROVEDAFARE, QString* errore)
{
    const QString e = platform::checkOutsideName(TARGA);
    if (!e.isEmpty()) {
        if (errore)
            *errore = e;
        return false;
    }
    const QString path = QDir(EXE_DIR).filePath(QStringLiteral("ARCHIVIO/") + TARGA + QStringLiteral(".bkt"));
    if (!platform::writeFileAtomic(path, testoRevisione(DATIGRAFICIASSE, TOTPROVEDAFARE))) {
        if (errore)
            *errore = QStringLiteral("Scrittura non riuscita: ") + path;
        return false;
    }
    return true;
}
