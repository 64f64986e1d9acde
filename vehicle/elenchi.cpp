#include "vehicle/elenchi.h"

#include "platform/fileutil.h"
#include "vehicle/inserimento.h"
#include "platform/inifile.h"
#include "vehicle/conversioni.h"
#include "vehicle/soglie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

const char* const kLibretto = "DatiLibrettoVeicolo";

// The files of a folder whose extension is `estensione` (".AC2"), whatever its case, in
// name order. This stands in for the bench PC's folder listing, which its file system
// returns in name order; the order Qt lists in is the host file system's (hash order on
// some), so the name order is asked for.
QStringList fileConEstensione(const QString& cartella, const QString& estensione)
{
    if (cartella.isEmpty())
        return {};
    QDir dir(cartella);
    QStringList out;
    const QStringList nomi = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& n : nomi)
        if (n.endsWith(estensione, Qt::CaseInsensitive))
            out << dir.filePath(n);
    return out;
}

// The kind code of a booked or archived vehicle.
QString codiceTipo(const QString& tipoVeicolo, const QString& categoriaODescrizione, const QString& leggero,
                   bool soloAutoMoto)
{
    QString specie;
    DESCRIZIONE_DA_CATEGORIA(tipoVeicolo, categoriaODescrizione, specie);
    QString categoria;
    CATEGORIA_DA_DESCRIZIONE(specie, categoria);
    if (categoria == "MOTO")
        return "M";
    if (soloAutoMoto)
        return "A";
    return tipoVeicolo == leggero ? "A" : "AC";
}

} // namespace

// ---- pending bookings ----

QList<RIGAPRENOTAZIONE> ELENCO_PRENOTAZIONI(const QString& cartellaAuto, const QString& cartellaMoto, int versione)
{
    const QString estensione = versione == 100 ? ".ACC" : ".AC2";
    QList<RIGAPRENOTAZIONE> righe;
    QSet<QString> protocolli;
    for (const QString& path : fileConEstensione(cartellaAuto, estensione)) {
        RIGAPRENOTAZIONE r;
        r.FILE = path;
        r.PROTOCOLLO = QFileInfo(path).fileName().left(8);
        const platform::IniFile ini(path);
        r.TARGA = ini.readString(kLibretto, "Targa");
        r.MARCAMODELLO = ini.readString(kLibretto, "Fabbrica") + " " + ini.readString(kLibretto, "Tipo");
        const QString tipo = ini.readString(kLibretto, "TipoVeicolo");
        if (versione == 100)
            r.TIPO = codiceTipo(tipo, ini.readString(kLibretto, "DescrizioneVeicolo"), "LEGGERO", true);
        else
            r.TIPO = codiceTipo(tipo, ini.readString(kLibretto, "CategoriaInternazionale"), "LEGGERO", false);
        protocolli.insert(r.PROTOCOLLO);
        righe << r;
    }
    if (!cartellaMoto.isEmpty() && QDir(cartellaMoto) != QDir(cartellaAuto)) {
        for (const QString& path : fileConEstensione(cartellaMoto, estensione)) {
            RIGAPRENOTAZIONE r;
            r.FILE = path;
            r.PROTOCOLLO = QFileInfo(path).fileName().left(8);
            if (protocolli.contains(r.PROTOCOLLO))
                continue;
            const platform::IniFile ini(path);
            r.TIPO = "M";
            r.TARGA = ini.readString(kLibretto, "Targa");
            r.MARCAMODELLO = ini.readString(kLibretto, "Fabbrica") + " " + ini.readString(kLibretto, "Tipo");
            righe << r;
        }
    }
    return righe;
}

ESITOPRENOTAZIONE CARICA_PRENOTAZIONE(const RIGAPRENOTAZIONE& riga, int versione, const VERIFICAPRENOTAZIONE& verifica,
                                      VEICOLO& v, const TLOGSCAMBIO& log)
{
    ESITOPRENOTAZIONE esito;
    v = VEICOLO{};
    if (const QString e = platform::checkOutsideName(riga.PROTOCOLLO); !e.isEmpty()) {
        esito.messaggio = e;
        return esito;
    }
    // A booking file gone since the list was filled (or unreadable) is refused here: read
    // and checked as it is, its vehicle would come back empty and the check of a missing
    // file would find nothing, so the test would start on an empty vehicle. This mends that
    // fault (a failure reported as success).
    if (riga.FILE.isEmpty() || !QFileInfo(riga.FILE).isFile()) {
        esito.messaggio = "File di prenotazione non trovato: " + QFileInfo(riga.FILE).fileName();
        return esito;
    }
    if (QFile f(riga.FILE); !f.open(QIODevice::ReadOnly)) {
        esito.messaggio = "Impossibile leggere il file di prenotazione: " + QFileInfo(riga.FILE).fileName();
        return esito;
    }
    PRELIEVO_DATI_VEICOLO(riga.FILE, v, log);
    if (versione == 100) {
        esito.accettata = true;
        return esito;
    }
    if (!verifica) {
        // Without the formal check a booking cannot be accepted.
        esito.messaggio = "Controllo formale non disponibile";
        return esito;
    }
    QString errori;
    if (verifica(v, riga.FILE, errori) && errori.isEmpty()) {
        esito.accettata = true;
        return esito;
    }
    esito.errori = errori.isEmpty() ? QStringLiteral("Controllo formale non superato") : errori;
    return esito;
}

// ---- formal errors ----

QList<RIGAERRORE> RIGHE_ERRORI(const QString& elenco)
{
    QList<RIGAERRORE> righe;
    QString normalizzato = elenco;
    normalizzato.replace("\r\n", "\n").replace('\r', '\n');
    const QStringList linee = normalizzato.split('\n');
    for (int n = 0; n < linee.size(); ++n) {
        const QString& linea = linee.at(n);
        if (linea.isEmpty() && n == linee.size() - 1)
            break;   // the line end of the last line
        QString pulita;
        for (QChar c : linea)
            if (c.unicode() >= 32)
                pulita += c;
        const QStringList campi = pulita.split(';').mid(0, 9);
        RIGAERRORE r{};
        if (campi.value(0).size() == 3) {
            for (int i = 0; i < 8 && i < campi.size(); ++i)
                r[static_cast<size_t>(i)] = campi.at(i);
        } else {
            for (int i = 0; i < 5 && i < campi.size(); ++i)
                r[static_cast<size_t>(i + 1)] = campi.at(i);
        }
        righe << r;
    }
    return righe;
}

// ---- the archive ----

QString TESTO_DATA_ARCHIVIO(const QDate& data) { return data.toString("dd/MM/yyyy"); }

namespace {

const QDate kDataZero(1899, 12, 30);

// "ddmmyyyy" with no length check: day from characters 1 and 2, month from 3 and 4, year
// from 5 to 8, whatever follows and however short the year is ("0101202" is the year 202);
// invalid when a part is not a number or the parts make no date.
QDate dataSenzaLunghezza(const QString& testo)
{
    bool okG = false, okM = false, okA = false;
    const int g = testo.mid(0, 2).toInt(&okG);
    const int m = testo.mid(2, 2).toInt(&okM);
    const int a = testo.mid(4, 4).toInt(&okA);
    if (!okG || !okM || !okA)
        return {};
    return QDate(a, m, g);
}

} // namespace

QList<RIGAARCHIVIO> ELENCO_ARCHIVIO(const QString& cartellaArchivio, int paese, const QString& leggero,
                                    const std::function<void()>& eventi)
{
    QList<RIGAARCHIVIO> righe;
    for (const char* estensione : {".AC2", ".ACC"}) {
        const bool acc = QString(estensione) == ".ACC";
        for (const QString& path : fileConEstensione(cartellaArchivio, estensione)) {
            if (eventi)
                eventi();
            RIGAARCHIVIO r;
            r.FILE = path;
            const platform::IniFile ini(path);
            r.NOME = NOME_VEICOLO(ini.readString(kLibretto, "Targa"), ini.readString(kLibretto, "Telaio"));
            r.MARCAMODELLO = ini.readString(kLibretto, "Fabbrica") + " " + ini.readString(kLibretto, "Tipo");
            r.TIPO = codiceTipo(ini.readString(kLibretto, "TipoVeicolo"),
                                ini.readString(kLibretto, "CategoriaInternazionale"), leggero, false);
            const QFileInfo fi(path);
            const QString base = fi.fileName().left(fi.fileName().size() - 3);
            QDate data;
            if (acc && paese == 3) {
                const platform::IniFile f(platform::findFileNoCase(fi.path(), base + "f"));
                data = dataSenzaLunghezza(f.readString("MESURES", "0450"));
            } else {
                const platform::IniFile pfr(platform::findFileNoCase(fi.path(), base + "PFR"));
                const double n = DATA_DA_STRINGA(pfr.readString("ProvaFreni", "DataMisura"));
                if (n > 0)
                    data = DATA_DA_NUMERO(n);
            }
            r.DATA = data.isValid() ? data : kDataZero;
            righe << r;
        }
    }
    return righe;
}

bool RIGA_VISIBILE(const RIGAARCHIVIO& riga, const FILTROARCHIVIO& filtro)
{
    if (!filtro.testo.isEmpty() && !riga.NOME.contains(filtro.testo, Qt::CaseInsensitive))
        return false;
    if (filtro.da.isValid() && riga.DATA < filtro.da)
        return false;
    if (filtro.a.isValid() && riga.DATA > filtro.a)
        return false;
    return true;
}

QString PDF_REFERTO(const QString& cartellaArchivio, const QString& nome)
{
    if (!platform::isSafeOutsideName(nome))
        return {};
    const QString path = platform::findFileNoCase(cartellaArchivio, nome + ".pdf");
    return QFileInfo(path).isFile() ? path : QString();
}

bool HA_RISULTATO(const QString& cartellaArchivio, const QString& nome)
{
    return platform::isSafeOutsideName(nome)
           && QFileInfo(platform::findFileNoCase(cartellaArchivio, nome + ".pfr")).isFile();
}
