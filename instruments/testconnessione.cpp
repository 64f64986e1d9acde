// The connection test and the firmware versions of the plant's boards.
#include "instruments/testconnessione.h"

#include "common/helpers.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

const QString kErrore = QStringLiteral("ERRORE");

// Single-board roller models: their one board answers for the whole bench.
bool schedaUnicaRulli(const QString& p5)
{
    return p5 == "K1340" || p5 == "K2340" || p5 == "K2347" || p5 == "K3340" || p5 == "K2358" || p5 == "K3358";
}

// Plate models with one master board, and those whose four plate boards answer one by one.
bool piastreLdRm(const QString& p8, const QString& famiglia)
{
    return p8 == famiglia + " LD" || p8 == famiglia + " RM";
}

QString addizione(const QString& indirizzo, int delta)
{
    return QString::number(indirizzo.toInt() + delta);
}

} // namespace

namespace testconnessione {

QString parteVersione(const QString& risposta)
{
    const qsizetype cancelletto = risposta.indexOf(QLatin1Char('#'));
    return cancelletto < 0 ? risposta : risposta.left(cancelletto);
}

QString numeroSerie(const QString& risposta)
{
    const qsizetype cancelletto = risposta.indexOf(QLatin1Char('#'));
    const qsizetype chiocciola = risposta.indexOf(QLatin1Char('@'));
    if (cancelletto < 0 || chiocciola < cancelletto)
        return {};
    return risposta.mid(cancelletto + 1, chiocciola - cancelletto - 1);
}

bool numeroSerieUsabile(const QString& numero)
{
    return !numero.isEmpty() && !numero.contains(QLatin1Char('X'), Qt::CaseInsensitive) && !numero.endsWith("000");
}

SerieAccessorie serieAccessorie(const QString& risposta)
{
    SerieAccessorie s;
    const qsizetype cancelletto = risposta.indexOf(QLatin1Char('#'));
    if (cancelletto < 0)
        return s;
    // The "S" and "D" that open the two serial numbers are looked for after the "@" (after
    // the "#" when the reply has no "@"), never in the whole reply: a version text such as
    // "SCHEDA 2.1" before the "#" holds both letters, and searching it would store a piece
    // of the version as the suspension tester's and the side-slip plate's serial numbers.
    const qsizetype chiocciola = risposta.indexOf(QLatin1Char('@'), cancelletto + 1);
    const QString coda = risposta.mid((chiocciola >= 0 ? chiocciola : cancelletto) + 1);
    const qsizetype S = coda.indexOf(QLatin1Char('S'));
    const qsizetype D = coda.indexOf(QLatin1Char('D'));
    if (S >= 0)
        s.sospensioni = D < 0 ? coda.mid(S + 1) : D > S ? coda.mid(S + 1, D - S - 1) : QString();
    if (D >= 0)
        s.deriva = coda.mid(D + 1);
    return s;
}

QString indirizzoSuccessivo(const QString& indirizzo)
{
    if (indirizzo == "2")
        return QStringLiteral("71");
    if (indirizzo == "71")
        return QStringLiteral("72");
    if (indirizzo == "72")
        return QStringLiteral("2");
    return indirizzo;
}

QString nomePorta(const QString& porta)
{
    return QStringLiteral("\\\\.\\COM") + porta.mid(3);
}

quint32 baudDaTesto(const QString& testo)
{
    bool ok = false;
    const uint v = testo.trimmed().toUInt(&ok);
    return ok ? v : 0;
}

std::optional<QString> versioniFirmware(TconnectScheda& scheda, const LinkConfigurazione& link,
                                        const ImpiantoTestConnessione& impianto, int tipoScheda)
{
    if (tipoScheda != 1)
        return std::nullopt;
    scheda.settaCom(baudDaTesto(link.baudrate()), nomePorta(link.porta()));
    scheda.connettiSeriale();
    scheda.stopFlag = false;

    const QString modello = link.modello();
    if (impianto.tipoPfr() == 1) {
        const QString motori = scheda.leggiVersione(impianto.indirizzo(Indirizzo::Motori));
        QString banco;
        const QString p5 = Copy(modello, 1, 5);
        if (!(p5 == "K1340" || p5 == "K2340" || p5 == "K2347" || p5 == "K3340")) {
            const QString b1 = scheda.leggiVersione(impianto.indirizzo(Indirizzo::Banco1));
            if (b1 != kErrore)
                banco = b1;
            if (impianto.tipoImpianto() == "AUTOCARRO") {
                const QString b2 = scheda.leggiVersione(impianto.indirizzo(Indirizzo::Banco2));
                if (b2 != kErrore)
                    banco += "-" + b2;
            }
        }
        if (motori == kErrore)
            return std::nullopt;
        return banco.isEmpty() ? parteVersione(motori) : parteVersione(motori) + "-" + banco;
    }
    if (impianto.tipoPfr() == 0) {
        const QString vuvived = impianto.indirizzo(Indirizzo::Vuvived);
        QString r = scheda.leggiVersione(vuvived);
        const QString p8 = Copy(modello, 1, 8);
        const QString p3 = Copy(modello, 7, 3);
        const bool peltrix = impianto.cartellaProgramma().toUpper().contains("PELTRIX");
        const bool senzaSeconda = piastreLdRm(p8, "K1240") || (piastreLdRm(p8, "K2240") && !peltrix)
                                  || (impianto.multivuvived() && p3 != "RMZ" && p3 != "RMY");
        if (r == kErrore && !senzaSeconda && (vuvived == "2" || vuvived == "72"))
            r = scheda.leggiVersione(vuvived == "2" ? QStringLiteral("72") : QStringLiteral("2"));
        if (r == kErrore)
            return std::nullopt;
        return parteVersione(r);
    }
    return QString();
}

} // namespace testconnessione

using namespace testconnessione;

TestConnessione::TestConnessione(TconnectScheda& scheda, LinkConfigurazione& link, ImpiantoTestConnessione& impianto)
    : m_scheda(scheda), m_link(link), m_impianto(impianto)
{
}

void TestConnessione::notifica()
{
    if (aggiornato)
        aggiornato();
}

QString TestConnessione::chiedi(const QString& a)
{
    const QString r = m_scheda.leggiVersione(a);
    notifica();
    return r;
}

void TestConnessione::apri()
{
    ++aperture;
    pannelloNumeroSerie = false;
    memorizzaDB = false;

    const QString tipo = Copy(MODELLOPFR, 3, 1);
    if (tipo == "3")
        m_impianto.setTipoPfr(1);
    else if (tipo == "2")
        m_impianto.setTipoPfr(0);
    if (Copy(MODELLOPFR, 1, 5) == "K3258")
        m_impianto.setMultivuvived(true);

    m_scheda.settaCom(baudDaTesto(m_link.baudrate()), nomePorta(m_link.porta()));
    m_scheda.connettiSeriale();
    m_scheda.stopFlag = false;
    captionRicerca2 = "RICERCA SU " + m_link.porta();
    notifica();
    platform::clock().wait(1000);

    const bool rulli = m_impianto.tipoPfr() == 1;
    QString q;          // the first board's reply; empty when the model has no board to ask
    QString banchi;     // the bench boards' replies
    bool primo = true;
    auto riga = [&](int n, const Scheda& s, bool intera) {
        const QString r = chiedi(s.indirizzo);
        if (primo) {
            indirizzo = s.indirizzo;
            q = r;
            primo = false;
        }
        righe[static_cast<std::size_t>(n)] = r == kErrore ? s.errore : s.prefisso + (intera ? r : parteVersione(r));
        return r;
    };
    auto elenco = [&](int quante, bool primaIntera) {
        const QString a = m_impianto.indirizzo(Indirizzo::Vuvived);
        const QString r1 = riga(1, {a, "SCHEDA PIATTAFORMA 1 VERSIONE: ", "ERRORE COMUNICAZIONE SCHEDA PIATTAFORMA 1"}, false);
        QStringList voci{r1 == kErrore ? kErrore : (primaIntera ? r1 : parteVersione(r1))};
        for (int j = 2; j <= quante; ++j) {
            righe[2] = "VERIFICA SCHEDA " + QString::number(j) + "...";
            notifica();   // shown while the board is asked, not after it answered
            const QString r = chiedi(addizione(a, j - 1));
            voci << (r == kErrore ? kErrore : parteVersione(r));
        }
        int linea = 2;
        for (int i = 0; i < voci.size() && linea <= 6; i += 2, ++linea) {
            const QString secondo = i + 1 < voci.size() ? voci[i + 1] : QString();
            righe[static_cast<std::size_t>(linea)] = "P" + QString::number(i + 1) + ": " + voci[i] + " ||  P"
                                                     + QString::number(i + 2) + ": " + secondo;
        }
        return linea;
    };

    if (rulli) {
        const QString p5 = Copy(MODELLOPFR, 1, 5);
        const QString motori = m_impianto.indirizzo(Indirizzo::Motori);
        if (schedaUnicaRulli(p5)) {
            riga(1, {motori, "SCHEDA UNICA VERSIONE: ", "ERRORE COMUNICAZIONE SCHEDA UNICA"}, false);
            if ((p5 == "K2358" || p5 == "K3358") && q.contains(QLatin1Char('#'))) {
                const SerieAccessorie s = serieAccessorie(q);
                if (s.sospensioni)
                    NUMSERIESOS = *s.sospensioni;
                if (s.deriva)
                    NUMSERIEDER = *s.deriva;
            }
        } else {
            riga(1, {motori, "SCHEDA GESTIONE MOTORI VERSIONE: ", "ERRORE COMUNICAZIONE SCHEDA GESTIONE MOTORI"}, false);
            if (m_impianto.tipoImpianto() == "AUTOCARRO") {
                const QString sx = riga(2, {m_impianto.indirizzo(Indirizzo::Banco1), "SCHEDA BANCO SINISTRO VERSIONE: ",
                                            "ERRORE COMUNICAZIONE SCHEDA BANCO SINISTRO"}, true);
                const QString dx = riga(3, {m_impianto.indirizzo(Indirizzo::Banco2), "SCHEDA BANCO DESTRO VERSIONE: ",
                                            "ERRORE COMUNICAZIONE SCHEDA BANCO DESTRO"}, true);
                if (sx != kErrore)
                    banchi = sx;
                if (dx != kErrore)
                    banchi += "-" + dx;
            } else {
                const QString b = riga(2, {m_impianto.indirizzo(Indirizzo::Banco1), "SCHEDA BANCO VERSIONE: ",
                                           "ERRORE COMUNICAZIONE SCHEDA BANCO"}, true);
                if (b != kErrore)
                    banchi = b;
            }
        }
    } else {
        const QString p8 = Copy(MODELLOPFR, 1, 8);
        const QString p3 = Copy(MODELLOPFR, 7, 3);
        const bool peltrix = m_impianto.cartellaProgramma().toUpper().contains("PELTRIX");
        const QString vuvived = m_impianto.indirizzo(Indirizzo::Vuvived);
        if (piastreLdRm(p8, "K1240") || (piastreLdRm(p8, "K2240") && !peltrix)) {
            riga(1, {vuvived, "SCHEDA UNICA MASTER VERSIONE: ", "ERRORE COMUNICAZIONE SCHEDA UNICA MASTER"}, false);
        } else if (piastreLdRm(p8, "K2240")) {
            const std::array<Indirizzo, 4> piastre{Indirizzo::Vuvived, Indirizzo::PiastreSX, Indirizzo::PiastreCX,
                                                   Indirizzo::PiastreDX};
            for (int j = 1; j <= 4; ++j) {
                const QString n = QString::number(j);
                riga(j, {m_impianto.indirizzo(piastre[static_cast<std::size_t>(j - 1)]),
                         "SCHEDA PIATTAFORMA " + n + " VERSIONE: ", "ERRORE COMUNICAZIONE SCHEDA PIATTAFORMA " + n},
                     false);
            }
        } else if (p3 == "RMZ" || p3 == "RMY") {
            const int n = m_impianto.numPiastreTot();
            if (n == 4 || n == 6) {
                riga(1, {vuvived, "SCHEDA LATO SINISTRO VERSIONE: ", "ERRORE COMUNICAZIONE SCHEDA LATO SINISTRO"}, false);
                riga(2, {m_impianto.indirizzo(Indirizzo::PiastreDX), "SCHEDA LATO DESTRO VERSIONE: ",
                         "ERRORE COMUNICAZIONE SCHEDA LATO DESTRO"}, false);
                if (n == 6)
                    riga(3, {m_impianto.indirizzo(Indirizzo::PiastreCX), "SCHEDA FILA CENTRALE VERSIONE: ",
                             "ERRORE COMUNICAZIONE SCHEDA FILA CENTRALE"}, false);
            }
        } else if (m_impianto.multivuvived()) {
            elenco(10, true);
        } else if (m_impianto.verFirmware().contains("NP")) {
            for (int linea = elenco(m_impianto.numPiastreTot(), false); linea <= 5; ++linea)
                righe[static_cast<std::size_t>(linea)].clear();
        } else {
            riga(1, {vuvived, "SCHEDA MASTER VERSIONE: ", "ERRORE COMUNICAZIONE SCHEDA MASTER"}, false);
        }
    }

    if (q == kErrore) {
        ricercaVisibile = ricerca2Visibile = true;
        if (m_impianto.multivuvived()) {
            righe[1] = "ERRORE. Per eseguire una ricerca premi il tasto in basso.";
        } else {
            righe[2].clear();
            righe[3] = "Strumento non trovato";
            righe[4] = "per eseguire una ricerca";
            righe[5] = "premi il tasto in basso.";
        }
    } else {
        schedaNuova = q.contains(QLatin1Char('#'));
        numSerie = numeroSerie(q);
        m_impianto.setVerFirmware(banchi.isEmpty() ? parteVersione(q) : parteVersione(q) + "-" + banchi);
        numeroSerieDB = m_impianto.numeroSerie();
        if (!numeroSerieUsabile(numeroSerieDB)) {
            if (schedaNuova && numeroSerieUsabile(numSerie)) {
                m_impianto.setNumeroSerie(numSerie);
            } else {
                platform::showMessage(tr("Inserire il numero di serie dello strumento"));
                pannelloNumeroSerie = true;
                memorizzaDB = true;
            }
        }
    }
    titolo = "TIPO PROVA FRENI: " + QString(rulli ? "RULLI" : "PIATTAFORME") + " | IMPIANTO: "
             + m_impianto.tipoImpianto() + " | MODELLO: " + Copy(MODELLOPFR, 1, rulli ? 5 : 8);
    notifica();
}

bool TestConnessione::trovata(const QString& risposta, const QString& porta)
{
    ricercaAbilitata = true;
    ricerca2Abilitata = false;
    if (risposta == kErrore) {
        righe[5] = "Nessuna risposta";
        notifica();
        return false;
    }
    righe[5] = "Trovata su " + porta;
    ricercaVisibile = ricerca2Visibile = false;
    notifica();
    return true;
}

void TestConnessione::ricerca(QStringList porte)
{
    if (porte.isEmpty())
        porte = ElencoPorteSeriali().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const quint32 baud = baudDaTesto(m_link.baudrate());
    for (int i = 2; i <= 5; ++i)
        righe[static_cast<std::size_t>(i)].clear();
    ricercaAbilitata = ricerca2Abilitata = false;
    notifica();

    const bool piastre = m_impianto.tipoPfr() != 1;
    QString r = kErrore;
    QString porta;
    for (int cambi = 0;; ++cambi) {
        for (const QString& p : std::as_const(porte)) {
            righe[4] = "Indirizzo " + indirizzo;
            righe[5] = "Ricerca strumento con BAUDRATE " + QString::number(baud) + " su " + p + " ...";
            notifica();
            m_scheda.disconnettiSeriale();
            m_scheda.settaCom(baud, nomePorta(p));
            m_scheda.connettiSeriale();
            r = m_scheda.leggiVersione(indirizzo);
            platform::clock().wait(50);
            if (r != kErrore) {
                porta = p;
                break;
            }
        }
        if (r != kErrore || !piastre || cambi >= 2)
            break;
        indirizzo = indirizzoSuccessivo(indirizzo);
    }
    if (!trovata(r, porta))
        return;
    m_link.setPorta(porta);
    // Mends corrupted data: the version stored below is the found board's, so the port it answered
    // on is stored with it, as its address is. Written into the port box alone, it would be
    // lost when the configuration is cancelled: the program would go on talking to the old
    // port and hold the version of a board it no longer reaches.
    m_impianto.memorizzaPorta(porta);
    m_impianto.setIndirizzo(piastre ? Indirizzo::Vuvived : Indirizzo::Motori, indirizzo);
    m_impianto.setVerFirmware(r);
    m_impianto.caricaValoriDefault(MODELLOPFR);
    // Mends corrupted data: the version stored is the one of the board found, so the address
    // stored is the one it answered at, as the search on the chosen port stores its own.
    // Set in the program alone, the address would be lost at the next start: the program
    // would talk again to the stored address, where no board answers, and hold the found
    // board's version. It is stored after the model's defaults, which put the model's own
    // address back.
    m_impianto.writeEntryValue(QStringLiteral("Indirizzi"),
                               piastre ? QStringLiteral("Indirizzovuvived") : QStringLiteral("Indirizzomotori"),
                               indirizzo);
    apri();
}

void TestConnessione::ricercaSu()
{
    const quint32 baud = baudDaTesto(m_link.baudrate());
    for (int i = 2; i <= 5; ++i)
        righe[static_cast<std::size_t>(i)].clear();
    ricercaAbilitata = ricerca2Abilitata = false;
    notifica();

    const bool piastre = m_impianto.tipoPfr() != 1;
    QString r = kErrore;
    for (int prova = 1; prova <= (piastre ? 3 : 1); ++prova) {
        if (prova > 1)
            indirizzo = indirizzoSuccessivo(indirizzo);
        righe[4] = "Indirizzo " + indirizzo;
        righe[5] = "Ricerca strumento con BAUDRATE " + QString::number(baud) + " su " + m_link.porta() + " ...";
        notifica();
        m_scheda.disconnettiSeriale();
        m_scheda.settaCom(baud, nomePorta(m_link.porta()));
        m_scheda.connettiSeriale();
        r = m_scheda.leggiVersione(indirizzo);
        platform::clock().wait(50);
        if (r != kErrore)
            break;
    }
    if (!trovata(r, m_link.porta()))
        return;
    // Mends corrupted data: the port the search found the board on is stored with its version and
    // address, as RICERCA stores its own (the box may hold a port typed and not confirmed).
    m_impianto.memorizzaPorta(m_link.porta());
    const QString a = indirizzo;
    // The entries of section "Indirizzi" the search found, in the order they are stored.
    QList<std::pair<QString, QString>> voci;
    if (!piastre) {
        m_impianto.setIndirizzo(Indirizzo::Motori, a);
        voci = {{"Indirizzomotori", a}};
    } else {
        const QString cx = addizione(a, 2), dx = addizione(a, 6);
        m_impianto.setIndirizzo(Indirizzo::Vuvived, a);
        m_impianto.setIndirizzo(Indirizzo::PiastreSX, a);
        m_impianto.setIndirizzo(Indirizzo::PiastreCX, cx);
        m_impianto.setIndirizzo(Indirizzo::PiastreDX, dx);
        voci = {{"Indirizzovuvived", a}, {"IndirizzopiastreSX", a}, {"IndirizzopiastreCX", cx}, {"IndirizzopiastreDX", dx}};
    }
    m_impianto.setVerFirmware(r);
    m_impianto.caricaValoriDefault(MODELLOPFR);
    // Mends corrupted data: stored before the model's defaults, the addresses found were put back
    // by them to the model's own (the motor board's address of every roller model, the
    // plate addresses of some plate models), while the version stored is the found board's.
    // They are stored after the defaults, so that address and version stay together.
    for (const auto& [entry, valore] : std::as_const(voci))
        m_impianto.writeEntryValue(QStringLiteral("Indirizzi"), entry, valore);
    apri();
}

bool TestConnessione::ok(const QString& numeroSerieDigitato)
{
    if (pannelloNumeroSerie && numeroSerieDigitato.isEmpty()) {
        platform::showMessage(tr("Inserire un numero di serie valido"));
        return false;
    }
    return true;
}

void TestConnessione::chiudi(const QString& numeroSerieDigitato)
{
    if (memorizzaDB)
        m_impianto.setNumeroSerie(numeroSerieDigitato);
    m_scheda.disconnettiSeriale();
}
