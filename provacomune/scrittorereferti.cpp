#include "provacomune/scrittorereferti.h"

#include "common/helpers.h"
#include "platform/clock.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "stato/programma.h"

#include <QFile>

#include <cmath>

namespace formatireferto {

QString intero(double v)
{
    return QString::number(static_cast<qint64>(std::round(v)));
}

QString unDecimale(double v)
{
    const double decimi = std::round(v * 10.0);
    const qint64 n = static_cast<qint64>(decimi);
    const qint64 a = n < 0 ? -n : n;
    return QString("%1%2.%3").arg(n < 0 ? "-" : "").arg(a / 10).arg(a % 10);
}

QString unDecimaleSenzaZero(double v)
{
    QString s = unDecimale(v);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

QString cifre(double v, int minimo)
{
    const qint64 n = static_cast<qint64>(std::round(v));
    const QString s = QString::number(n < 0 ? -n : n).rightJustified(minimo, '0');
    return n < 0 ? "-" + s : s;
}

int decimi(int newton)
{
    return static_cast<int>(std::nearbyint(newton / 10.0));
}

QString data(const QDate& d)
{
    return d.isValid() ? d.toString("ddMMyyyy") : QString("00000000");
}

QString ora(const QTime& t)
{
    return t.isValid() ? t.toString("HHmmss") : QString("000000");
}

QString oraDaFrazione(double giorno)
{
    double frazione = giorno - std::floor(giorno);
    if (!std::isfinite(frazione))
        frazione = 0;
    const int ms = static_cast<int>(std::round(frazione * 86400000.0)) % 86400000;
    return ora(QTime::fromMSecsSinceStartOfDay(ms));
}

QString adesso()
{
    return platform::clock().now().toString("ddMMyyyyHHmmss");
}

QString esito(bool superato)
{
    return superato ? "R" : "I";
}

} // namespace formatireferto

TSCRITTOREREFERTI::TSCRITTOREREFERTI(TPROGRAMMA& p, const TRISULTATIASSETOTALE& r, const TDATIREFERTO& d)
    : programma(p), risultati(r), dati(d)
{
}

const TRISULTATIASSE& TSCRITTOREREFERTI::slot(int k) const
{
    static const TRISULTATIASSE vuoto{};
    return k >= 1 && k <= 10 ? risultati[k] : vuoto;
}

bool TSCRITTOREREFERTI::asseConStazionamento(int n) const
{
    return programma.VEICOLOINESAME.FRENOSTAZ.contains(QString::number(n));
}

int TSCRITTOREREFERTI::slotServizio(int n) const
{
    int s = 1;
    for (int a = 1; a < n; ++a)
        s += (programma.STAZIONAMENTO && asseConStazionamento(a)) ? 2 : 1;
    return s;
}

int TSCRITTOREREFERTI::slotStazionamento(int n) const
{
    return programma.STAZIONAMENTO && asseConStazionamento(n) ? slotServizio(n) + 1 : 0;
}

int TSCRITTOREREFERTI::pesoStatico() const
{
    return pesiStatici(false);
}

int TSCRITTOREREFERTI::pesiStatici(bool slotEdizione) const
{
    int w = 0;
    for (int n = 1; n <= programma.VEICOLOINESAME.NUMASSI; ++n) {
        const TRISULTATIASSE& s = slot(slotEdizione ? slotServizio(n) : TSCRITTOREREFERTI::slotServizio(n));
        w += s.PESOSX + s.PESODX;
    }
    return w;
}

bool TSCRITTOREREFERTI::moto() const
{
    return programma.VEICOLOINESAME.CATEGORIA == "MOTO";
}

bool TSCRITTOREREFERTI::autocarro() const
{
    return programma.VEICOLOINESAME.CATEGORIA == "AUTOCARRO";
}

bool TSCRITTOREREFERTI::famigliaDueRuote() const
{
    const QString c = programma.VEICOLOINESAME.CATEGORIAINT.toUpper().left(3);
    return c == "L1E" || c == "L3E" || c == "L4E";
}

bool TSCRITTOREREFERTI::famigliaTreRuote() const
{
    const QString c = programma.VEICOLOINESAME.CATEGORIAINT.toUpper().left(3);
    return c == "L2E" || c == "L5E";
}

bool TSCRITTOREREFERTI::secondarioPresente() const
{
    const QString f = programma.VEICOLOINESAME.FRENOSOCCORSO.trimmed().toUpper();
    return !f.isEmpty() && f != "NESSUNO";
}

QString TSCRITTOREREFERTI::marcaPfr200() const
{
    return programma.PROGRAMMABRENVIK ? "Brenvik s.r.l." : "Orvane s.r.l.";
}

QString TSCRITTOREREFERTI::tipoPfr200() const
{
    // The model row's print name, an empty one too; the model code only when the table has
    // no row of it.
    return dati.MODELLOSTAMPA.value_or(dati.TIPOPFR);
}

QString TSCRITTOREREFERTI::numOmologa200() const
{
    if (programma.TIPOIMPIANTO == "AUTOCARRO")
        return autocarro() ? dati.OMOLOGAZIONE : dati.OMOLOGAZIONE34R;
    QString n = dati.OMOLOGAZIONE;
    if (!dati.OMOLOGAZIONE2R.isEmpty())
        n += "-" + dati.OMOLOGAZIONE2R;
    if (!dati.OMOLOGAZIONE34R.isEmpty())
        n += "-" + dati.OMOLOGAZIONE34R;
    return n;
}

QString TSCRITTOREREFERTI::numOmologa100() const
{
    const int ruote = programma.VEICOLOINESAME.NRUOTE;
    if (ruote == 2)
        return programma.TIPOIMPIANTO == "AUTO" ? dati.OMOLOGAZIONE2R : dati.OMOLOGAZIONE;
    if ((moto() && ruote == 4) || ruote == 3)
        return dati.OMOLOGAZIONE34R;
    return dati.OMOLOGAZIONE;
}

void TSCRITTOREREFERTI::testata100(platform::IniFile& ini, const QString& sezione) const
{
    ini.writeString(sezione, "Marca", "Orvane");
    ini.writeString(sezione, "Tipo", dati.TIPOPFR);
    ini.writeString(sezione, "NumOmologa", numOmologa100());
    ini.writeString(sezione, "NumSerie", dati.NUMSERIE);
    ini.writeString(sezione, "NumVersioneSoftware", programma.VERSIONESOFTWARE);
    ini.writeString(sezione, "DataScadenza", formatireferto::data(dati.DATASCADENZA));
}

bool TSCRITTOREREFERTI::salva(const platform::IniFile& ini, const QString& path)
{
    m_errore.clear();
    if (!ini.firstRefusal().isEmpty())
        m_errore = "Valore non ammesso (carattere di controllo): " + ini.firstRefusal();
    else if (!ini.save(path))
        m_errore = "Scrittura non riuscita: " + path;
    if (m_errore.isEmpty())
        return true;
    ScriviLog(platform::dataFolder(), "error.log", m_errore);
    return false;
}

// The file names the link its signature is for: the end-of-test keys choose connection type
// "4" (network) only when a current network key exists and "3" (direct) otherwise, and sign
// with that link's key. Mends a plainly wrong result: the configured mode alone made a
// file signed with the direct link's key, in network mode without a network key, say
// "RETE", contradicting its own signature. Before the keys have chosen a link, the configured mode stands.
QString TSCRITTOREREFERTI::tipoCollegamento() const
{
    // Once the end-of-test keys have chosen the key the file is signed with, the file names
    // that key's link. Mends a plainly wrong result: in "RETE" mode without a current network key
    // the file is signed with the direct link's key ("3") and its signature line says so,
    // while a file naming the configured "RETE" claimed a link it was not signed for.
    if (programma.TIPOCOLLEGAMENTO == "3")
        return "DIR";
    if (programma.TIPOCOLLEGAMENTO == "4")
        return "RETE";
    return dati.MODALITAMCTC.toUpper();
}

void TSCRITTOREREFERTI::cancellaPrenotazioneConsegnata() const
{
    const QString& protocollo = programma.PROTOCOLLO;
    if (!platform::isSafeOutsideName(protocollo) || dati.MODALITAMCTC.toUpper() != "DIR")
        return;
    const QString consegnato = platform::findFileNoCase(programma.MCTC_DIR_OUT_PFR, protocollo + ".PFR");
    if (QFile::exists(consegnato))
        QFile::remove(platform::findFileNoCase(programma.MCTC_DIR_IN_PFR, protocollo + ".ACC"));
}
