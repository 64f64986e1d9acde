#include "vehicle/controllorisultati.h"

#include "platform/clock.h"
#include "platform/fileutil.h"
#include "vehicle/conversioni.h"
#include "vehicle/regolecontenuto.h"
#include "vehicle/validatori.h"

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

// An entry name of a rule matches exactly; a name ending in "*" matches every entry
// whose name contains the part before it.
bool nomeDellaRegola(const QString& entry, const char* nome)
{
    const QLatin1String n(nome);
    if (n.endsWith('*'))
        return entry.contains(n.chopped(1));
    return entry == n;
}

void applica(const std::vector<RegolaRisultato>& regole, const Controllo& k)
{
    for (const RegolaRisultato& r : regole)
        for (const char* e : r.entries)
            if (nomeDellaRegola(k.entry, e)) {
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


// ---- ambient conditions ----

// The value, one leading "#" dropped, within its bounds (inclusive).
void ambiente(const Controllo& k, bool intero, double minimo, double massimo, const char* messaggio)
{
    const QString v = k.V.startsWith('#') ? k.V.mid(1) : k.V;
    const double x = intero ? INTERO_DA_STRINGA(v) : VALORE_REALE(v);
    if (x < minimo || x > massimo)
        k.segnala(QString::fromUtf8(messaggio), 0);
}

// ---- on-board diagnosis ----

bool benzinaOgas(const QString& f) { return tra(f, {"BENZINA", "METANO", "GPL", "MISCELA"}); }
QString sonda(const Controllo& k) { return k.main("TipoSondaLambda"); }

const std::vector<RegolaRisultato>& regoleOBD()
{
    static const std::vector<RegolaRisultato> regole = {
        {{"TipoSondaLambda"}, [](const Controllo& k) { k.richiestoONo(benzinaOgas(k.ac2("Alimentazione_1")), 1); }},
        {{"LetturaAutomaticaSondeLambda", "NumBancate"},
         [](const Controllo& k) {
             if (!benzinaOgas(k.ac2("Alimentazione_1")))
                 k.nonConsentito();
             else
                 k.richiestoONo(!sonda(k).isEmpty(), 1);
         }},
        {{"SogliaEscursioneTensioneMin", "EscursioneTensione"},
         [](const Controllo& k) { k.richiestoONo(sonda(k) == QLatin1String("J"), 1); }},
        {{"SogliaLambdaMin", "SogliaLambdaMax", "ValoreLambda"},
         [](const Controllo& k) { k.richiestoONo(sonda(k) == QLatin1String("L"), 1); }},
        {{"SogliaCorrenteMin", "SogliaCorrenteMax", "ValoreCorrente"},
         [](const Controllo& k) { k.richiestoONo(sonda(k) == QLatin1String("I"), 1); }},
        {{"SogliaTensioneMin", "SogliaTensioneMax", "ValoreTensione"},
         [](const Controllo& k) { k.richiestoONo(sonda(k) == QLatin1String("V"), 1); }},
        {{"EsitoSondaLambda"},
         [](const Controllo& k) { k.richiestoONo(sonda(k) != QLatin1String("NON RILEVABILE"), 1); }},
        {{"EsitoSondaLambda"},
         [](const Controllo& k) {
             if (!k.main("CodErrore").isEmpty())
                 return;
             const QString t = sonda(k);
             const auto soglia = [&](const char* x) { return VALORE_REALE(k.main(x)); };
             const char* misura = t == QLatin1String("J")   ? "EscursioneTensione"
                                  : t == QLatin1String("L") ? "ValoreLambda"
                                  : t == QLatin1String("I") ? "ValoreCorrente"
                                  : t == QLatin1String("V") ? "ValoreTensione"
                                                            : nullptr;
             if (!misura || k.proprio(misura) == QLatin1String("NON RILEVABILE"))
                 return;
             const double m = VALORE_REALE(k.proprio(misura));
             bool irregolare = false;
             if (t == QLatin1String("J"))
                 irregolare = m < soglia("SogliaEscursioneTensioneMin");
             else if (t == QLatin1String("L"))
                 irregolare = m < soglia("SogliaLambdaMin") || m > soglia("SogliaLambdaMax");
             else if (t == QLatin1String("I"))
                 irregolare = m < soglia("SogliaCorrenteMin") || m > soglia("SogliaCorrenteMax");
             else
                 irregolare = m < soglia("SogliaTensioneMin") || m > soglia("SogliaTensioneMax");
             k.coerenza(irregolare, "Esito non congruente con i valori rilevati;", 1);
         }},
        {{"ReadinessTestSupportati", "ReadinessTestNonCompletati"},
         [](const Controllo& k) {
             for (const QChar c : k.V) {
                 if (!k.err.ammessa()) {
                     k.err.ometti();
                     continue;
                 }
                 if (c != '0' && c != '1')
                     k.segnala(QString::fromUtf8(kVNC), 9);
             }
         }},
        {{"CodiciErroreMIL_*"},
         [](const Controllo& k) {
             qint32 n = 0;
             if (!LEGGI_INTERO(k.entry.mid(16), n) || n < 2 || n > 10)
                 return;
             if (k.main(QStringLiteral("CodiciErroreMIL_%1").arg(n - 1).toLatin1().constData()).isEmpty()
                 && k.V.isEmpty())
                 k.segnala(QStringLiteral("Entry non consentita;"), 0);
         }},
    };
    return regole;
}

// ---- plate photo ----

// Another result file of the booking, next to the file under check.
const TFILEMISURA* fileDellaPrenotazione(const Controllo& k, const char* estensione)
{
    const QString protocollo = k.c.FILECORRENTE.PROTOCOLLO;
    if (!platform::isSafeOutsideName(protocollo))
        return nullptr;
    const QString cartella = QFileInfo(k.c.FILECORRENTE.FILEPATH).absolutePath();
    return ALTRO_FILE(k.c, TROVA_FILE(cartella + '/' + protocollo + QLatin1String(estensione)));
}

bool forzeAsse2Richieste(const Controllo& k)
{
    const QString c = k.categoria();
    return !tra(c, {"L1e", "L2e", "L3e", "L4e", "L5e"})
           || (tra(c, {"L2e", "L5e"}) && k.ac2("AsseRuotaSingola") == QLatin1String("1"));
}

// The brake forces of the photo must come from the brake test of the same booking.
void forzaDaProvaFreni(const Controllo& k, const char* entryPfr)
{
    const TFILEMISURA* pfr = fileDellaPrenotazione(k, ".pfr");
    if (!pfr) {
        // Nothing to compare with: the value cannot be judged.
        k.segnala(QStringLiteral("File prova freni non trovato;"), 1, k.c.FILECORRENTE.PROTOCOLLO + QStringLiteral(".PFR"));
        return;
    }
    if (k.V != regole::valore(*pfr, QStringLiteral("DettagliFreniAsse_2"), QLatin1String(entryPfr)))
        k.segnala(QStringLiteral("Valore non congruente nel file pfr;"), 1);
}

void targaRiconosciuta(const Controllo& k)
{
    const QString nominale = k.main("TargaNominale");
    const QString& v = k.V;
    const auto rifiuta = [&](const QString& testo) { k.segnala(testo + ';', 1); };
    if (v.size() > 1 && v.size() != nominale.size())
        return rifiuta(QStringLiteral("Dimensione non valida"));
    if (v.size() == 1 && v != QLatin1String("%"))
        return rifiuta(QStringLiteral("Dimensione non valida"));
    for (const QChar c : v)
        if (c != '%' && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z'))
            return rifiuta(QStringLiteral("Carattere non valido"));
    if (DATA_DA_STRINGA_ZERO(k.ac2("DataPrimaImm")) < NUMERO_DA_DATA(1964, 1, 1) && v != nominale)
        return rifiuta(QStringLiteral("TargaRiconosciuta diverso dalla Targa Nominale per il veicolo prima del 1964"));
    for (qsizetype i = 0; i < v.size(); ++i)
        if (v[i] != '%' && (i >= nominale.size() || v[i] != nominale[i]))
            return rifiuta(QStringLiteral("Carattere % mancante"));
}

bool targaRiconosciutaCongruente(const Controllo& k)
{
    const QString n = k.main("TargaNominale");
    const QString q = k.main("TargaRiconosciuta");
    if (n.isEmpty() || q.isEmpty())
        return false;
    if (n == q)
        return true;
    const int tolleranza = n.startsWith(QLatin1String("RM")) ? 2 : 1;
    int diverse = 0;
    for (qsizetype i = 0; i < n.size(); ++i)
        if (i >= q.size() || n[i] != q[i])
            ++diverse;
    return diverse <= tolleranza;
}

const std::vector<RegolaRisultato>& regoleFOT()
{
    static const std::vector<RegolaRisultato> regole = {
        {{"ForzaFrenanteDx"}, [](const Controllo& k) { k.richiestoONo(forzeAsse2Richieste(k), 1); }},
        {{"DataScatto"},
         [](const Controllo& k) {
             const QString accettazione =
                 regole::valore(k.c.FILEAC2, QStringLiteral("Prenotazione"), QStringLiteral("DataAccettazione"));
             if (!k.V.isEmpty() && !accettazione.isEmpty() && DATA_DA_STRINGA(k.V) != DATA_DA_STRINGA(accettazione))
                 k.segnala(QStringLiteral("Data Scatto diversa dalla data odierna;"), 1);
         }},
        {{"ForzaFrenanteDx"},
         [](const Controllo& k) {
             if (!forzeAsse2Richieste(k))
                 return;
             const QString c = k.categoria();
             if (fileDellaPrenotazione(k, ".DEC")) {
                 if ((tra(c, {"L6e", "L7e"}) || (tra(c, {"L2e", "L5e"}) && k.ac2("AsseRuotaSingola") == QLatin1String("1")))
                     && k.V != QLatin1String("99999"))
                     k.segnala(QString::fromUtf8(kVNC), 9, QStringLiteral("ForzaFrenanteDx=99999"));
             } else if (!tra(c, {"L1e", "L3e", "L4e"})) {
                 forzaDaProvaFreni(k, "ForzaFrenanteDx");
             }
         }},
        {{"ForzaFrenanteSingolaSx"},
         [](const Controllo& k) {
             if (fileDellaPrenotazione(k, ".DEC")) {
                 if (k.V != QLatin1String("99999"))
                     k.segnala(QString::fromUtf8(kVNC), 9, QStringLiteral("ForzaFrenanteSingolaSx=99999"));
                 return;
             }
             const QString c = k.categoria();
             const bool singola = tra(c, {"L1e", "L3e", "L4e"})
                                  || (tra(c, {"L2e", "L5e"}) && k.ac2("AsseRuotaSingola") == QLatin1String("2"));
             forzaDaProvaFreni(k, singola ? "ForzaFrenanteRuotaSingola" : "ForzaFrenanteSx");
         }},
        {{"TargaNominale"},
         [](const Controllo& k) {
             if (!k.ac2Caricato())
                 return;
             const QString targa = k.ac2("Targa");
             if (!targa.isEmpty()) {
                 if (k.V.isEmpty())
                     k.segnala(QString::fromUtf8(kDOM), 1);
                 else if (k.V != targa)
                     k.segnala(QStringLiteral("Targa nominale diversa dalla targa inserita;"), 1);
             } else {
                 k.nonConsentito();
             }
             QString msg;
             if (!VERIFICA_TARGA(k.V, msg))
                 k.segnala(msg + ';', 1);
         }},
        {{"TargaRiconosciuta"}, targaRiconosciuta},
        {{"EsitoRiconoscimento"},
         [](const Controllo& k) {
             const bool senzaNominale = k.main("TargaNominale").isEmpty();
             if (senzaNominale != (k.V == QLatin1String("N")))
                 k.segnala(QString::fromUtf8(kVNC), 9);
         }},
        {{"EsitoRiconoscimento"},
         [](const Controllo& k) {
             k.coerenza(!targaRiconosciutaCongruente(k), "Esito non congruente con i valori rilevati;", 1);
         }},
    };
    return regole;
}

// ---- decelerometer ----

const std::vector<RegolaRisultato>& regoleDEC()
{
    static const std::vector<RegolaRisultato> regole = {
        {{"SforzoLeva"},
         [](const Controllo& k) {
             if (tra(k.ac2("AzionamentoFrenoServizio"), {"LEVA1_LEVA2", "LEVA1_PEDALE1"}))
                 k.richiestoNonZero();
             else
                 k.nonConsentito();
         }},
        {{"SforzoPedale"},
         [](const Controllo& k) {
             if (tra(k.ac2("AzionamentoFrenoServizio"), {"PEDALE", "LEVA1_PEDALE1"}))
                 k.richiestoNonZero();
             else
                 k.nonConsentito();
         }},
        // A deceleration is always typed in by hand; an empty one is refused too.
        {{"Decelerazione"},
         [](const Controllo& k) {
             if (!k.V.startsWith('#'))
                 k.segnala(QStringLiteral("Valore non consentito mancanza #;"), 9);
         }},
    };
    return regole;
}

// ---- tyres ----

QString assePneumatici(const Controllo& k)
{
    return k.sezione.contains(QLatin1String("Dettagli_Pneumatici_Asse_")) ? k.asse() : QStringLiteral("1");
}
bool assePneumaticoSingolo(const Controllo& k)
{
    return tra(k.categoria(), {"L2e", "L5e"}) && k.ac2("AsseRuotaSingola") == assePneumatici(k);
}

const std::vector<RegolaRisultato>& regoleGOM()
{
    static const std::vector<RegolaRisultato> regole = {
        {{"ModelloPneumDx_E", "IndiciPneumDx_E", "MisuraBattistradaDx_E", "EsitoBattistradaDx_E"},
         [](const Controllo& k) {
             const QString c = k.categoria();
             k.richiestoONo(!tra(c, {"L1e", "L2e", "L3e", "L4e", "L5e"})
                            || (tra(c, {"L2e", "L5e"}) && !assePneumaticoSingolo(k)));
         }},
        {{"MarcaPneumDx_E"},
         [](const Controllo& k) {
             if (tra(k.categoria(), {"L1e", "L3e", "L4e"}) || assePneumaticoSingolo(k))
                 k.nonConsentito();
         }},
        {{"MarcaPneumDx_I", "ModelloPneumDx_I", "IndiciPneumDx_I", "MisuraBattistradaDx_I", "EsitoBattistradaDx_I",
          "MarcaPneumSx_I", "ModelloPneumSx_I", "IndiciPneumSx_I", "MisuraBattistradaSx_I", "EsitoBattistradaSx_I"},
         [](const Controllo& k) {
             if (tra(k.categoria(), {"L1e", "L3e", "L4e", "L6e", "L7e"}) || assePneumaticoSingolo(k))
                 k.nonConsentito();
         }},
        {{"EsitoBattistradaSingoloSx_E", "EsitoBattistradaDx_E", "EsitoBattistradaSx_I", "EsitoBattistradaDx_I"},
         [](const Controllo& k) {
             if (k.V.isEmpty())
                 return;
             const QString misura = regole::valore(k.c.FILECORRENTE, k.sezione,
                                                   QStringLiteral("MisuraBattistrada") + k.entry.mid(16));
             if (!misura.isEmpty())
                 k.coerenza(VALORE_REALE(misura) < VALORE_REALE(k.main("LimiteSpessoreBattistrada")), kIncongruente, 0);
         }},
        {{"EsitoRiepilogativo"},
         [](const Controllo& k) {
             bool irregolare = false;
             for (const char* sezione : {"Dettagli_Pneumatici_Asse_1", "Dettagli_Pneumatici_Asse_2"})
                 for (const char* esito : {"EsitoBattistradaSingoloSx_E", "EsitoBattistradaDx_E", "EsitoBattistradaSx_I",
                                           "EsitoBattistradaDx_I", "EsitoCongruenzaPneumatici"})
                     irregolare = irregolare
                                  || regole::valore(k.c.FILECORRENTE, QLatin1String(sezione), QLatin1String(esito))
                                         == QLatin1String("I");
             k.coerenza(irregolare, kIncongruente, 0);
         }},
        {{"EsitoCongruenzaPneumatici"},
         [](const Controllo& k) {
             const QString sigla = k.ac2("SiglaPneumatici");
             const QString c = k.categoria();
             if (sigla.isEmpty() && (c == QLatin1String("L1e") || (c == QLatin1String("L2e") && assePneumaticoSingolo(k))))
                 return;
             // Every filled index of the other tyres must match the left (or single) tyre's.
             const QString riferimento = k.proprio("IndiciPneumSingoloSx_E");
             bool diversi = false;
             for (const char* altro : {"IndiciPneumDx_E", "IndiciPneumSx_I", "IndiciPneumDx_I"}) {
                 const QString indici = regole::valore(k.c.FILECORRENTE, k.sezione, QLatin1String(altro));
                 diversi = diversi || (!indici.isEmpty() && indici != riferimento);
             }
             if (k.V == QLatin1String("R") && !riferimento.isEmpty() && diversi)
                 k.segnala(QString::fromUtf8(kIncongruente), 0);
             if (k.V == QLatin1String("N"))
                 k.segnala(QString::fromUtf8(kVNC), 9);
         }},
    };
    return regole;
}

// ---- speed test ----

const std::vector<RegolaRisultato>& regoleVEL()
{
    static const std::vector<RegolaRisultato> regole = {
        {{"CategoriaInternazionale"}, categoriaControTipo},
        {{"ChecksumRS"},
         [](const Controllo& k) {
             CONTROLLO_FIRMA_STRUMENTO(k.err, k.sezione, k.entry, k.V, k.L, PARTE_FIRMA::Checksum,
                                       k.proprio("NumVersioneProtocollo") == QLatin1String("200"),
                                       k.proprio("NumOmologaProvaVelocita"), QStringLiteral("Dimensione non valida;"),
                                       false);
         }},
        {{"IDChiaveRS", "DataRegChiaveRS", "ModuloChiaveRS", "EsponenteChiaveRS"},
         [](const Controllo& k) { chiaviStrumento(k, "NumVersioneProtocollo"); }},
        {{"TempAmbiente"},
         [](const Controllo& k) { ambiente(k, true, 5, 40, "Temperatura fuori limite[5°C ÷ 40°C];"); }},
        {{"UmiditaRelativa"},
         [](const Controllo& k) { ambiente(k, false, 10, 90, "Umidità Relativa fuori limite[10% ÷ 90%];"); }},
        {{"EsitoVelocitaMassima"},
         [](const Controllo& k) {
             if (!k.V.isEmpty() && k.main("CodErrore").trimmed().isEmpty())
                 k.coerenza(VALORE_REALE(k.main("VelocitaMassimaMisurata")) > VALORE_REALE(k.main("LimiteVelocita")),
                            kIncongruente, 3);
         }},
        {{"MarcaAnalizzatore", "TipoAnalizzatore", "NumOmologaAnalizzatore", "NumSerieAnalizzatore",
          "NumVersSoftwareAnalizzatore", "DataScadenzaAnalizzatore"},
         [](const Controllo& k) {
             if (k.main("SoftwareMaster") == QLatin1String("ANALIZZATORE"))
                 k.richiesto(3, "Dato Obbligatorio mancante;");
             else
                 k.nonConsentito();
         }},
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
    static const QHash<QString, const std::vector<RegolaRisultato>& (*)()> kTabelle = {
        {QStringLiteral("PFR"), regolePFR}, {QStringLiteral("OBD"), regoleOBD}, {QStringLiteral("FOT"), regoleFOT},
        {QStringLiteral("DEC"), regoleDEC}, {QStringLiteral("GOM"), regoleGOM}, {QStringLiteral("VEL"), regoleVEL},
    };
    if (const auto tabella = kTabelle.value(tipo))
        applica(tabella(), k);
}
