#include "stato/impiantoprogramma.h"

#include "common/helpers.h"
#include "stato/programma.h"
#include "stato/valoridefault.h"
#include "store/dbtable.h"
#include "store/parameterstore.h"

#include <QDir>

#include <stdexcept>

ImpiantoProgramma::ImpiantoProgramma(TPROGRAMMA& programma, TDBTable& configurazione, ParameterStore& store)
    : m_programma(programma), m_conf(configurazione), m_store(store)
{
}

int ImpiantoProgramma::tipoPfr() const { return m_programma.TIPOPFR; }
void ImpiantoProgramma::setTipoPfr(int tipo) { m_programma.TIPOPFR = static_cast<quint8>(tipo); }
bool ImpiantoProgramma::multivuvived() const { return m_programma.impiantoMultivuvived; }
void ImpiantoProgramma::setMultivuvived(bool on) { m_programma.impiantoMultivuvived = on; }
QString ImpiantoProgramma::tipoImpianto() const { return m_programma.TIPOIMPIANTO; }
QString ImpiantoProgramma::cartellaProgramma() const { return m_programma.EXE_DIR; }
int ImpiantoProgramma::numPiastreTot() const { return m_programma.NUMPIASTRETOT; }

QString& ImpiantoProgramma::campo(Indirizzo quale) const
{
    switch (quale) {
    case Indirizzo::Motori: return m_programma.INDIRIZZOMOTORI;
    case Indirizzo::Banco1: return m_programma.INDIRIZZOBANCO1;
    case Indirizzo::Banco2: return m_programma.INDIRIZZOBANCO2;
    case Indirizzo::Vuvived: return m_programma.INDIRIZZOVUVIVED;
    case Indirizzo::PiastreSX: return m_programma.INDIRIZZOPIASTRESX;
    case Indirizzo::PiastreCX: return m_programma.INDIRIZZOPIASTRECX;
    case Indirizzo::PiastreDX: break;
    }
    return m_programma.INDIRIZZOPIASTREDX;
}

QString ImpiantoProgramma::indirizzo(Indirizzo quale) const { return campo(quale); }
void ImpiantoProgramma::setIndirizzo(Indirizzo quale, const QString& valore)
{
    campo(quale) = valore;
    if (indirizzoScritto)
        indirizzoScritto(quale);
}

QString ImpiantoProgramma::verFirmware() const { return m_conf.fieldByName("VERFIRMWARE").asString(); }
void ImpiantoProgramma::setVerFirmware(const QString& testo) { scriviColonna("VERFIRMWARE", testo); }
QString ImpiantoProgramma::numeroSerie() const { return m_conf.fieldByName("NUMSERIE").asString(); }
void ImpiantoProgramma::setNumeroSerie(const QString& testo) { scriviColonna("NUMSERIE", testo); }

void ImpiantoProgramma::memorizzaPorta(const QString& porta)
{
    // The port's number as the configuration stores it: the characters after the first
    // three ("COM12" gives 12), -1 when nothing follows. A name whose remainder is no number
    // is not stored at all, so that the two columns never name two different ports.
    const QString resto = porta.mid(3);
    bool ok = resto.isEmpty();
    const int numero = ok ? -1 : resto.toInt(&ok);
    if (!ok) {
        logErrore("Porta non salvata: " + porta);
        return;
    }
    scriviColonna("PORTA", porta);
    scriviColonna("NUMPORTA", QString::number(numero));
}

void ImpiantoProgramma::scriviColonna(const char* colonna, const QString& testo)
{
    // A row the database refuses to save reaches the caller (the configuration form logs it
    // and the connection test ends), never taken as stored.
    if (!(m_conf.edit() && m_conf.fieldByName(colonna).setAsString(testo) && m_conf.post())) {
        const QString errore = QString("%1 non salvato: %2").arg(QLatin1String(colonna), m_conf.lastError());
        m_conf.cancel();
        throw std::runtime_error(errore.toLocal8Bit().toStdString());
    }
    if (colonnaScritta)
        colonnaScritta(QLatin1String(colonna));
}

void ImpiantoProgramma::writeEntryValue(const QString& sezione, const QString& entry, const QString& valore)
{
    // A write the store refuses reaches the caller, never reported as done.
    QString errore;
    if (!m_store.writeEntryValue(sezione, entry, valore, &errore))
        throw ErroreParametri("Errore parametri: " + errore);
    if (voceScritta)
        voceScritta(sezione, entry, valore);
}

void ImpiantoProgramma::caricaValoriDefault(const QString& modello)
{
    const EsitoParametri esito = carica_valori_default(m_programma, &m_conf, m_store, modello, true);
    if (!esito)
        throw ErroreParametri(esito.errore);
}

void ImpiantoProgramma::logErrore(const QString& testo) const
{
    ScriviLog(m_programma.EXE_DIR.isEmpty() ? QDir::currentPath() : m_programma.EXE_DIR, LOG_PROGRAMMA, testo);
}
