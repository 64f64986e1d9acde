#include "vehicle/controllorisultati.h"

#include "platform/clock.h"
#include "platform/fileutil.h"
#include "vehicle/conversioni.h"
#include "vehicle/regolecontenuto.h"

#include <QDate>
#include <QFileInfo>

#include <cmath>
#include <cstdlib>
#include <vector>

using regole::tra;

namespace {

const QString kDL = QStringLiteral("DatiLibrettoVeicolo");
constexpr const char* kVNC = "Valore non consentito;";
constexpr const char* kDOM = "Dato obbligatorio mancante;";
constexpr const char* kIncongruente = "Esito non congruente con il valore rilevato;";

// What one rule sees and how it reports: the frame shared by every kind.
struct Controllo {
    CONTESTO_VERIFICA& c;
    const QString& tipo;
    const QString& sezione;
    const QString& entry;
    const QString& V;
    const QString& L;
    ERRORI_FORMALI& err;

    QString principale() const
    {
        QString s;
        SEZIONE_DA_TIPO(tipo, s);
        return s;
    }
    bool p200() const { return c.FILECORRENTE.VERSIONE == QLatin1String("200"); }
    // The last character of the section name: the axle of an axle section.
    QString asse() const { return sezione.right(1); }

    // The file under check: the entry's own section, the main section, any section.
    QString proprio(const char* x) const { return regole::valore(c.FILECORRENTE, sezione, QLatin1String(x)); }
    bool proprioUsabile(const char* x) const { return regole::usabile(c.FILECORRENTE, sezione, QLatin1String(x)); }
    QString main(const char* x) const { return regole::valore(c.FILECORRENTE, principale(), QLatin1String(x)); }
    bool mainUsabile(const char* x) const { return regole::usabile(c.FILECORRENTE, principale(), QLatin1String(x)); }
    // The booking's acceptance file.
    bool ac2Caricato() const { return !c.FILEAC2.PROTOCOLLO.isEmpty(); }
    QString ac2(const char* x) const { return regole::valore(c.FILEAC2, kDL, QLatin1String(x)); }
    bool ac2Usabile(const char* x) const { return regole::usabile(c.FILEAC2, kDL, QLatin1String(x)); }
    QString categoria() const { return ac2("CategoriaInternazionale"); }

    void segnala(const QString& messaggio, quint8 t, const QString& causa = {}) const
    {
        err.aggiungi(sezione, entry, V, messaggio + L + ';' + causa, t);
    }
    // Required: an empty value is reported.
    void richiesto(quint8 t = 3, const char* messaggio = kDOM) const
    {
        if (V.isEmpty())
            segnala(QString::fromUtf8(messaggio), t);
    }
    // Required, a "0" counting as empty.
    void richiestoNonZero(quint8 t = 3) const
    {
        if (V.isEmpty() || V == QLatin1String("0"))
            segnala(QString::fromUtf8(kDOM), t);
    }
    // Not allowed: a filled value is reported.
    void nonConsentito(quint8 t = 9, const QString& causa = {}) const
    {
        if (!V.isEmpty())
            segnala(QString::fromUtf8(kVNC), t, causa);
    }
    void richiestoONo(bool richiesta, quint8 tRichiesto = 3, quint8 tNon = 9) const
    {
        if (richiesta)
            richiesto(tRichiesto);
        else
            nonConsentito(tNon);
    }
    // An outcome "R" with irregular values, or "I" with regular ones.
    void coerenza(bool irregolare, const char* messaggio, quint8 t) const
    {
        if ((V == QLatin1String("R") && irregolare) || (V == QLatin1String("I") && !irregolare))
            segnala(QString::fromUtf8(messaggio), t);
    }
};

struct RegolaRisultato {
    std::vector<const char*> entries;
    void (*applica)(const Controllo&);
};

void applica(const std::vector<RegolaRisultato>& regole, const Controllo& k)
{
    for (const RegolaRisultato& r : regole)
        for (const char* e : r.entries)
            if (k.entry == QLatin1String(e)) {
                r.applica(k);
                break;
            }
}

// ---- rule families shared by several kinds ----

// The category in the entry's own section against the vehicle type of the same section.
void categoriaControTipo(const Controllo& k)
{
    if (k.V.isEmpty() || !k.proprioUsabile("TipoVeicolo"))
        return;
    const QString tv = k.proprio("TipoVeicolo");
    bool errata = false;
    if (tv == QLatin1String("LEGGERO"))
        errata = !tra(k.V, {"M1", "M1G", "M2", "N1", "N1G", "O1", "O2"});
    else if (tv == QLatin1String("MOTOVEICOLO"))
        errata = !tra(k.V, {"L1e", "L2e", "L3e", "L4e", "L5e", "L6e", "L7e"});
    else if (tv == QLatin1String("PESANTE"))
        errata = !tra(k.V, {"M2", "M3", "N2", "N3", "O3", "O4"});
    if (errata)
        k.segnala(QStringLiteral("Impossibile assegnare la categoria con il tipoveicolo selezionato;"), 0);
}

// The key entries of the instrument's signature, by the protocol version of the section.
void chiaviStrumento(const Controllo& k, const char* versione)
{
    PARTE_FIRMA parte = PARTE_FIRMA::Id;
    if (k.entry.startsWith(QLatin1String("DataReg")))
        parte = PARTE_FIRMA::DataRegistrazione;
    else if (k.entry.startsWith(QLatin1String("Modulo")))
        parte = PARTE_FIRMA::Modulo;
    else if (k.entry.startsWith(QLatin1String("Esponente")))
        parte = PARTE_FIRMA::Esponente;
    CONTROLLO_FIRMA_STRUMENTO(k.err, k.sezione, k.entry, k.V, k.L, parte,
                              k.proprio(versione) == QLatin1String("210"), QString(),
                              QStringLiteral("Dimensione non valida;"), false);
}

// A command force above the threshold of the main section. Values that are not integers
// are not compared.
void sforzoOltreSoglia(const Controllo& k, const char* soglia)
{
    if (k.V.isEmpty() || !k.mainUsabile(soglia))
        return;
    const QString testo = k.main(soglia);
    qint32 forza = 0, limite = 0;
    if (!testo.isEmpty() && LEGGI_INTERO(k.V, forza) && LEGGI_INTERO(testo, limite) && forza > limite)
        k.segnala(QString::fromUtf8(kVNC), 9, QLatin1String(soglia) + '=' + testo);
}

// A measurement time of a test that overlaps another test of the booking.
void tempiMisura(const Controllo& k)
{
    QString messaggio;
    const QString lavoro = regole::cartella(k.c.CARTELLALAVORO, QStringLiteral("LAVORO"));
    if (!CONTROLLO_TEMPI_MISURA(k.c, k.tipo, lavoro, k.c.FILECORRENTE.PROTOCOLLO, k.entry, k.V, messaggio))
        k.segnala(QStringLiteral("Orario di misura non validi ") + messaggio + ';', 9);
}

// ---- brake test ----

bool stazionamentoPresente(const Controllo& k)
{
    for (int n = 1; n <= 9; ++n)
        if (ESISTE_SEZIONE(k.c.FILECORRENTE, QStringLiteral("DettagliFrenoStazionamentoAsse_%1").arg(n)))
            return true;
    return false;
}

// The axle carries one wheel (motorcycles, or the single-wheel axle of a three-wheeler).
bool ruotaSingola(const Controllo& k)
{
    const QString c = k.categoria();
    return tra(c, {"L1e", "L3e", "L4e"}) || (tra(c, {"L2e", "L5e"}) && k.asse() == k.ac2("AsseRuotaSingola"));
}
bool dueRuote(const Controllo& k)
{
    const QString c = k.categoria();
    return !tra(c, {"L1e", "L2e", "L3e", "L4e", "L5e"})
           || (tra(c, {"L2e", "L5e"}) && k.asse() != k.ac2("AsseRuotaSingola"));
}
bool inRulli(const Controllo& k) { return k.main("TipoProvaFreni") == QLatin1String("RULLI"); }
QString stazionamento(const Controllo& k) { return k.ac2("AzionamentoFrenoStazionamento"); }

// The lever and pedal rules apply to older vehicles, to motorcycles, and to four-wheel
// drives tested on rollers.
bool levaPedale(const Controllo& k)
{
    if (platform::clock().now().date() < QDate(2021, 4, 1))
        return true;
    if (tra(k.categoria(), {"L3e", "L4e", "L5e", "L7e"}))
        return true;
    const QDate accettazione = DATA_DA_NUMERO(DATA_DA_STRINGA(
        regole::valore(k.c.FILEAC2, QStringLiteral("Prenotazione"), QStringLiteral("DataAccettazione"))));
    const QDate primaImm = DATA_DA_NUMERO(DATA_DA_STRINGA_ZERO(k.ac2("DataPrimaImm")));
    if (accettazione.year() - primaImm.year() >= 35)
        return true;
    return k.main("Veicolo4WD") == QLatin1String("S") && inRulli(k);
}

bool sezioneFreni(const Controllo& k) { return k.sezione.contains(QLatin1String("DettagliFreniAsse")); }
bool sezioneStazionamento(const Controllo& k)
{
    return k.sezione.contains(QLatin1String("DettagliFrenoStazionamentoAsse"));
}

// The imbalance of the two brake forces of the axle, against the one declared.
void dissimmetriaRicalcolata(const Controllo& k)
{
    const QString sx = k.proprio("ForzaFrenanteSx");
    const QString dx = k.proprio("ForzaFrenanteDx");
    qint32 s = 0, d = 0, dichiarata = 0;
    if (sx.isEmpty() || dx.isEmpty() || !LEGGI_INTERO(sx, s) || !LEGGI_INTERO(dx, d) || s <= 0 || d <= 0)
        return;
    const double rapporto = std::abs(s - d) * 100.0 / std::max(s, d);
    const int calcolata = static_cast<int>(std::trunc(ARROTONDA_DECIMALI(0, rapporto)));
    if (!LEGGI_INTERO(k.V, dichiarata))
        dichiarata = 0;
    if (dichiarata < calcolata)
        k.segnala(QStringLiteral("Il valore di dissimmetria deve essere superiore a %1%;").arg(calcolata), 3);
}

// First registration with day or month "00" read as "01"; 0 when it is no date.
double primaImmatricolazione(const Controllo& k) { return DATA_DA_STRINGA_ZERO(k.ac2("DataPrimaImm")); }

void coerenzaEfficienza(const Controllo& k, const char* efficienza, const char* soglia, bool usabili)
{
    if (k.V.isEmpty() || !k.main("CodErrore").trimmed().isEmpty())
        return;
    if (usabili && (!k.mainUsabile(efficienza) || !k.mainUsabile(soglia)))
        return;
    k.coerenza(VALORE_REALE(k.main(efficienza)) < VALORE_REALE(k.main(soglia)), kIncongruente, 3);
}

const std::vector<RegolaRisultato>& regolePFR()
{
    static const std::vector<RegolaRisultato> regole = {
        // vehicle and brake system
        {{"CategoriaInternazionale"}, categoriaControTipo},
        {{"AzionamentoFrenoStazionamento"},
         [](const Controllo& k) {
             if (k.ac2Usabile("CategoriaInternazionale") && k.V == QLatin1String("NON PRESENTE")
                 && !tra(k.categoria(), {"L1e", "L3e", "L4e"}))
                 k.nonConsentito();
         }},
        {{"AzionamentoFrenoServizio"},
         [](const Controllo& k) {
             if (!k.ac2Usabile("CategoriaInternazionale") || !k.ac2Usabile("TipoVeicolo"))
                 return;
             if (tra(k.ac2("TipoVeicolo"), {"LEGGERO", "PESANTE"})) {
                 if (k.V != QLatin1String("PEDALE"))
                     k.segnala(QString::fromUtf8(kVNC), 9);
             } else if (tra(k.categoria(), {"L1e", "L3e", "L4e"}) && !tra(k.V, {"LEVA1_LEVA2", "LEVA1_PEDALE1"})) {
                 k.segnala(QString::fromUtf8(kVNC), 9);
             }
         }},
        {{"ImpiantoFrenoMoto"},
         [](const Controllo& k) {
             if (!k.ac2Usabile("CategoriaInternazionale"))
                 return;
             const QString c = k.categoria();
             if (tra(c, {"L1e", "L3e", "L4e"}) && !tra(k.V, {"II", "IC", "CC"}))
                 k.segnala(QString::fromUtf8(kVNC), 9, QStringLiteral("CategoriaInternazionale=") + c);
             else if (tra(c, {"L2e", "L5e"}) && k.V != QLatin1String("TT"))
                 k.segnala(QString::fromUtf8(kVNC), 9);
             else if (tra(c, {"L6e", "L7e"}) && !tra(k.V, {"TT", "XX"}))
                 k.segnala(QString::fromUtf8(kVNC), 9);
         }},
        {{"P2Cilindri", "P1Linea", "ForzaSxEstrapolata", "ForzaDxEstrapolata"},
         [](const Controllo& k) {
             if (k.ac2Usabile("TipoVeicolo") && k.p200())
                 k.richiestoONo(k.ac2("TipoVeicolo") == QLatin1String("PESANTE"));
         }},
        {{"ImpFrenanteServ", "ImpFrenanteStaz", "ImpFrenanteSocc"},
         [](const Controllo& k) {
             if (k.ac2Caricato() && !k.V.isEmpty() && k.V != regole::valore(k.c.FILEAC2, kDL, k.entry))
                 k.segnala(QStringLiteral("Valore non congruente nel file AC2;"), 3);
         }},
        {{"ImpFrenanteStaz"},
         [](const Controllo& k) {
             if (k.ac2Caricato() && k.ac2Usabile("AzionamentoFrenoStazionamento"))
                 k.richiestoONo(stazionamento(k) != QLatin1String("NON PRESENTE"));
         }},
        {{"Soglia%EffFrenoStaz"},
         [](const Controllo& k) {
             if (k.ac2Usabile("AzionamentoFrenoStazionamento"))
                 k.richiestoONo(stazionamento(k) != QLatin1String("NON PRESENTE"));
         }},
        {{"Soglia%DissServizio", "Soglia%DissFrenoStaz"},
         [](const Controllo& k) {
             if (k.ac2Usabile("CategoriaInternazionale"))
                 k.richiestoONo(!tra(k.categoria(), {"L1e", "L3e", "L4e"}));
         }},
        {{"Soglia%DissSoccorso"},
         [](const Controllo& k) {
             if (k.p200() && k.ac2Usabile("FrenoSoccorso"))
                 k.richiestoONo(tra(k.ac2("FrenoSoccorso"), {"STAZIONAMENTO", "TT"}));
         }},
        {{"EffFrenoStazionamento", "EsitoEffFrenoStazionamento"},
         [](const Controllo& k) {
             if (!k.p200() || !k.ac2Usabile("AzionamentoFrenoStazionamento"))
                 return;
             if (stazionamento(k) == QLatin1String("NON PRESENTE"))
                 k.nonConsentito();
             else if (stazionamentoPresente(k))
                 k.richiesto();
             else if (stazionamento(k) == QLatin1String("ELETTRICO")
                      || (inRulli(k) && k.ac2("Veicolo4WD") == QLatin1String("S")))
                 k.nonConsentito();
         }},
        {{"Soglia%EffFrenoStazComb"},
         [](const Controllo& k) {
             if (k.p200()) {
                 if (k.ac2Usabile("AutorizzatoTraino"))
                     k.richiestoONo(k.ac2("AutorizzatoTraino") == QLatin1String("S"));
             } else if (k.ac2Usabile("MassaRimorchiabile") && !k.ac2("MassaRimorchiabile").isEmpty()) {
                 k.richiesto();
             }
         }},
        {{"SforzoPedale"},
         [](const Controllo& k) {
             if (sezioneFreni(k))
                 sforzoOltreSoglia(k, "SogliaForzaPedale");
         }},
        {{"SogliaForzaPedale"},
         [](const Controllo& k) {
             if (k.ac2Usabile("AzionamentoFrenoServizio"))
                 k.richiestoONo(tra(k.ac2("AzionamentoFrenoServizio"), {"PEDALE", "LEVA1_PEDALE1"}));
         }},
        {{"SforzoStaz"}, [](const Controllo& k) { sforzoOltreSoglia(k, "SogliaForzaStaz"); }},
        {{"SogliaForzaStaz"},
         [](const Controllo& k) {
             if (k.ac2Usabile("AzionamentoFrenoStazionamento"))
                 k.richiestoONo(!tra(stazionamento(k), {"NON PRESENTE", "ELETTRICO"}));
         }},
        {{"SforzoLeva"}, [](const Controllo& k) { sforzoOltreSoglia(k, "SogliaForzaLeva"); }},
        {{"SogliaForzaLeva"},
         [](const Controllo& k) {
             if (k.ac2Usabile("AzionamentoFrenoServizio"))
                 k.richiestoONo(tra(k.ac2("AzionamentoFrenoServizio"), {"LEVA1_LEVA2", "LEVA1_PEDALE1"}));
         }},
        {{"EffFrenoStazionamentoComb", "EsitoEffFrenoStazionamentoComb"},
         [](const Controllo& k) {
             if (!k.p200()) {
                 if (k.ac2Usabile("MassaRimorchiabile"))
                     k.richiestoONo(!k.ac2("MassaRimorchiabile").isEmpty());
                 return;
             }
             if (!k.ac2Usabile("AzionamentoFrenoStazionamento"))
                 return;
             if (stazionamento(k) == QLatin1String("NON PRESENTE"))
                 k.nonConsentito();
             else if (stazionamentoPresente(k) && k.ac2("AutorizzatoTraino") == QLatin1String("S"))
                 k.richiesto();
             else if (k.ac2("AutorizzatoTraino") == QLatin1String("N") || stazionamento(k) == QLatin1String("ELETTRICO")
                      || (inRulli(k) && k.ac2("Veicolo4WD") == QLatin1String("S")))
                 k.nonConsentito();
         }},
        {{"MassaRimorchiabile"},
         [](const Controllo& k) {
             if (k.p200() && k.ac2Usabile("AutorizzatoTraino") && k.ac2("AutorizzatoTraino") == QLatin1String("S"))
                 k.richiesto();
         }},
        {{"PosAssiStaz"},
         [](const Controllo& k) {
             if (!k.p200() || k.V.isEmpty())
                 return;
             if (k.ac2Usabile("AzionamentoFrenoStazionamento") && stazionamento(k) == QLatin1String("NON PRESENTE"))
                 k.nonConsentito();
             if (stazionamento(k) != QLatin1String("NON PRESENTE") && k.V == QLatin1String("NNNNNNNNN"))
                 k.err.aggiungiTesto(k.tipo + ';' + kDL, k.entry, k.V,
                                     QString::fromUtf8(kVNC) + k.L + QStringLiteral(";Selezionare almeno un asse di stazionamento"),
                                     9);
             if (!k.proprioUsabile("NumTotaleAssi"))
                 return;
             const qint32 n = INTERO_DA_STRINGA(k.proprio("NumTotaleAssi"));
             for (qsizetype i = 0; i < k.V.size() && k.err.ammessa(); ++i)
                 if (k.V[i] == 'S' && i + 1 > n && n > 0)
                     k.segnala(QStringLiteral("Posizione asse stazionamento maggiore al totale degli assi;"), 3);
             if (k.V.count('S') > n)
                 k.segnala(QStringLiteral("Numero asse stazionamento maggiore al totale degli assi;"), 3);
         }},
        {{"Veicolo4WD"},
         [](const Controllo& k) {
             if (k.ac2Usabile("CategoriaInternazionale") && k.V == QLatin1String("S")
                 && tra(k.categoria(), {"L1e", "L2e", "L3e", "L4e", "L5e"}))
                 k.nonConsentito();
         }},
        {{"EsitoEffFrenoAssePosteriore"},
         [](const Controllo& k) {
             const double reg = primaImmatricolazione(k);
             if (!k.p200() || !k.ac2Usabile("DataPrimaImm") || reg == 0)
                 return;
             if (reg < NUMERO_DA_DATA(2012, 1, 1)) {
                 if (k.V != QLatin1String("N"))
                     k.segnala(QString::fromUtf8(kVNC), 9);
             } else if (k.V == QLatin1String("N")) {
                 k.segnala(QString::fromUtf8(kVNC), 9);
             }
         }},
        {{"EffFrenoAssePosteriore"},
         [](const Controllo& k) {
             const double reg = primaImmatricolazione(k);
             if (k.p200() && k.ac2Usabile("DataPrimaImm") && reg != 0 && reg >= NUMERO_DA_DATA(2012, 1, 1))
                 k.richiesto(9, "Dato Obbligatorio mancante;");
         }},

        // service-brake axle sections
        {{"ForzaParrRuotaSingola", "Irreg%MaxRuotaSingola"},
         [](const Controllo& k) {
             if (sezioneFreni(k) && k.p200() && k.ac2Usabile("CategoriaInternazionale") && k.mainUsabile("TipoProvaFreni")
                 && k.ac2Usabile("AsseRuotaSingola"))
                 k.richiestoONo(inRulli(k) && ruotaSingola(k));
         }},
        {{"ForzaFrenanteRuotaSingola", "PesoStaticoRuotaSingola"},
         [](const Controllo& k) {
             if (sezioneFreni(k) && k.p200() && k.ac2Usabile("CategoriaInternazionale") && k.ac2Usabile("AsseRuotaSingola"))
                 k.richiestoONo(ruotaSingola(k));
         }},
        {{"PesoDinamicoRuotaSingola"},
         [](const Controllo& k) {
             if (sezioneFreni(k) && k.p200() && k.ac2Usabile("CategoriaInternazionale"))
                 k.richiestoONo(tra(k.categoria(), {"L1e", "L3e", "L4e"}));
         }},
        {{"ForzaParrSx", "ForzaParrDx", "Irreg%MaxSx", "Irreg%MaxDx"},
         [](const Controllo& k) {
             if (sezioneFreni(k) && k.p200() && k.ac2Usabile("CategoriaInternazionale") && k.mainUsabile("TipoProvaFreni"))
                 k.richiestoONo(inRulli(k) && dueRuote(k));
         }},
        {{"PesoStaticoSx", "PesoStaticoDx", "PesoStaticoAsse"},
         [](const Controllo& k) {
             if (sezioneFreni(k) && k.p200() && k.ac2Usabile("CategoriaInternazionale") && k.mainUsabile("TipoProvaFreni"))
                 k.richiestoONo(dueRuote(k));
         }},
        {{"ForzaFrenanteSx", "ForzaFrenanteDx", "Dissimmetria%Dinamica"},
         [](const Controllo& k) {
             if (!sezioneFreni(k) || !k.p200() || !k.ac2Usabile("CategoriaInternazionale"))
                 return;
             if (!dueRuote(k)) {
                 k.nonConsentito();
                 return;
             }
             k.richiesto();
             if (k.entry == QLatin1String("Dissimmetria%Dinamica") && !k.V.isEmpty())
                 dissimmetriaRicalcolata(k);
         }},
        {{"SforzoLeva"},
         [](const Controllo& k) {
             if (!sezioneFreni(k) || !k.p200() || !levaPedale(k) || !k.ac2Usabile("AzionamentoFrenoServizio"))
                 return;
             const QString az = k.ac2("AzionamentoFrenoServizio");
             const bool richiesta = az == QLatin1String("LEVA1_LEVA2")
                                    || (az == QLatin1String("LEVA1_PEDALE1") && k.asse() == QLatin1String("1"))
                                    || (az == QLatin1String("LEVA1_PEDALE1") && k.ac2("ImpiantoFrenoMoto") == QLatin1String("CC"));
             if (richiesta)
                 k.richiestoNonZero();
             else
                 k.nonConsentito();
         }},
        {{"SforzoPedale"},
         [](const Controllo& k) {
             if (!sezioneFreni(k))
                 return;
             if (!k.p200()) {
                 k.richiesto();
                 return;
             }
             if (!levaPedale(k) || !k.ac2Usabile("AzionamentoFrenoServizio"))
                 return;
             const QString az = k.ac2("AzionamentoFrenoServizio");
             const QString impianto = k.ac2("ImpiantoFrenoMoto");
             const bool richiesta = az == QLatin1String("PEDALE")
                                    || (az == QLatin1String("LEVA1_PEDALE1") && k.asse() == QLatin1String("2"))
                                    || impianto == QLatin1String("CC")
                                    || (impianto == QLatin1String("IC") && k.asse() == QLatin1String("1"));
             if (richiesta)
                 k.richiestoNonZero();
             else
                 k.nonConsentito();
         }},

        // a parking test not made
        {{"Note"},
         [](const Controllo& k) {
             const QString az = stazionamento(k);
             if (!stazionamentoPresente(k) && az != QLatin1String("NON PRESENTE")
                 && (az == QLatin1String("ELETTRICO") || (k.ac2("Veicolo4WD") == QLatin1String("S") && inRulli(k)))
                 && k.V.isEmpty())
                 k.err.aggiungi(k.sezione, k.entry, QString(),
                                QStringLiteral("Nota obbligatoria mancante;") + k.L
                                    + QStringLiteral(";Freno Stazionamento non eseguito"),
                                3);
         }},

        // parking-brake axle sections
        {{"SforzoPedale"},
         [](const Controllo& k) {
             if (sezioneStazionamento(k) && k.p200() && k.ac2Usabile("AzionamentoFrenoStazionamento")) {
                 if (stazionamento(k) == QLatin1String("PEDALE"))
                     k.richiestoNonZero();
                 else
                     k.nonConsentito();
             }
         }},
        {{"SforzoStaz"},
         [](const Controllo& k) {
             if (sezioneStazionamento(k) && k.ac2Usabile("AzionamentoFrenoStazionamento")) {
                 if (stazionamento(k) == QLatin1String("MANO"))
                     k.richiestoNonZero();
                 else
                     k.nonConsentito();
             }
         }},
        {{"Dissimmetria%Dinamica", "EsitoDissimmetria%Dinamica"},
         [](const Controllo& k) {
             if (!sezioneStazionamento(k))
                 return;
             if (k.p200() && k.ac2("TipoVeicolo") == QLatin1String("MOTOVEICOLO")) {
                 if (k.ac2Usabile("AsseRuotaSingola"))
                     k.richiestoONo(k.asse() != k.ac2("AsseRuotaSingola"));
                 return;
             }
             k.richiesto();
         }},

        // outcomes against efficiencies and thresholds
        {{"EsitoEffFrenoServizio"},
         [](const Controllo& k) { coerenzaEfficienza(k, "EffFrenoServizio", "Soglia%EffServizio", true); }},
        {{"EsitoEffFrenoSoccorso"},
         [](const Controllo& k) { coerenzaEfficienza(k, "EffFrenoSoccorso", "Soglia%EffSoccorso", false); }},
        {{"EsitoEffFrenoStazionamento"},
         [](const Controllo& k) { coerenzaEfficienza(k, "EffFrenoStazionamento", "Soglia%EffFrenoStaz", false); }},
        {{"EsitoEffFrenoStazionamentoComb"},
         [](const Controllo& k) {
             coerenzaEfficienza(k, "EffFrenoStazionamentoComb", "Soglia%EffFrenoStazComb", false);
         }},
        {{"EsitoEffFrenoAssePosteriore"},
         [](const Controllo& k) {
             if (k.p200())
                 coerenzaEfficienza(k, "EffFrenoAssePosteriore", "Soglia%EffFrenoAssePosteriore", false);
         }},
        {{"EsitoDissimmetria%Dinamica"},
         [](const Controllo& k) {
             if (k.V.isEmpty() || !k.main("CodErrore").trimmed().isEmpty())
                 return;
             const char* soglia = sezioneFreni(k)           ? "Soglia%DissServizio"
                                  : sezioneStazionamento(k) ? "Soglia%DissFrenoStaz"
                                                            : nullptr;
             if (soglia)
                 k.coerenza(VALORE_REALE(k.proprio("Dissimmetria%Dinamica")) > VALORE_REALE(k.main(soglia)),
                            kIncongruente, 3);
         }},

        // signing key of the instrument, measurement times
        {{"IDChiaveRS", "DataRegChiaveRS", "ModuloChiaveRS", "EsponenteChiaveRS"},
         [](const Controllo& k) { chiaviStrumento(k, "NumVersioneProtocollo"); }},
        {{"InizioMisura", "FineMisura"}, tempiMisura},
    };
    return regole;
}

} // namespace

bool CONTROLLO_TEMPI_MISURA(CONTESTO_VERIFICA& contesto, const QString& tipo, const QString& cartella,
                            const QString& protocollo, const QString& entry, const QString& valore,
                            QString& messaggio)
{
    if (!platform::isSafeOutsideName(protocollo)) {
        messaggio = QStringLiteral("Numero di prenotazione non valido: ") + platform::checkOutsideName(protocollo);
        return false;
    }
    const auto percorso = [&](const QString& k) { return cartella + '/' + protocollo + '.' + k; };
    if (TROVA_FILE(percorso(tipo)).isEmpty())
        return true;
    const bool inizio = entry == QLatin1String("InizioMisura");
    const qint64 t = regole::secondi(valore);
    if (t <= 0)
        return true;
    static const char* const kTipi[] = {"PFR", "GAS", "OPA", "FAR", "FON", "GOM", "DEC", "OBD"};
    for (const char* k : kTipi) {
        const QString altro = QLatin1String(k);
        if (altro == tipo)
            continue;
        const TFILEMISURA* f = ALTRO_FILE(contesto, TROVA_FILE(percorso(altro)));
        if (!f)
            continue;
        QString sezione;
        SEZIONE_DA_TIPO(altro, sezione);
        const qint64 s = regole::secondi(regole::valore(*f, sezione, QStringLiteral("InizioMisura")));
        const qint64 e = regole::secondi(regole::valore(*f, sezione, QStringLiteral("FineMisura")));
        if (t > e || t < s)
            continue;
        messaggio = (inizio ? QStringLiteral("InizioMisura non valida nella prova :")
                            : QStringLiteral("FineMisura non valida nella prova :"))
                    + altro;
        return false;
    }
    return true;
}

void CONTROLLO_FILE_RISULTATO(CONTESTO_VERIFICA& contesto, const QString& tipo, const QString& sezione,
                              const QString& entry, const QString& valore, const QString& riga,
                              ERRORI_FORMALI& errori)
{
    const Controllo k{contesto, tipo, sezione, entry, valore, riga, errori};
    if (tipo == QLatin1String("PFR"))
        applica(regolePFR(), k);
}
