/*
 * Checks the content of one entry line of a test result file against the rules of its kind and
 * adds a finding when a rule fires. CONTROLLO_FILE_RISULTATO wraps its arguments in a Controllo,
 * picks the kind's rule table, and applica runs the rules that name the entry, in table order.
 * Rules compare the value with other entries of the same file, with the booking's acceptance
 * files, and in a few cases with other result files on disk. Many rules first ask whether an entry
 * they depend on is usable and stay silent if not. CONTROLLO_TEMPI_MISURA can also be called
 * alone.
 */
#include "vehicle/controllorisultati.h"

#include "platform/clock.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"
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

// The ac2 helpers read from this section. kSezDL further down holds the same text for findings
// reported under a fixed section, so a change of the name has to reach both constants.
const QString kDL = QStringLiteral("DatiLibrettoVeicolo");
// These texts end in a semicolon because segnala appends the line text right after them. With L
// equal to 12 and a cause, a finding reads "Valore non consentito;12;Veicolo elettrico"; without
// the semicolon the first two fields would run together.
constexpr const char* kVNC = "Valore non consentito;";
constexpr const char* kDOM = "Dato obbligatorio mancante;";
constexpr const char* kIncongruente = "Esito non congruente con il valore rilevato;";

// What one rule sees and how it reports: the frame shared by every kind.
struct Controllo {
    // The members are references to the caller's objects, which makes a Controllo cheap to build
    // but ties it to their lifetime. It must not be kept beyond the call that built it.
    CONTESTO_VERIFICA& c;
    const QString& tipo;
    const QString& sezione;
    const QString& entry;
    const QString& V;
    const QString& L;
    ERRORI_FORMALI& err;

    // The main section is derived from the kind at each call, through the output argument of
    // SEZIONE_DA_TIPO. That is why helpers shared by several tables can use main() without knowing
    // which kind they are serving.
    QString principale() const
    {
        QString s;
        SEZIONE_DA_TIPO(tipo, s);
        return s;
    }
    // An exact comparison: whatever is not the text "200" takes the other branch of the
    // version-dependent rules.
    bool p200() const { return c.FILECORRENTE.VERSIONE == QLatin1String("200"); }
    // The last character of the section name: the axle of an axle section.
    QString asse() const { return sezione.right(1); }

    // The file under check: the entry's own section, the main section, any section.
    QString proprio(const char* x) const { return regole::valore(c.FILECORRENTE, sezione, QLatin1String(x)); }
    // Value and usability are asked separately, because proprio hands back the text even of an
    // entry that carries an error mark. A rule that must not build on a wrong entry has to call
    // this as well.
    bool proprioUsabile(const char* x) const { return regole::usabile(c.FILECORRENTE, sezione, QLatin1String(x)); }
    // From an axle section this reaches the entries of the whole test, such as thresholds and
    // CodErrore. For an entry that already stands in the main section it reads the same place as
    // proprio.
    QString main(const char* x) const { return regole::valore(c.FILECORRENTE, principale(), QLatin1String(x)); }
    bool mainUsabile(const char* x) const { return regole::usabile(c.FILECORRENTE, principale(), QLatin1String(x)); }
    // The booking's acceptance file.
    bool ac2Caricato() const { return !c.FILEAC2.PROTOCOLLO.isEmpty(); }
    // Reads from DatiLibrettoVeicolo and no other section. Entries of another section, such as
    // DataAccettazione in Prenotazione, need a direct call to regole::valore, as levaPedale does.
    QString ac2(const char* x) const { return regole::valore(c.FILEAC2, kDL, QLatin1String(x)); }
    bool ac2Usabile(const char* x) const { return regole::usabile(c.FILEAC2, kDL, QLatin1String(x)); }
    // Taken from the acceptance file and not from the file under check, so a rule judges the
    // vehicle as it was accepted even if the result file states another category.
    QString categoria() const { return ac2("CategoriaInternazionale"); }

    void segnala(const QString& messaggio, quint8 t, const QString& causa = {}) const
    {
        // The finding carries the current section, entry and value. A rule that has to report
        // under another section uses sotto, and one that reports another entry or another file
        // calls err directly.
        err.aggiungi(sezione, entry, V, messaggio + L + ';' + causa, t);
    }
    // Required: an empty value is reported.
    void richiesto(quint8 t = 3, const char* messaggio = kDOM) const
    {
        // Tests emptiness alone, so "0" or a value of blanks passes. The message is a parameter
        // because some rules report the same condition with a different wording.
        if (V.isEmpty())
            segnala(QString::fromUtf8(messaggio), t);
    }
    // Required, a "0" counting as empty.
    void richiestoNonZero(quint8 t = 3) const
    {
        // The comparison is with the exact text "0": values such as "00", "0.0" or "#0" count as
        // filled here.
        if (V.isEmpty() || V == QLatin1String("0"))
            segnala(QString::fromUtf8(kDOM), t);
    }
    // Not allowed: a filled value is reported.
    void nonConsentito(quint8 t = 9, const QString& causa = {}) const
    {
        // A "0" is a filled value too and is reported; the entry has to be truly empty to pass.
        if (!V.isEmpty())
            segnala(QString::fromUtf8(kVNC), t, causa);
    }
    void richiestoONo(bool richiesta, quint8 tRichiesto = 3, quint8 tNon = 9) const
    {
        // There is no neutral outcome: one of the two tests runs whenever this is called. A rule
        // that wants silence in some case, such as an unusable vehicle type, has to return before
        // it gets here.
        if (richiesta)
            richiesto(tRichiesto);
        else
            nonConsentito(tNon);
    }
    // An outcome "R" with irregular values, or "I" with regular ones.
    void coerenza(bool irregolare, const char* messaggio, quint8 t) const
    {
        // Judges the plain letters only. An empty outcome, "N" and the hand-given "#R" or "#I"
        // pass, so rules that care about those test them on their own. For an efficiency of 45
        // against a threshold of 50, irregolare is true: "R" is reported and "I" stands.
        if ((V == QLatin1String("R") && irregolare) || (V == QLatin1String("I") && !irregolare))
            segnala(QString::fromUtf8(messaggio), t);
    }
};

// The rule body is a plain function pointer, so its lambda cannot capture anything and gets what
// it needs through the Controllo. The names are bare pointers and must point to text that lives as
// long as the table, which string literals do.
struct RegolaRisultato {
    std::vector<const char*> entries;
    void (*applica)(const Controllo&);
};

// An entry name of a rule matches exactly; a name ending in "*" matches every entry
// whose name contains the part before it.
bool nomeDellaRegola(const QString& entry, const char* nome)
{
    const QLatin1String n(nome);
    // With "ValoreK*" the star is cut off and an entry such as "ValoreK3" matches because it
    // contains "ValoreK". The test is not anchored at the start. A "%" inside a rule name is an
    // ordinary character.
    if (n.endsWith('*'))
        return entry.contains(n.chopped(1));
    return entry == n;
}

void applica(const std::vector<RegolaRisultato>& regole, const Controllo& k)
{
    // The table is walked to its end, so several rules can judge the same entry and each may add a
    // finding; in the brake-test table SforzoPedale is named by three. The break leaves just the
    // name list of the current rule, which keeps a rule from running twice when two of its names
    // match.
    for (const RegolaRisultato& r : regole)
        for (const char* e : r.entries)
            if (nomeDellaRegola(k.entry, e)) {
                r.applica(k);
                break;
            }
}

// ---- rule families shared by several kinds ----

// The category in the entry's own section against the vehicle type of the same section.
// The brake-test file judges only a usable vehicle type; the exhaust-gas and speed files
// judge the type as it stands, an error mark on it notwithstanding.
void categoriaControTipo(const Controllo& k, bool soloTipoUsabile)
{
    if (k.V.isEmpty() || (soloTipoUsabile && !k.proprioUsabile("TipoVeicolo")))
        return;
    const QString tv = k.proprio("TipoVeicolo");
    // Stays false for a vehicle type other than the three below, which is therefore not judged. M2
    // stands in two of the lists and passes with LEGGERO as well as with PESANTE, while N2 passes
    // with PESANTE but is reported with LEGGERO.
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
PARTE_FIRMA parteDellaFirma(const QString& entry)
{
    // Prefixes are enough to serve both the RS entries and the ContagiriRS entries. Whatever
    // matches no prefix is taken as the Id, so only key entries may be passed in; the checksum
    // rules name PARTE_FIRMA::Checksum themselves.
    if (entry.startsWith(QLatin1String("DataReg")))
        return PARTE_FIRMA::DataRegistrazione;
    if (entry.startsWith(QLatin1String("Modulo")))
        return PARTE_FIRMA::Modulo;
    if (entry.startsWith(QLatin1String("Esponente")))
        return PARTE_FIRMA::Esponente;
    return PARTE_FIRMA::Id;
}

void chiaviStrumento(const Controllo& k, const char* versione, bool condizione = true)
{
    // versione is the name of the entry that holds the protocol version, since the rev counter of
    // the noise test has its own. The call is made even when the condition is false, with that
    // result passed on, so CONTROLLO_FIRMA_STRUMENTO also sees key entries that are not due.
    CONTROLLO_FIRMA_STRUMENTO(k.err, k.sezione, k.entry, k.V, k.L, parteDellaFirma(k.entry),
                              condizione && k.proprio(versione) == QLatin1String("210"), QString(),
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
    // A force of 520 against SogliaForzaPedale 500 is reported with the cause
    // "SogliaForzaPedale=500"; a force of exactly 500 passes. An unusable or empty threshold
    // leaves the force unjudged here.
    if (!testo.isEmpty() && LEGGI_INTERO(k.V, forza) && LEGGI_INTERO(testo, limite) && forza > limite)
        k.segnala(QString::fromUtf8(kVNC), 9, QLatin1String(soglia) + '=' + testo);
}

// A measurement time of a test that overlaps another test of the booking. Every kind
// that carries measurement times (brake test, exhaust gas, opacity, noise, headlamps)
// reports the overlap, not only the headlamp file: one vehicle cannot have been on two
// instruments at once, and a time check whose refusal is dropped would pass such a file.
void tempiMisura(const Controllo& k)
{
    // Filled when the time is refused: it then names the clashing test, or says why the booking
    // number was not accepted, and becomes part of the finding.
    QString messaggio;
    const QString lavoro = regole::cartella(k.c.CARTELLALAVORO, QStringLiteral("LAVORO"));
    if (!CONTROLLO_TEMPI_MISURA(k.tipo, lavoro, k.c.FILECORRENTE.PROTOCOLLO, k.entry, k.V, messaggio))
        k.segnala(QStringLiteral("Orario di misura non validi ") + messaggio + ';', 9);
}

// ---- brake test ----

bool stazionamentoPresente(const Controllo& k)
{
    // The nine possible axles are probed one by one, because the parking brake may act on a later
    // axle and a missing section 1 proves nothing. One section is enough to count the parking test
    // as made.
    for (int n = 1; n <= 9; ++n)
        if (ESISTE_SEZIONE(k.c.FILECORRENTE, QStringLiteral("DettagliFrenoStazionamentoAsse_%1").arg(n)))
            return true;
    return false;
}

// The axle carries one wheel (motorcycles, or the single-wheel axle of a three-wheeler).
bool ruotaSingola(const Controllo& k)
{
    // For L2e and L5e the last character of the section name is compared as text with
    // AsseRuotaSingola: with "1" there, DettagliFreniAsse_1 is the single-wheel axle and
    // DettagliFreniAsse_2 is not. The result means something only in an axle section, so callers
    // test sezioneFreni first.
    const QString c = k.categoria();
    return tra(c, {"L1e", "L3e", "L4e"}) || (tra(c, {"L2e", "L5e"}) && k.asse() == k.ac2("AsseRuotaSingola"));
}
bool dueRuote(const Controllo& k)
{
    // The exact opposite of ruotaSingola, and the two have to be changed together. Otherwise an
    // axle could be asked for both the single-wheel and the left and right entries, or for
    // neither. A category outside the list, an empty one included, counts as two wheels.
    const QString c = k.categoria();
    return !tra(c, {"L1e", "L2e", "L3e", "L4e", "L5e"})
           || (tra(c, {"L2e", "L5e"}) && k.asse() != k.ac2("AsseRuotaSingola"));
}
// Does not ask whether TipoProvaFreni is usable; a rule that must not rest on a wrong test type
// checks mainUsabile beside it.
bool inRulli(const Controllo& k) { return k.main("TipoProvaFreni") == QLatin1String("RULLI"); }
QString stazionamento(const Controllo& k) { return k.ac2("AzionamentoFrenoStazionamento"); }

// The lever and pedal rules apply to older vehicles, to motorcycles, and to four-wheel
// drives tested on rollers.
bool levaPedale(const Controllo& k)
{
    // The day of the check decides, not the day of the test. Before 1 April 2021 the rules apply
    // to any vehicle, and from that day on just to the cases below. When the function returns
    // false, lever and pedal forces on the service axles of version-200 files are neither required
    // nor refused.
    if (platform::clock().now().date() < QDate(2021, 4, 1))
        return true;
    if (tra(k.categoria(), {"L3e", "L4e", "L5e", "L7e"}))
        return true;
    const QDate accettazione = DATA_DA_NUMERO(DATA_DA_STRINGA(
        regole::valore(k.c.FILEAC2, QStringLiteral("Prenotazione"), QStringLiteral("DataAccettazione"))));
    const QDate primaImm = DATA_DA_NUMERO(DATA_DA_STRINGA_ZERO(k.ac2("DataPrimaImm")));
    // Only the years are subtracted. A vehicle first registered in December 1989 and accepted in
    // January 2024 gives 35 and counts as old, although 35 full years have not passed.
    if (accettazione.year() - primaImm.year() >= 35)
        return true;
    return k.main("Veicolo4WD") == QLatin1String("S") && inRulli(k);
}

// The two section tests cannot both hold for an axle section of this file kind:
// "DettagliFreniAsse" is spelt with "Freni", the parking sections with "Freno". Rules for entry
// names that occur in both kinds of section rely on this to stay apart.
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
    // Both forces must be integers above zero. This also keeps the division below from having a
    // zero divisor; an axle with a missing or zero force gets no recalculation.
    if (sx.isEmpty() || dx.isEmpty() || !LEGGI_INTERO(sx, s) || !LEGGI_INTERO(dx, d) || s <= 0 || d <= 0)
        return;
    const double rapporto = std::abs(s - d) * 100.0 / std::max(s, d);
    // The difference is taken as a percentage of the larger force. With 200 and 150 that is 50 *
    // 100 / 200 = 25, so a declared 24 is reported and a declared 25 passes.
    const int calcolata = static_cast<int>(std::trunc(ARROTONDA_DECIMALI(0, rapporto)));
    // A declared value that is no integer counts as 0, so it is reported as soon as the computed
    // imbalance reaches 1.
    if (!LEGGI_INTERO(k.V, dichiarata))
        dichiarata = 0;
    if (dichiarata < calcolata)
        k.segnala(QStringLiteral("Il valore di dissimmetria deve essere superiore a %1%;").arg(calcolata), 3);
}

// First registration with day or month "00" read as "01"; 0 when it is no date.
double primaImmatricolazione(const Controllo& k) { return DATA_DA_STRINGA_ZERO(k.ac2("DataPrimaImm")); }

void coerenzaEfficienza(const Controllo& k, const char* efficienza, const char* soglia, bool usabili)
{
    // A filled CodErrore switches the comparison off, as does an empty outcome. Blanks alone do
    // not count as an error code.
    if (k.V.isEmpty() || !k.main("CodErrore").trimmed().isEmpty())
        return;
    if (usabili && (!k.mainUsabile(efficienza) || !k.mainUsabile(soglia)))
        return;
    // The efficiency has to be strictly below the threshold to be irregular. With 50 against 50 an
    // "R" stands and an "I" is reported; with 49 against 50 it is the other way round.
    k.coerenza(VALORE_REALE(k.main(efficienza)) < VALORE_REALE(k.main(soglia)), kIncongruente, 3);
}

const std::vector<RegolaRisultato>& regolePFR()
{
    // Built at the first call and shared by later ones; the language makes this initialisation
    // safe between threads. The variable has the same name as the namespace regole, yet
    // regole::valore still resolves, because a name before "::" is looked up among namespaces and
    // types and not among variables.
    static const std::vector<RegolaRisultato> regole = {
        // vehicle and brake system
        {{"CategoriaInternazionale"}, [](const Controllo& k) { categoriaControTipo(k, true); }},
        {{"AzionamentoFrenoStazionamento"},
         [](const Controllo& k) {
             // A vehicle without a parking brake is accepted only in categories L1e, L3e and L4e.
             // V holds "NON PRESENTE" when the inner call is reached, so the call is sure to
             // report.
             if (k.ac2Usabile("CategoriaInternazionale") && k.V == QLatin1String("NON PRESENTE")
                 && !tra(k.categoria(), {"L1e", "L3e", "L4e"}))
                 k.nonConsentito();
         }},
        {{"AzionamentoFrenoServizio"},
         [](const Controllo& k) {
             // Both entries have to be usable because the branches below read both; a wrong
             // category or type would otherwise produce a second, misleading finding on this
             // entry.
             if (!k.ac2Usabile("CategoriaInternazionale") || !k.ac2Usabile("TipoVeicolo"))
                 return;
             // For LEGGERO and PESANTE nothing but PEDALE passes, so an empty value is reported as
             // well. For the other types the choice is restricted for L1e, L3e and L4e alone, and
             // the remaining categories are left free here.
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
             // Each group of categories has its own list of permitted systems. An empty value is
             // in none of them and is reported too, while a category outside the three groups is
             // not judged.
             if (tra(c, {"L1e", "L3e", "L4e"}) && !tra(k.V, {"II", "IC", "CC"}))
                 k.segnala(QString::fromUtf8(kVNC), 9, QStringLiteral("CategoriaInternazionale=") + c);
             else if (tra(c, {"L2e", "L5e"}) && k.V != QLatin1String("TT"))
                 k.segnala(QString::fromUtf8(kVNC), 9);
             else if (tra(c, {"L6e", "L7e"}) && !tra(k.V, {"TT", "XX"}))
                 k.segnala(QString::fromUtf8(kVNC), 9);
         }},
        {{"P2Cilindri", "P1Linea", "ForzaSxEstrapolata", "ForzaDxEstrapolata"},
         [](const Controllo& k) {
             // In version-200 files these four entries are required for PESANTE and refused for
             // other types. An unusable vehicle type leaves them alone, since either choice would
             // then rest on a wrong value.
             if (k.ac2Usabile("TipoVeicolo") && k.p200())
                 k.richiestoONo(k.ac2("TipoVeicolo") == QLatin1String("PESANTE"));
         }},
        {{"ImpFrenanteServ", "ImpFrenanteStaz", "ImpFrenanteSocc"},
         [](const Controllo& k) {
             // The entry name serves as the key in both files, which lets one rule cover the three
             // entries. The comparison is of text, so "500" and "500.0" count as different. An
             // empty value is not compared.
             if (k.ac2Caricato() && !k.V.isEmpty() && k.V != regole::valore(k.c.FILEAC2, kDL, k.entry))
                 k.segnala(QStringLiteral("Valore non congruente nel file AC2;"), 3);
         }},
        {{"ImpFrenanteStaz"},
         [](const Controllo& k) {
             // ImpFrenanteStaz is matched by the preceding rule too. On a vehicle without a
             // parking brake, a filled value that also differs from the acceptance file gets two
             // findings.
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
             // L1e, L3e and L4e have one wheel to an axle, so there is no left and right to
             // compare and the thresholds must stay empty. L2e and L5e do need them, because one
             // of their axles carries two wheels.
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
             // The order of the branches matters. A missing parking brake refuses the value
             // outright; then a parking section present makes it required, even for an electric
             // brake. Only without such a section do an electric brake, or four-wheel drive on
             // rollers, forbid it. In the remaining case nothing is asked.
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
             // The two versions tell in different ways that a vehicle may tow: version 200 by
             // AutorizzatoTraino, the other by a filled MassaRimorchiabile. In the latter case an
             // empty mass leaves the threshold unjudged instead of refusing it.
             if (k.p200()) {
                 if (k.ac2Usabile("AutorizzatoTraino"))
                     k.richiestoONo(k.ac2("AutorizzatoTraino") == QLatin1String("S"));
             } else if (k.ac2Usabile("MassaRimorchiabile") && !k.ac2("MassaRimorchiabile").isEmpty()) {
                 k.richiesto();
             }
         }},
        {{"SforzoPedale"},
         [](const Controllo& k) {
             // SforzoPedale occurs in the parking sections as well. The section test limits the
             // comparison with the service-brake threshold to the service axles.
             if (sezioneFreni(k))
                 sforzoOltreSoglia(k, "SogliaForzaPedale");
         }},
        {{"SogliaForzaPedale"},
         [](const Controllo& k) {
             // The threshold follows the way the brake is worked: it is due when a pedal takes
             // part. With LEVA1_PEDALE1 the lever threshold below is required as well.
             if (k.ac2Usabile("AzionamentoFrenoServizio"))
                 k.richiestoONo(tra(k.ac2("AzionamentoFrenoServizio"), {"PEDALE", "LEVA1_PEDALE1"}));
         }},
        {{"SforzoStaz"}, [](const Controllo& k) { sforzoOltreSoglia(k, "SogliaForzaStaz"); }},
        {{"SogliaForzaStaz"},
         [](const Controllo& k) {
             // An absent or electric parking brake must leave the force threshold empty. Other
             // kinds of operation, such as MANO or PEDALE, need it.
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
                 // Outside version 200 a filled towable mass makes both entries required and an
                 // empty one forbids them. The return keeps the version-200 rules below from
                 // judging them again.
                 if (k.ac2Usabile("MassaRimorchiabile"))
                     k.richiestoONo(!k.ac2("MassaRimorchiabile").isEmpty());
                 return;
             }
             if (!k.ac2Usabile("AzionamentoFrenoStazionamento"))
                 return;
             // The refusal for a missing parking brake comes first. A parking test made on a
             // vehicle allowed to tow then requires the value, even with an electric brake. With
             // AutorizzatoTraino "S", no parking section, a non-electric brake and no four-wheel
             // drive on rollers, nothing is asked.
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
             // The towable mass is required for a vehicle allowed to tow but not refused for the
             // others, so a filled mass with AutorizzatoTraino "N" passes here.
             if (k.p200() && k.ac2Usabile("AutorizzatoTraino") && k.ac2("AutorizzatoTraino") == QLatin1String("S"))
                 k.richiesto();
         }},
        {{"PosAssiStaz"},
         [](const Controllo& k) {
             if (!k.p200() || k.V.isEmpty())
                 return;
             if (k.ac2Usabile("AzionamentoFrenoStazionamento") && stazionamento(k) == QLatin1String("NON PRESENTE"))
                 k.nonConsentito();
             // Nine times "N" means that no axle was chosen, which contradicts a parking brake
             // that is present. The finding is placed under kind and DatiLibrettoVeicolo joined in
             // one text, whatever section the entry stands in, hence the direct call to err.
             if (stazionamento(k) != QLatin1String("NON PRESENTE") && k.V == QLatin1String("NNNNNNNNN"))
                 k.err.aggiungiTesto(k.tipo + ';' + kDL, k.entry, k.V,
                                     QString::fromUtf8(kVNC) + k.L + QStringLiteral(";Selezionare almeno un asse di stazionamento"),
                                     9);
             if (!k.proprioUsabile("NumTotaleAssi"))
                 return;
             const qint32 n = INTERO_DA_STRINGA(k.proprio("NumTotaleAssi"));
             // Character i stands for axle i + 1. With "SNSNNNNNN" and two axles, the third
             // character names axle 3 and is reported, while the count of two "S" below is still
             // within the total. The loop stops once no further finding is admitted.
             for (qsizetype i = 0; i < k.V.size() && k.err.ammessa(); ++i)
                 if (k.V[i] == 'S' && i + 1 > n && n > 0)
                     k.segnala(QStringLiteral("Posizione asse stazionamento maggiore al totale degli assi;"), 3);
             if (k.V.count('S') > n)
                 k.segnala(QStringLiteral("Numero asse stazionamento maggiore al totale degli assi;"), 3);
         }},
        {{"Veicolo4WD"},
         [](const Controllo& k) {
             // The flag is refused for the two- and three-wheeled categories only when it says
             // "S"; an "N" or an empty value passes.
             if (k.ac2Usabile("CategoriaInternazionale") && k.V == QLatin1String("S")
                 && tra(k.categoria(), {"L1e", "L2e", "L3e", "L4e", "L5e"}))
                 k.nonConsentito();
         }},
        {{"EsitoEffFrenoAssePosteriore"},
         [](const Controllo& k) {
             const double reg = primaImmatricolazione(k);
             if (!k.p200() || !k.ac2Usabile("DataPrimaImm") || reg == 0)
                 return;
             // Before 1 January 2012 the outcome must be "N", so an empty value is reported too.
             // From that day on "N" is refused, while an empty value passes this rule. A date that
             // cannot be read (0) has already left the rule above.
             if (reg < NUMERO_DA_DATA(2012, 1, 1)) {
                 if (k.V != QLatin1String("N"))
                     k.segnala(QString::fromUtf8(kVNC), 9);
             } else if (k.V == QLatin1String("N")) {
                 k.segnala(QString::fromUtf8(kVNC), 9);
             }
         }},
        {{"EffFrenoAssePosteriore"},
         [](const Controllo& k) {
             // Uses the same limit as the outcome rule above. A vehicle first registered on 1
             // January 2012 needs the efficiency; for one registered a day earlier a filled value
             // is not refused here.
             const double reg = primaImmatricolazione(k);
             if (k.p200() && k.ac2Usabile("DataPrimaImm") && reg != 0 && reg >= NUMERO_DA_DATA(2012, 1, 1))
                 k.richiesto(9, "Dato Obbligatorio mancante;");
         }},

        // service-brake axle sections
        {{"ForzaParrRuotaSingola", "Irreg%MaxRuotaSingola"},
         [](const Controllo& k) {
             // Parallel forces belong to a roller test, so they are required on a single-wheel
             // axle tested on rollers and refused otherwise. TipoProvaFreni is checked for
             // usability because inRulli reads it without asking.
             if (sezioneFreni(k) && k.p200() && k.ac2Usabile("CategoriaInternazionale") && k.mainUsabile("TipoProvaFreni")
                 && k.ac2Usabile("AsseRuotaSingola"))
                 k.richiestoONo(inRulli(k) && ruotaSingola(k));
         }},
        {{"ForzaFrenanteRuotaSingola", "PesoStaticoRuotaSingola"},
         [](const Controllo& k) {
             // Unlike the parallel force above, braking force and static weight do not depend on
             // the kind of test, so TipoProvaFreni plays no part here.
             if (sezioneFreni(k) && k.p200() && k.ac2Usabile("CategoriaInternazionale") && k.ac2Usabile("AsseRuotaSingola"))
                 k.richiestoONo(ruotaSingola(k));
         }},
        {{"PesoDinamicoRuotaSingola"},
         [](const Controllo& k) {
             // Goes by category alone. The single-wheel axle of an L2e or L5e must therefore leave
             // the dynamic weight empty, although its static weight is required.
             if (sezioneFreni(k) && k.p200() && k.ac2Usabile("CategoriaInternazionale"))
                 k.richiestoONo(tra(k.categoria(), {"L1e", "L3e", "L4e"}));
         }},
        {{"ForzaParrSx", "ForzaParrDx", "Irreg%MaxSx", "Irreg%MaxDx"},
         [](const Controllo& k) {
             // The left and right counterpart of the single-wheel rule: on rollers, an axle needs
             // one set of entries and must leave the other empty, because dueRuote and
             // ruotaSingola exclude each other.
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
             // Reports an empty value. The recalculation after it runs only on a filled imbalance,
             // so a missing one yields a single finding and not a second one for being too low.
             k.richiesto();
             if (k.entry == QLatin1String("Dissimmetria%Dinamica") && !k.V.isEmpty())
                 dissimmetriaRicalcolata(k);
         }},
        {{"SforzoLeva"},
         [](const Controllo& k) {
             if (!sezioneFreni(k) || !k.p200() || !levaPedale(k) || !k.ac2Usabile("AzionamentoFrenoServizio"))
                 return;
             const QString az = k.ac2("AzionamentoFrenoServizio");
             // With LEVA1_PEDALE1 the lever belongs to axle 1: its force is required in
             // DettagliFreniAsse_1 and refused in DettagliFreniAsse_2, unless ImpiantoFrenoMoto is
             // "CC", which asks for it on both. With LEVA1_LEVA2 it is required on each axle.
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
             // Outside version 200 the pedal force is required in each service axle section,
             // whatever the actuation. The return keeps the finer rules below from refusing it
             // again.
             if (!k.p200()) {
                 k.richiesto();
                 return;
             }
             if (!levaPedale(k) || !k.ac2Usabile("AzionamentoFrenoServizio"))
                 return;
             const QString az = k.ac2("AzionamentoFrenoServizio");
             const QString impianto = k.ac2("ImpiantoFrenoMoto");
             // The pedal side of the lever rule. With LEVA1_PEDALE1 the pedal belongs to axle 2;
             // "IC" adds it on axle 1, and "CC" asks for it on both axles, so that lever and pedal
             // are then required together.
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
             // A parking test may be left out for an electric brake, or for four-wheel drive
             // tested on rollers, but the note then has to be filled. It is the counterpart of the
             // rule that forbids EffFrenoStazionamento in the same cases. Any text satisfies it.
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
             // In a parking section the pedal force belongs to a brake worked by pedal. There "0"
             // counts as missing, whereas for any other kind of parking brake even "0" is refused.
             if (sezioneStazionamento(k) && k.p200() && k.ac2Usabile("AzionamentoFrenoStazionamento")) {
                 if (stazionamento(k) == QLatin1String("PEDALE"))
                     k.richiestoNonZero();
                 else
                     k.nonConsentito();
             }
         }},
        {{"SforzoStaz"},
         [](const Controllo& k) {
             // The hand-brake twin of the pedal rule above, applied to both protocol versions.
             // With MANO the force must be filled and not "0"; otherwise it must be empty.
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
             // On a motor vehicle of this type the single-wheel axle has nothing to compare, so
             // imbalance and outcome must stay empty there and be filled on the other axle. The
             // return keeps the general requirement below from reporting the axle that is rightly
             // empty.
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
             // The same two exits as in coerenzaEfficienza. That helper cannot be used here
             // because it reads both numbers from the main section, while the imbalance stands in
             // the axle's own section.
             if (k.V.isEmpty() || !k.main("CodErrore").trimmed().isEmpty())
                 return;
             // The outcome has the same name on service and parking axles, so the section selects
             // the threshold. In any other section the pointer stays null and nothing is compared.
             // An imbalance equal to the threshold is regular: 30 against 30 lets "R" stand.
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
    // The mark is dropped for the comparison only; the finding still shows the value as it stands
    // in the file. With bounds 5 and 40, "#41" is read as 41 and reported, while "#40" passes.
    const QString v = k.V.startsWith('#') ? k.V.mid(1) : k.V;
    const double x = intero ? INTERO_DA_STRINGA(v) : VALORE_REALE(v);
    if (x < minimo || x > massimo)
        k.segnala(QString::fromUtf8(messaggio), 0);
}

// ---- on-board diagnosis ----

bool benzinaOgas(const QString& f) { return tra(f, {"BENZINA", "METANO", "GPL", "MISCELA"}); }
// The probe type selects which group of limits and measure is due: "J" the voltage swing, "L"
// lambda, "I" the current, "V" the voltage. The groups that do not match must stay empty.
QString sonda(const Controllo& k) { return k.main("TipoSondaLambda"); }

const std::vector<RegolaRisultato>& regoleOBD()
{
    static const std::vector<RegolaRisultato> regole = {
        {{"TipoSondaLambda"}, [](const Controllo& k) { k.richiestoONo(benzinaOgas(k.ac2("Alimentazione_1")), 1); }},
        {{"LetturaAutomaticaSondeLambda", "NumBancate"},
         [](const Controllo& k) {
             // The fuel is judged before the probe. For a fuel outside petrol and gas the two
             // entries are refused even if a probe type has been filled in.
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
             // Presence of the outcome is the task of the rule above for the same entry; this one
             // compares it with the measure, and does so only without an error code.
             if (!k.main("CodErrore").isEmpty())
                 return;
             const QString t = sonda(k);
             const auto soglia = [&](const char* x) { return VALORE_REALE(k.main(x)); };
             // A probe type outside the four, an empty one included, gives a null pointer and ends
             // the rule before it is used. A measure of "NON RILEVABILE" also ends it, as there is
             // no number to compare.
             const char* misura = t == QLatin1String("J")   ? "EscursioneTensione"
                                  : t == QLatin1String("L") ? "ValoreLambda"
                                  : t == QLatin1String("I") ? "ValoreCorrente"
                                  : t == QLatin1String("V") ? "ValoreTensione"
                                                            : nullptr;
             if (!misura || k.proprio(misura) == QLatin1String("NON RILEVABILE"))
                 return;
             const double m = VALORE_REALE(k.proprio(misura));
             // The limits themselves are regular values. With lambda limits 0.97 and 1.03, a
             // measure of 1.03 is regular and 1.04 is irregular, so an "R" on the latter is
             // reported. The voltage swing has a lower limit only.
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
             // Each character is one flag and each wrong one gives its own finding: "0120" yields
             // one, "2x1" two, and an empty value none. Room for another finding is asked before
             // each character, because one long value could otherwise fill the list by itself.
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
             // The prefix "CodiciErroreMIL_" is 16 characters long, so what follows is the number.
             // Entry 1 has no predecessor to compare with and is left out.
             if (!LEGGI_INTERO(k.entry.mid(16), n) || n < 2 || n > 10)
                 return;
             // An empty entry is reported only when the one before it is empty as well: _3 is
             // reported if _2 is empty, but stands if _2 holds a code. The buffer made by toLatin1
             // lives until the end of the whole expression, so the pointer is valid while main
             // reads it.
             if (k.main(QStringLiteral("CodiciErroreMIL_%1").arg(n - 1).toLatin1().constData()).isEmpty()
                 && k.V.isEmpty())
                 k.segnala(QStringLiteral("Entry non consentita;"), 0);
         }},
    };
    return regole;
}

// ---- plate photo ----

// Another result file of the booking, next to the file under check, found whatever the
// case of its name and looked for on disk at every call; empty when there is none.
QString fileDellaPrenotazione(const Controllo& k, const char* estensione)
{
    const QString protocollo = k.c.FILECORRENTE.PROTOCOLLO;
    // The booking number becomes part of a path, so an unsafe one ends the search here. Callers
    // see an empty path, the same as for a file that does not exist.
    if (!platform::isSafeOutsideName(protocollo))
        return {};
    // The search runs in the folder of the file under check and not in the work folder that the
    // measurement-time rule uses.
    const QString cartella = QFileInfo(k.c.FILECORRENTE.FILEPATH).absolutePath();
    return TROVA_FILE(cartella + '/' + protocollo + QLatin1String(estensione));
}

bool forzeAsse2Richieste(const Controllo& k)
{
    // True when axle 2 carries two wheels. It follows dueRuote but is fixed to axle 2 instead of
    // reading the axle from the section name. For L2e and L5e the single wheel must be stated as
    // "1"; with an empty AsseRuotaSingola the right-hand force is not allowed.
    const QString c = k.categoria();
    return !tra(c, {"L1e", "L2e", "L3e", "L4e", "L5e"})
           || (tra(c, {"L2e", "L5e"}) && k.ac2("AsseRuotaSingola") == QLatin1String("1"));
}

// The brake forces of the photo must come from the brake test of the same booking.
void forzaDaProvaFreni(const Controllo& k, const char* entryPfr)
{
    // Without the booking's brake-test file there is nothing to compare with, and the
    // comparison is skipped.
    const QString pfr = fileDellaPrenotazione(k, ".pfr");
    if (pfr.isEmpty())
        return;
    // Read as the profile file it is: section and key names whatever their case, blanks
    // around a value dropped, an absent entry empty.
    const platform::IniFile ini(pfr);
    // Compares text, so "1200" and "1200.0" differ. An entry absent from the brake-test file reads
    // as empty, and then any filled force in the photo file is reported.
    if (k.V != ini.readString(QStringLiteral("DettagliFreniAsse_2"), QLatin1String(entryPfr)))
        k.segnala(QStringLiteral("Valore non congruente nel file pfr;"), 1);
}

void targaRiconosciuta(const Controllo& k)
{
    const QString nominale = k.main("TargaNominale");
    const QString& v = k.V;
    // Returns nothing, so "return rifiuta(...)" reports and leaves in one step. A plate therefore
    // gets at most one finding, and the order of the tests decides which message it is.
    const auto rifiuta = [&](const QString& testo) { k.segnala(testo + ';', 1); };
    // An empty recognised plate passes the five tests; the outcome's consistency rule
    // counts it as a plate not recognised.
    if (v.isEmpty())
        return;
    // The recognised plate must be as long as the nominal one. The sole exception is a single "%",
    // which the next test lets through.
    if (v.size() > 1 && v.size() != nominale.size())
        return rifiuta(QStringLiteral("Dimensione non valida"));
    if (v.size() == 1 && v != QLatin1String("%"))
        return rifiuta(QStringLiteral("Dimensione non valida"));
    for (const QChar c : v)
        if (c != '%' && !(c >= '0' && c <= '9') && !(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z'))
            return rifiuta(QStringLiteral("Carattere non valido"));
    // Stands before the comparison by character because it is stricter: for a first registration
    // before 1964 even a "%" in one position counts as a difference.
    if (DATA_DA_STRINGA_ZERO(k.ac2("DataPrimaImm")) < NUMERO_DA_DATA(1964, 1, 1) && v != nominale)
        return rifiuta(QStringLiteral("TargaRiconosciuta diverso dalla Targa Nominale per il veicolo prima del 1964"));
    // A "%" stands for a character that was not read, and any other character must equal the
    // nominal one. With AB123CD as nominal plate, AB1%3CD passes and AB1X3CD is reported. The
    // length test guards the index into the nominal plate.
    for (qsizetype i = 0; i < v.size(); ++i)
        if (v[i] != '%' && (i >= nominale.size() || v[i] != nominale[i]))
            return rifiuta(QStringLiteral("Carattere % mancante"));
}

bool targaRiconosciutaCongruente(const Controllo& k)
{
    const QString n = k.main("TargaNominale");
    const QString q = k.main("TargaRiconosciuta");
    // With either plate missing there is no congruence, so an outcome of "R" is reported by the
    // caller and "I" stands.
    if (n.isEmpty() || q.isEmpty())
        return false;
    if (n == q)
        return true;
    // A "%" counts as a difference here. AB1%3CD against AB123CD has one and is congruent; AB%%3CD
    // has two and is not. A nominal plate that begins with RM is allowed two.
    const int tolleranza = n.startsWith(QLatin1String("RM")) ? 2 : 1;
    int diverse = 0;
    // Runs over the nominal plate, so characters missing at the end of the recognised one count as
    // differences. A lone "%" against a seven-character plate gives seven.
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
             // The day compared is the acceptance day of the booking, read from the acceptance
             // file, and not the clock. Both texts go through DATA_DA_STRINGA, so dates are
             // compared and not their spelling.
             const QString accettazione =
                 regole::valore(k.c.FILEAC2, QStringLiteral("Prenotazione"), QStringLiteral("DataAccettazione"));
             if (!k.V.isEmpty() && !accettazione.isEmpty() && DATA_DA_STRINGA(k.V) != DATA_DA_STRINGA(accettazione))
                 k.segnala(QStringLiteral("Data Scatto diversa dalla data odierna;"), 1);
         }},
        {{"ForzaFrenanteDx"},
         [](const Controllo& k) {
             // When axle 2 has no two wheels, the first rule for this entry has already refused a
             // filled value, so there is nothing left to compare.
             if (!forzeAsse2Richieste(k))
                 return;
             const QString c = k.categoria();
             // A .DEC file of the booking takes precedence: the photo must then carry the fixed
             // value 99999 for the categories listed, and the brake-test file is not read.
             if (!fileDellaPrenotazione(k, ".DEC").isEmpty()) {
                 if ((tra(c, {"L6e", "L7e"}) || (tra(c, {"L2e", "L5e"}) && k.ac2("AsseRuotaSingola") == QLatin1String("1")))
                     && k.V != QLatin1String("99999"))
                     k.segnala(QString::fromUtf8(kVNC), 9, QStringLiteral("ForzaFrenanteDx=99999"));
             } else if (!tra(c, {"L1e", "L3e", "L4e"})) {
                 forzaDaProvaFreni(k, "ForzaFrenanteDx");
             }
         }},
        {{"ForzaFrenanteSingolaSx"},
         [](const Controllo& k) {
             // As for the right-hand force, a .DEC file calls for the fixed value and ends the
             // rule. Here the requirement holds for any category.
             if (!fileDellaPrenotazione(k, ".DEC").isEmpty()) {
                 if (k.V != QLatin1String("99999"))
                     k.segnala(QString::fromUtf8(kVNC), 9, QStringLiteral("ForzaFrenanteSingolaSx=99999"));
                 return;
             }
             const QString c = k.categoria();
             // Decides which entry of axle 2 in the brake-test file matches the left or single
             // force. An L5e with its single wheel on axle 2 is compared with
             // ForzaFrenanteRuotaSingola, one with it on axle 1 with ForzaFrenanteSx.
             const bool singola = tra(c, {"L1e", "L3e", "L4e"})
                                  || (tra(c, {"L2e", "L5e"}) && k.ac2("AsseRuotaSingola") == QLatin1String("2"));
             forzaDaProvaFreni(k, singola ? "ForzaFrenanteRuotaSingola" : "ForzaFrenanteSx");
         }},
        {{"TargaNominale"},
         [](const Controllo& k) {
             if (!k.ac2Caricato())
                 return;
             const QString targa = k.ac2("Targa");
             // The accepted vehicle decides: with a plate on record the nominal plate must be
             // filled and identical, without one it must stay empty.
             if (!targa.isEmpty()) {
                 if (k.V.isEmpty())
                     k.segnala(QString::fromUtf8(kDOM), 1);
                 else if (k.V != targa)
                     k.segnala(QStringLiteral("Targa nominale diversa dalla targa inserita;"), 1);
             } else {
                 k.nonConsentito();
             }
             QString msg;
             // Runs after the comparison whatever its result, so a plate that differs from the
             // accepted one and also fails VERIFICA_TARGA gets two findings.
             if (!VERIFICA_TARGA(k.V, msg))
                 k.segnala(msg + ';', 1);
         }},
        {{"TargaRiconosciuta"}, targaRiconosciuta},
        {{"EsitoRiconoscimento"},
         [](const Controllo& k) {
             const bool senzaNominale = k.main("TargaNominale").isEmpty();
             // Fires when the two conditions disagree. "N" is due exactly when there is no nominal
             // plate: an "N" beside a plate is reported, and so is an "R" or an empty outcome
             // without one.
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
             // Unlike the brake test there is no division by axle here. With LEVA1_PEDALE1 both
             // this force and the pedal force below are required, and "0" counts as missing for
             // either.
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
    // The axle is the last character of an axle section's name. Entries that stand in any other
    // section are judged as belonging to axle 1.
    return k.sezione.contains(QLatin1String("Dettagli_Pneumatici_Asse_")) ? k.asse() : QStringLiteral("1");
}
bool assePneumaticoSingolo(const Controllo& k)
{
    // Concerns L2e and L5e alone. The categories with one wheel on both axles are not covered, so
    // callers that mean them as well list L1e, L3e and L4e beside this test.
    return tra(k.categoria(), {"L2e", "L5e"}) && k.ac2("AsseRuotaSingola") == assePneumatici(k);
}

const std::vector<RegolaRisultato>& regoleGOM()
{
    static const std::vector<RegolaRisultato> regole = {
        {{"ModelloPneumDx_E", "IndiciPneumDx_E", "MisuraBattistradaDx_E", "EsitoBattistradaDx_E"},
         [](const Controllo& k) {
             // The outer right-hand tyre is required wherever the axle has two wheels and refused
             // elsewhere. Of the three-wheelers, just the axle opposite the single wheel needs it.
             const QString c = k.categoria();
             k.richiestoONo(!tra(c, {"L1e", "L2e", "L3e", "L4e", "L5e"})
                            || (tra(c, {"L2e", "L5e"}) && !assePneumaticoSingolo(k)));
         }},
        {{"MarcaPneumDx_E"},
         [](const Controllo& k) {
             // The brand is handled more loosely than the other right-hand entries: it is refused
             // where there is no right-hand tyre, but its absence on a two-wheeled axle is not
             // reported here.
             if (tra(k.categoria(), {"L1e", "L3e", "L4e"}) || assePneumaticoSingolo(k))
                 k.nonConsentito();
         }},
        {{"MarcaPneumDx_I", "ModelloPneumDx_I", "IndiciPneumDx_I", "MisuraBattistradaDx_I", "EsitoBattistradaDx_I",
          "MarcaPneumSx_I", "ModelloPneumSx_I", "IndiciPneumSx_I", "MisuraBattistradaSx_I", "EsitoBattistradaSx_I"},
         [](const Controllo& k) {
             // Inner tyres are refused on these vehicles and optional on the rest, where an empty
             // value just means that single tyres are fitted or nothing was entered.
             if (tra(k.categoria(), {"L1e", "L3e", "L4e", "L6e", "L7e"}) || assePneumaticoSingolo(k))
                 k.nonConsentito();
         }},
        {{"EsitoBattistradaSingoloSx_E", "EsitoBattistradaDx_E", "EsitoBattistradaSx_I", "EsitoBattistradaDx_I"},
         [](const Controllo& k) {
             if (k.V.isEmpty())
                 return;
             // Cutting the 16 characters of "EsitoBattistrada" leaves the position of the tyre, so
             // EsitoBattistradaDx_E is judged by MisuraBattistradaDx_E of the same section. A
             // tread equal to the limit is regular; without a measure nothing is compared.
             const QString misura = regole::valore(k.c.FILECORRENTE, k.sezione,
                                                   QStringLiteral("MisuraBattistrada") + k.entry.mid(16));
             if (!misura.isEmpty())
                 k.coerenza(VALORE_REALE(misura) < VALORE_REALE(k.main("LimiteSpessoreBattistrada")), kIncongruente, 0);
         }},
        {{"EsitoRiepilogativo"},
         [](const Controllo& k) {
             bool irregolare = false;
             // One "I" among the ten outcomes, five on each of two axles, makes the summary
             // irregular. A summary "R" is then reported, and a summary "I" with none of them
             // irregular is reported too.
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
             // Where the congruence cannot be judged (a moped, or the single wheel of a
             // three-wheeled moped, with no tyre designation) nothing is tested, and "N"
             // (not applicable) stands: refusing it there would refuse the one true outcome.
             if (sigla.isEmpty() && (c == QLatin1String("L1e") || (c == QLatin1String("L2e") && assePneumaticoSingolo(k))))
                 return;
             // Every filled index of the other tyres must match the left (or single) tyre's.
             const QString riferimento = k.proprio("IndiciPneumSingoloSx_E");
             // Empty indices are skipped, so an axle without inner tyres is judged on its outer
             // pair alone. The comparison is of text.
             bool diversi = false;
             for (const char* altro : {"IndiciPneumDx_E", "IndiciPneumSx_I", "IndiciPneumDx_I"}) {
                 const QString indici = regole::valore(k.c.FILECORRENTE, k.sezione, QLatin1String(altro));
                 diversi = diversi || (!indici.isEmpty() && indici != riferimento);
             }
             // Works in one direction: "R" with differing indices is reported, but "I" with equal
             // ones is accepted. With no reference index on the left or single tyre the difference
             // is not held against the outcome.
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
        {{"CategoriaInternazionale"}, [](const Controllo& k) { categoriaControTipo(k, false); }},
        {{"ChecksumRS"},
         [](const Controllo& k) {
             // The checksum goes with protocol version "200" of the section, while chiaviStrumento
             // in the next rule looks for "210". A section therefore owes one form of signature or
             // the other, not both.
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
             // A measured speed equal to the limit is regular, so with 45 against 45 an "R" stands
             // and an "I" is reported. With a filled CodErrore nothing is compared.
             if (!k.V.isEmpty() && k.main("CodErrore").trimmed().isEmpty())
                 k.coerenza(VALORE_REALE(k.main("VelocitaMassimaMisurata")) > VALORE_REALE(k.main("LimiteVelocita")),
                            kIncongruente, 3);
         }},
        {{"MarcaAnalizzatore", "TipoAnalizzatore", "NumOmologaAnalizzatore", "NumSerieAnalizzatore",
          "NumVersSoftwareAnalizzatore", "DataScadenzaAnalizzatore"},
         [](const Controllo& k) {
             // The analyser's data are due only when the analyser is named as the master software;
             // in any other case the six entries must be empty.
             if (k.main("SoftwareMaster") == QLatin1String("ANALIZZATORE"))
                 k.richiesto(3, "Dato Obbligatorio mancante;");
             else
                 k.nonConsentito();
         }},
    };
    return regole;
}


// ---- rules reported under a fixed section, and the note of a manual value ----

const QString kSezDL = QStringLiteral("DatiLibrettoVeicolo");
const QString kSezGas = QStringLiteral("AnalisiGas");

// The same entry reported under another section.
Controllo sotto(const Controllo& k, const QString& sezione)
{
    // The copy shares the caller's objects and stores the section as a reference. The section
    // passed must therefore outlive the result: the global constants do, a temporary string would
    // not.
    return Controllo{k.c, k.tipo, sezione, k.entry, k.V, k.L, k.err};
}

// A value typed by hand needs a note of at least 10 characters (version-200 files).
void notaPerValoreManuale(const Controllo& k)
{
    // The length is taken without trimming, and exactly 10 characters are enough. A value without
    // the leading "#" needs no note.
    if (k.p200() && k.V.startsWith('#') && k.main("Note").size() < 10)
        k.segnala(QStringLiteral("Nota obbligatoria mancante;"), 3);
}

// The 4th and 5th characters of a value rounded to the network's step are "0".
bool arrotondato45(const QString& v) { return v.size() >= 5 && v[3] == '0' && v[4] == '0'; }

// ---- exhaust gas ----

struct Gas {
    // A short-lived view built inside a rule; it refers to the Controllo and must not outlive it.
    const Controllo& k;
    QString tv() const
    {
        // Falls back to the booking's .ACC when no .AC2 is loaded, so rules that depend on the
        // type alone still work. The directives below have no such fallback.
        if (k.ac2Caricato())
            return k.ac2("TipoVeicolo");
        return regole::valore(k.c.FILEACC, kSezDL, QStringLiteral("TipoVeicolo"));
    }
    QString db() const { return k.ac2("DirettivaEmissioniGasBenzinaAuto"); }
    QString dm() const { return k.ac2("DirettivaEmissioniGasMotociclo"); }
    QString dc() const { return k.ac2("DirettivaEmissioniGasCiclomotore"); }
    // Exempt means that one of the two values is stated. An empty directive is not exempt, and the
    // entries of the accelerated idle test are then required.
    bool esente() const { return tra(db(), {"NESSUNA", "RT1902"}); }
    static bool impostata(const QString& d) { return !d.isEmpty() && d != QLatin1String("NESSUNA"); }
    bool ce() const { return k.main("CodErrore").isEmpty(); }
    // Needs an explicit "NESSUNA", whereas impostata treats an empty directive and "NESSUNA"
    // alike. A car with both motorcycle entries empty is thus neither "set" nor "without
    // directive", and the motorcycle rules do not ask it for the CO2 limit.
    bool senzaDirettivaMoto() const { return dm() == QLatin1String("NESSUNA") || dc() == QLatin1String("NESSUNA"); }
};

void co2Minimo(const Controllo& k)
{
    const double v = VALORE_REALE(k.V);
    // Values of -1 and below are left alone; from there up to 3 they are reported. So 2.9 is
    // reported and 3 passes.
    if (v > -1 && v < 3)
        k.segnala(QStringLiteral("CO2 inferiore al 3 %;"), 0);
}

const std::vector<RegolaRisultato>& regoleGAS()
{
    static const std::vector<RegolaRisultato> regole = {
        {{"CategoriaInternazionale"}, [](const Controllo& k) { categoriaControTipo(k, false); }},
        {{"NumeroScarichi", "NumeroCilindri", "TempiMotore"},
         [](const Controllo& k) {
             // The fuel is taken from the vehicle section of the file under check, not from the
             // acceptance file. The result is reported under that same section, wherever the entry
             // stands.
             const QString fg = regole::valore(k.c.FILECORRENTE, kSezDL, QStringLiteral("Alimentazione_1"));
             sotto(k, kSezDL).richiestoONo(!tra(fg, {"ELETTRICO", "NESSUNA"}), 0);
         }},
        {{"TempAmbiente"}, [](const Controllo& k) { ambiente(k, true, 5, 40, "Temperatura fuori limite[5°C ÷ 40°C];"); }},
        {{"UmiditaRelativa"},
         [](const Controllo& k) {
             // Humidity is judged for motorcycles alone and pressure, in the next rule, for light
             // vehicles alone. The type comes from Gas::tv, so the .ACC can supply it.
             if (Gas{k}.tv() == QLatin1String("MOTOVEICOLO"))
                 ambiente(k, false, 10, 90, "Umidità Relativa fuori limite[10% ÷ 90%];");
         }},
        {{"PressAtmosferica"},
         [](const Controllo& k) {
             if (Gas{k}.tv() == QLatin1String("LEGGERO"))
                 ambiente(k, false, 85, 102.5, "Pressione Atmosferica fuori limite [85hPa ÷ 102.5hPa];");
         }},
        {{"DirettivaEmissioniGasBenzinaAuto"},
         [](const Controllo& k) {
             // A light vehicle must state a directive, "NESSUNA" included. Any other type may
             // write "NESSUNA" or leave the entry empty, and anything else is refused.
             if (Gas{k}.tv() == QLatin1String("LEGGERO"))
                 k.richiesto(0);
             else if (k.V != QLatin1String("NESSUNA"))
                 k.nonConsentito();
         }},
        {{"DirettivaEmissioniGasMotociclo"},
         [](const Controllo& k) {
             // Without a loaded acceptance file the category is unknown. The guard keeps the
             // directive from being refused merely because the category reads as empty.
             if (k.ac2Caricato())
                 k.richiestoONo(tra(k.categoria(), {"L3e", "L4e", "L5e", "L7e"}), 0);
         }},
        {{"DirettivaEmissioniGasCiclomotore"},
         [](const Controllo& k) {
             if (k.ac2Caricato())
                 k.richiestoONo(tra(k.categoria(), {"L1e", "L2e", "L6e"}), 0);
         }},
        {{"NumMinGiriMinAcc", "NumMaxGiriMinAcc", "LimiteCOCorrettoMinAcc", "LimiteMinLambdaMinAcc",
          "LimiteMaxLambdaMinAcc", "COMinAcc", "COCorrettoMinAcc", "CO2MinAcc", "HCMinAcc", "O2MinAcc", "LambdaMinAcc",
          "NumGiriMotoreMinAcc", "LambdaMin", "EsitoCOCorrettoMinAcc", "EsitoLambdaMinAcc"},
         [](const Controllo& k) {
             if (k.p200())
                 k.richiestoONo(!Gas{k}.esente(), 0);
         }},
        {{"EsitoCOCorrettoMinAcc"},
         [](const Controllo& k) {
             const Gas g{k};
             // Checks the exemption as well as the error code, since an exempt vehicle must leave
             // this outcome empty and the rule above already reports a filled one.
             if (k.p200() && g.ce() && !g.esente() && !k.V.isEmpty())
                 k.coerenza(VALORE_REALE(k.proprio("COCorrettoMinAcc")) > VALORE_REALE(k.main("LimiteCOCorrettoMinAcc")),
                            kIncongruente, 0);
         }},
        {{"EsitoLambdaMinAcc"},
         [](const Controllo& k) {
             const Gas g{k};
             if (!k.p200() || !g.ce() || g.esente() || k.V.isEmpty())
                 return;
             // Both lambda limits are read from the acceptance file, while the CO limit in the
             // rule above comes from the file under check. A lambda equal to a limit is regular.
             const double lambda = VALORE_REALE(k.proprio("LambdaMinAcc"));
             k.coerenza(lambda < VALORE_REALE(k.ac2("LimiteMinLambdaMinAcc"))
                            || lambda > VALORE_REALE(k.ac2("LimiteMaxLambdaMinAcc")),
                        kIncongruente, 0);
         }},
        {{"COMinAcc", "COCorrettoMinAcc", "CO2MinAcc", "HCMinAcc", "O2MinAcc", "LambdaMinAcc", "NumGiriMotoreMinAcc"},
         [](const Controllo& k) {
             // The counterpart for files that are not version 200, with a shorter list: limits and
             // outcomes are not asked for there. The version test keeps the entries named in both
             // lists from being reported twice.
             if (!k.p200())
                 k.richiestoONo(!Gas{k}.esente(), 0);
         }},
        {{"LambdaMinAcc", "COCorrettoMinAcc", "COCorrettoMin", "COCorretto"},
         [](const Controllo& k) {
             if (!k.p200())
                 return;
             const Gas g{k};
             bool errato = false;
             // The corrected CO at idle is judged even when empty: an empty value is
             // shorter than the positions tested. Lambda and the motorcycle's CO only
             // when given.
             if (k.ac2("TipoVeicolo") != QLatin1String("MOTOVEICOLO")) {
                 // Lambda has to end in "0": "1.010" passes and "1.012" is reported. The corrected
                 // CO is judged by arrotondato45, which looks at the two positions after the first
                 // decimal: "0.300" passes, while "0.350" and the shorter "0.3" are reported.
                 if (k.entry == QLatin1String("LambdaMinAcc"))
                     errato = !k.V.isEmpty() && !k.V.endsWith('0');
                 else if (k.entry == QLatin1String("COCorrettoMinAcc")
                          || (k.entry == QLatin1String("COCorrettoMin") && Gas::impostata(g.db())))
                     errato = !arrotondato45(k.V);
             } else if (k.entry == QLatin1String("COCorretto") && !k.V.isEmpty()
                        && !k.main("LimiteCOCorrettoMin").isEmpty()) {
                 errato = !arrotondato45(k.V);
             }
             if (errato)
                 k.segnala(QStringLiteral("Arrotondamento non corretto;"), 0);
         }},
        {{"CO2Min"},
         [](const Controllo& k) {
             if (Gas{k}.ce())
                 co2Minimo(k);
         }},
        {{"CO2", "CO2MinAcc"},
         [](const Controllo& k) {
             // The exemption is tested here but not in the rule for CO2Min above, which judges the
             // normal idle value of an exempt vehicle too.
             const Gas g{k};
             if (g.ce() && !g.esente())
                 co2Minimo(k);
         }},
        {{"LimiteCO2"}, [](const Controllo& k) { sotto(k, kSezGas).richiestoONo(Gas{k}.senzaDirettivaMoto(), 0); }},
        {{"NumVersioneProtocolloContagiri"},
         [](const Controllo& k) {
             // A protocol version exists only for a rev counter connected from outside, so it is
             // required with ESTERNO and refused otherwise.
             sotto(k, kSezGas).richiestoONo(k.main("TipoCollegamentoContagiri") == QLatin1String("ESTERNO"), 0);
         }},
        {{"LimiteCOCorrettoMin"},
         [](const Controllo& k) {
             const Gas g{k};
             if (k.ac2Caricato())
                 sotto(k, kSezGas).richiestoONo(
                     (Gas::impostata(g.db()) && k.ac2("TipoVeicolo") == QLatin1String("LEGGERO"))
                         || Gas::impostata(g.dm()) || Gas::impostata(g.dc()),
                     0);
         }},
        {{"LimiteCOCorrettoMinAcc"},
         [](const Controllo& k) {
             if (k.ac2Caricato())
                 sotto(k, kSezGas).richiestoONo(!Gas{k}.esente(), 0);
         }},
        {{"TempOlioMotore"},
         [](const Controllo& k) {
             if (!k.p200())
                 return;
             // An irregular outcome in any of the three makes the oil temperature required. A
             // given temperature must also end in "0", so "80" passes and "83" is reported,
             // whatever the outcomes are.
             if (k.proprio("EsitoCOCorrettoMin") == QLatin1String("I") || k.proprio("EsitoCOCorrettoMinAcc") == QLatin1String("I")
                 || k.proprio("EsitoLambdaMinAcc") == QLatin1String("I"))
                 k.richiesto(0);
             if (!k.V.isEmpty() && !k.V.endsWith('0'))
                 k.segnala(QStringLiteral("Arrotondamento non corretto;"), 0);
         }},
        {{"NumGiriMotore"},
         [](const Controllo& k) {
             const QString c = k.categoria();
             // An L1e owes the engine speed only with a mechanical gearbox. Other categories owe
             // it in any case, provided the acceptance file is loaded.
             if (k.ac2Caricato()
                 && (c != QLatin1String("L1e") || k.ac2("TipoCambio") == QLatin1String("MECCANICO")))
                 k.richiesto(0);
         }},
        {{"EsitoCOCorretto"},
         [](const Controllo& k) {
             if (!k.ac2Caricato())
                 return;
             const Gas g{k};
             const bool moto = Gas::impostata(g.dm()) || Gas::impostata(g.dc());
             k.richiestoONo(moto, 0);
             // Presence has been settled by the line above; the comparison needs a filled outcome
             // and a filled limit. A corrected CO equal to the limit is regular.
             if (g.ce() && moto && !k.V.isEmpty() && !k.main("LimiteCOCorrettoMin").isEmpty())
                 k.coerenza(VALORE_REALE(k.proprio("COCorretto")) > VALORE_REALE(k.main("LimiteCOCorrettoMin")),
                            kIncongruente, 0);
         }},
        {{"EsitoCOCorrettoMin"},
         [](const Controllo& k) {
             if (Gas{k}.ce() && !k.V.isEmpty() && !k.main("LimiteCOCorrettoMin").isEmpty())
                 k.coerenza(VALORE_REALE(k.proprio("COCorrettoMin")) > VALORE_REALE(k.main("LimiteCOCorrettoMin")),
                            kIncongruente, 0);
         }},
        {{"EsitoCO2", "VelocitaDiProva"},
         [](const Controllo& k) {
             // The refusal has its own wording, which is why richiestoONo is not used for it.
             if (Gas{k}.senzaDirettivaMoto())
                 k.richiesto(0);
             else if (!k.V.isEmpty())
                 k.segnala(QStringLiteral("La entry non deve essere valorizzata;"), 9);
         }},
        {{"EsitoCO2"},
         [](const Controllo& k) {
             const Gas g{k};
             // The direction is the reverse of the CO rules: a CO2 reading below its limit is
             // irregular, one equal to it is regular.
             if (g.ce() && g.senzaDirettivaMoto() && !k.V.isEmpty())
                 k.coerenza(VALORE_REALE(k.proprio("CO2")) < VALORE_REALE(k.main("LimiteCO2")), kIncongruente, 0);
         }},
        {{"NumGiriMotoreMin", "NumGiriMotoreMinAcc", "TempOlioMotore", "NumGiriMotore"},
         [](const Controllo& k) {
             // Any text other than blanks is enough here, unlike notaPerValoreManuale, which asks
             // for 10 characters.
             if (k.p200() && k.V.startsWith('#') && k.main("Note").trimmed().isEmpty())
                 k.segnala(QStringLiteral("Nota obbligatoria mancante;"), 3);
         }},
        {{"MarcaProvaVelocita", "TipoProvaVelocita", "NumOmologazioneProvaVelocita", "NumSerieProvaVelocita",
          "NumVersioneSoftwareProvaVelocita", "NumVersioneProtocolloProvaVelocita", "DataScadenzaProvaVelocita"},
         [](const Controllo& k) {
             // Requires the speed tester's data for these vehicles but does not refuse them for
             // the others.
             if (tra(k.categoria(), {"L1e", "L2e", "L6e"}) || Gas{k}.dm() == QLatin1String("NESSUNA"))
                 k.richiesto(3, "Dato obbligatoria mancante;");
         }},
        {{"InizioMisura", "FineMisura"}, tempiMisura},
    };
    return regole;
}

// ---- opacity ----

const std::vector<RegolaRisultato>& regoleOPA()
{
    static const std::vector<RegolaRisultato> regole = {
        {{"LimiteK"},
         [](const Controllo& k) {
             const double reg = DATA_DA_STRINGA_ZERO(k.ac2("DataPrimaImm"));
             // The limits by directive hold for first registrations before 1 July 2008. A date
             // that cannot be read gives 0 and leaves the limit unjudged.
             if (reg == 0 || reg >= NUMERO_DA_DATA(2008, 7, 1))
                 return;
             const double limite = VALORE_REALE(k.V);
             const QString dd = k.ac2("DirettivaEmissioniGasDiesel");
             const QString turbo = k.ac2("Turbo");
             bool errato = false;
             // Under 72/306/CEE a turbo engine may have a limit up to 3.0 and one without turbo up
             // to 2.5, so 2.8 passes with "S" and is reported with "N". If Turbo holds neither
             // letter, nothing is tested. Under DPR323/71 the bound is 3.0 with or without turbo.
             if (dd == QLatin1String("72/306/CEE"))
                 errato = (turbo == QLatin1String("S") && limite > 3.0) || (turbo == QLatin1String("N") && limite > 2.5);
             else if (dd == QLatin1String("DPR323/71"))
                 errato = limite > 3.0;
             if (errato)
                 sotto(k, kSezDL).segnala(QString::fromUtf8(kVNC), 9, QStringLiteral("DirettivaEmissioniGasDiesel=") + dd);
         }},
        {{"DirettivaEmissioni"},
         [](const Controllo& k) {
             const double reg = DATA_DA_STRINGA_ZERO(k.ac2("DataPrimaImm"));
             const Controllo dl = sotto(k, kSezDL);
             // The two tests are independent. A 98/69/CE on a vehicle first registered before 1980
             // is reported, and reported again below if the acceptance file states another
             // directive.
             if (k.V == QLatin1String("98/69/CE") && reg != 0 && reg < NUMERO_DA_DATA(1980, 1, 1))
                 dl.segnala(QString::fromUtf8(kVNC), 9, QStringLiteral("DataPrimaImm=") + k.ac2("DataPrimaImm"));
             if (k.V != k.ac2("DirettivaEmissioniGasDiesel"))
                 dl.segnala(QStringLiteral("Valore non congruente nel file AC2;"), 0);
         }},
        {{"NumGiriMotoreMax", "NumGiriMotoreMinMis", "NumGiriMotoreMaxMis", "TempOlioMotore"},
         [](const Controllo& k) {
             notaPerValoreManuale(k);
             // The mark is removed before the conversion, so "#0" counts as zero just as "0" does.
             // The note rule above has already run, which means that a hand-typed zero without a
             // note gets two findings.
             if (!k.V.isEmpty() && k.main("CodErrore").isEmpty()
                 && VALORE_REALE(k.V.startsWith('#') ? k.V.mid(1) : k.V) == 0)
                 sotto(k, kSezDL).segnala(QString::fromUtf8(kVNC), 9);
         }},
        {{"ValoreK*"},
         [](const Controllo& k) {
             // Finds gaps in the series of readings: an empty ValoreK3 is reported when ValoreK4
             // is filled, with ValoreK4 and its value as the cause. Numbers above 7 are not
             // judged, so ValoreK8 is the last one looked at.
             const int n = k.entry.right(1).toInt();
             if (n < 1 || n > 7)
                 return;
             const QString seguente = QStringLiteral("ValoreK%1").arg(n + 1);
             const QString valore = regole::valore(k.c.FILECORRENTE, k.principale(), seguente);
             if (!valore.isEmpty() && k.V.isEmpty())
                 k.segnala(QString::fromUtf8(kDOM), 0, seguente + '=' + valore);
         }},
        {{"TempAmbiente"}, [](const Controllo& k) { ambiente(k, true, 5, 40, "Temperatura fuori limite[5°C ÷ 40°C];"); }},
        {{"PressAtmosferica"},
         [](const Controllo& k) { ambiente(k, false, 85, 102.5, "Pressione Atmosferica fuori limite [85hPa ÷ 102.5hPa];"); }},
        {{"Esito"},
         [](const Controllo& k) {
             // An average opacity equal to LimiteK is regular; only a higher one calls for "I".
             if (!k.V.isEmpty() && k.main("CodErrore").trimmed().isEmpty())
                 k.coerenza(VALORE_REALE(k.main("OpacitaMedia")) > VALORE_REALE(k.main("LimiteK")), kIncongruente, 3);
         }},
        {{"InizioMisura", "FineMisura"}, tempiMisura},
    };
    return regole;
}

// ---- headlamps ----

const char* const kMiraFari[] = {"VertAnabDx", "VertAnabUnicoSx", "VertAbbDx", "VertAbbUnicoSx",
                                 "OrizzAnabDx", "OrizzAnabUnicoSx", "OrizzAbbDx", "OrizzAbbUnicoSx",
                                 "VertAnabSx", "OrizzAnabSx", "VertAbbSx", "OrizzAbbSx"};

// "N" in an aim or outcome entry: the beam does not exist on that lamp.
void deveEssereN(const Controllo& k, bool n)
{
    // Fires when value and expectation disagree, so it covers both directions: an "N" that is not
    // due and a missing "N" that is. An empty value counts as not "N" and passes when none is due,
    // so emptiness has to be tested apart.
    if ((k.V == QLatin1String("N")) != n)
        k.segnala(QString::fromUtf8(kVNC), 9);
}

void esitoIlluminazione(const Controllo& k, const char* minimo, const char* massimo)
{
    if (!k.main("CodErrore").trimmed().isEmpty())
        return;
    // Dropping the five letters of "Esito" leaves the name of the measured entry:
    // EsitoIllumLuxAnabDx is judged by IllumLuxAnabDx of the same section.
    const QString lampada = k.entry.mid(5);   // IllumLux... of the same lamp
    const QString min = k.main(minimo);
    const QString max = k.main(massimo);
    // Without a lower limit the outcome is not judged at all, even if an upper one is given. The
    // upper limit is optional and is applied only when filled. Both limits themselves are regular
    // values.
    if (min.isEmpty())
        return;
    const qint32 e = INTERO_DA_STRINGA(regole::valore(k.c.FILECORRENTE, k.sezione, lampada));
    bool irregolare = e < INTERO_DA_STRINGA(min);
    if (!max.isEmpty())
        irregolare = irregolare || e > INTERO_DA_STRINGA(max);
    // The same test as coerenza, written out because the message has to name the illuminance entry
    // that was compared.
    if ((k.V == QLatin1String("R") && irregolare) || (k.V == QLatin1String("I") && !irregolare))
        k.segnala(QStringLiteral("Esito non congruente con il valore ") + lampada + ';', 3);
}

const std::vector<RegolaRisultato>& regoleFAR()
{
    static const std::vector<RegolaRisultato> regole = {
        {{"LimiteMinLuxAnab", "LimiteMaxLuxAnab"},
         [](const Controllo& k) {
             if (k.ac2("TipoVeicolo") != QLatin1String("MOTOVEICOLO"))
                 k.richiesto(3, "Dato Obbligatorio mancante;");
         }},
        {{"LimiteMinLuxAbb"},
         [](const Controllo& k) {
             const QString nf = k.ac2("NumeroFari");
             const QString tfu = k.ac2("TipoFaroUnicoSx");
             const QString tfd = k.ac2("TipoFaroDx");
             // Either a single lamp that is dipped beam only, or two lamps that both are. In
             // categories L1e, L2e and L6e such a vehicle has no main beam, so a lower limit for
             // it is refused.
             const bool soloAnabbagliante = (nf == QLatin1String("1") && tfu == QLatin1String("ANABBAGLIANTE"))
                                            || (nf == QLatin1String("2") && tfu == QLatin1String("ANABBAGLIANTE")
                                                && tfd == QLatin1String("ANABBAGLIANTE"));
             if (tra(k.categoria(), {"L1e", "L2e", "L6e"}) && soloAnabbagliante)
                 k.nonConsentito();
             else
                 k.richiesto(3, "Dato Obbligatorio mancante;");
         }},
        {{"LimiteMaxLuxAbb"},
         [](const Controllo& k) {
             if (tra(k.categoria(), {"L1e", "L2e", "L6e"}))
                 k.nonConsentito();
             else
                 k.richiesto(3, "Dato Obbligatorio mancante;");
         }},
        {{"AltezzaAnab"},
         [](const Controllo& k) {
             // The trailer categories O1, O2 and O3 are left out, and without an acceptance file
             // there is no earlier height to compare.
             if (!k.ac2Caricato() || tra(k.categoria(), {"O1", "O2", "O3"}))
                 return;
             const QString h = k.ac2("AltezzaAnab");
             // Version 200 compares text, so "#80" differs from "80" and an empty value differs
             // from a given height. Otherwise the mark is dropped, the numbers are compared, and
             // an empty value is not judged.
             const bool diversa = k.p200() ? k.V != h
                                           : !k.V.isEmpty()
                                                 && INTERO_DA_STRINGA(k.V.startsWith('#') ? k.V.mid(1) : k.V)
                                                        != INTERO_DA_STRINGA(h);
             if (diversa)
                 k.segnala(QStringLiteral("Valore non combacia con il valore precedentemente inserito(") + h + ");", 3);
         }},
        {{"VertAnabDx", "OrizzAnabDx", "EsitoIllumLuxAnabDx", "EsitoIllumLuxAnabUnicoSx", "VertAnabUnicoSx",
          "OrizzAnabUnicoSx", "VertAbbDx", "OrizzAbbDx", "EsitoIllumLuxAbbDx", "VertAbbUnicoSx", "OrizzAbbUnicoSx",
          "EsitoIllumLuxAbbUnicoSx", "IllumLuxAnabDx", "IllumLuxAnabUnicoSx", "IllumLuxAbbDx", "IllumLuxAbbUnicoSx",
          "VertAnabSx", "OrizzAnabSx", "VertAbbSx", "OrizzAbbSx"},
         [](const Controllo& k) {
             const QString tfd = k.ac2("TipoFaroDx");
             const QString tfu = k.ac2("TipoFaroUnicoSx");
             const QString& e = k.entry;
             if (k.ac2("TipoVeicolo") != QLatin1String("MOTOVEICOLO")) {
                 // For vehicles other than motorcycles the aim entries alone are judged: they must
                 // be filled and not "N". Outcomes and illuminances also reach this rule but match
                 // no name in the list, and the return keeps them from the motorcycle branches.
                 for (const char* mira : kMiraFari)
                     if (e == QLatin1String(mira)) {
                         if (k.V.isEmpty())
                             k.segnala(QString::fromUtf8(kDOM), 3);
                         else
                             deveEssereN(k, false);
                     }
                 return;
             }
             // The illuminance of a lamp's beam: required, with the network's capital-O text.
             const auto illuminazione = [&k](bool richiesta) {
                 if (richiesta)
                     k.richiesto(3, "Dato Obbligatorio mancante;");
                 else
                     k.nonConsentito();
             };
             // A combined lamp (MISTO) has both beams, so it counts in both flags. With a
             // right-hand lamp of ABBAGLIANTE, the aim entries of the dipped beam must be "N" and
             // those of the main beam must not.
             const bool anabDx = tra(tfd, {"ANABBAGLIANTE", "MISTO"});
             const bool abbDx = tra(tfd, {"ABBAGLIANTE", "MISTO"});
             if (tra(e, {"VertAnabDx", "OrizzAnabDx"}))
                 deveEssereN(k, !anabDx);
             else if (e == QLatin1String("EsitoIllumLuxAnabDx")) {
                 // Without a lower limit there is nothing to judge the illuminance by, so the
                 // outcome has to be "N" even if the lamp has the beam.
                 if (k.mainUsabile("LimiteMinLuxAnab"))
                     deveEssereN(k, k.main("LimiteMinLuxAnab").isEmpty() || !anabDx);
             } else if (e == QLatin1String("EsitoIllumLuxAnabUnicoSx")) {
                 if (k.mainUsabile("LimiteMinLuxAnab") && k.mainUsabile("LimiteMaxLuxAnab")) {
                     // On the left or single lamp either limit is enough to make a real outcome
                     // due. "N" is expected when both are empty or the lamp has main beam only.
                     const bool limiti = !k.main("LimiteMinLuxAnab").isEmpty() || !k.main("LimiteMaxLuxAnab").isEmpty();
                     deveEssereN(k, !limiti || tfu == QLatin1String("ABBAGLIANTE"));
                 }
             } else if (tra(e, {"VertAnabUnicoSx", "OrizzAnabUnicoSx"}))
                 deveEssereN(k, tfu == QLatin1String("ABBAGLIANTE"));
             else if (tra(e, {"VertAbbDx", "OrizzAbbDx", "EsitoIllumLuxAbbDx"}))
                 deveEssereN(k, !abbDx);
             else if (tra(e, {"VertAbbUnicoSx", "OrizzAbbUnicoSx", "EsitoIllumLuxAbbUnicoSx"}))
                 deveEssereN(k, tfu == QLatin1String("ANABBAGLIANTE"));
             else if (e == QLatin1String("IllumLuxAnabDx"))
                 illuminazione(k.ac2("NumeroFari") == QLatin1String("2") && tfd != QLatin1String("ABBAGLIANTE"));
             else if (e == QLatin1String("IllumLuxAnabUnicoSx"))
                 illuminazione(tfu != QLatin1String("ABBAGLIANTE"));
             else if (e == QLatin1String("IllumLuxAbbDx"))
                 illuminazione(k.ac2("NumeroFari") == QLatin1String("2") && tfd != QLatin1String("ANABBAGLIANTE"));
             else if (e == QLatin1String("IllumLuxAbbUnicoSx"))
                 illuminazione(tfu != QLatin1String("ANABBAGLIANTE"));
         }},
        {{"VertAnabDx", "VertAnabUnicoSx", "VertAbbDx", "VertAbbUnicoSx", "OrizzAnabDx", "OrizzAnabUnicoSx",
          "OrizzAbbDx", "OrizzAbbUnicoSx", "VertAnabSx", "OrizzAnabSx", "VertAbbSx", "OrizzAbbSx"},
         notaPerValoreManuale},
        {{"EsitoIllumLuxAnabUnicoSx", "EsitoIllumLuxAnabSx", "EsitoIllumLuxAnabUnicoDx", "EsitoIllumLuxAnabDx"},
         [](const Controllo& k) { esitoIlluminazione(k, "LimiteMinLuxAnab", "LimiteMaxLuxAnab"); }},
        {{"EsitoIllumLuxAbbUnicoSx", "EsitoIllumLuxAbbSx", "EsitoIllumLuxAbbUnicoDx", "EsitoIllumLuxAbbDx"},
         [](const Controllo& k) { esitoIlluminazione(k, "LimiteMinLuxAbb", "LimiteMaxLuxAbb"); }},
        {{"InizioMisura", "FineMisura"}, tempiMisura},
    };
    return regole;
}


// ---- noise ----

const QString kSezFon = QStringLiteral("Fonometro");
// Looked for inside the notes exactly as written, upper case included. A change of a single
// character here would make notes that carry this sentence count as missing.
const char* const kOmissione = "LA PROVA FONOMETRICA NON E' STATA EFFETTUATA IN BASE ALLA VALUTAZIONE SOGGETTIVA";

struct Fon {
    // A short-lived view like Gas; it refers to the Controllo of the rule that builds it.
    const Controllo& k;
    bool ceVuoto() const { return k.main("CodErrore").trimmed().isEmpty(); }
    QString tv() const { return k.ac2("TipoVeicolo"); }
    QString f() const { return k.ac2("Alimentazione_1"); }
    QString da() const { return k.ac2("DirettivaAcusticaAuto"); }
    // The horn directive: the car's noise directive, else the motorcycle's horn directive.
    QString avvisatore() const { return tv() == QLatin1String("LEGGERO") ? da() : k.ac2("DirettivaAvvisatoreAcusticoMoto"); }
    bool avvisatoreUsabile() const
    {
        // Has to pick the same entry as avvisatore. If the two chose differently, a rule would
        // test one directive for usability and then read the other.
        return k.ac2Usabile(tv() == QLatin1String("LEGGERO") ? "DirettivaAcusticaAuto" : "DirettivaAvvisatoreAcusticoMoto");
    }
    // The background noise is weighed for motorcycles, and for other vehicles only under directive
    // 70/157/CEE.
    bool fondoRilevante() const { return tv() == QLatin1String("MOTOVEICOLO") || da() == QLatin1String("70/157/CEE"); }
    // Readings of one outlet spread more than 2 dB, exceed the limit, or stand within
    // 10 dB of the background noise.
    bool serieIrregolare(int scarico) const
    {
        // Outlet and reading make up the name: l(2) for outlet 1 reads LivSonoroN1P2. The values
        // come from the main section.
        const auto l = [&](int p) {
            return VALORE_REALE(k.main(QStringLiteral("LivSonoroN%1P%2").arg(scarico).arg(p).toLatin1().constData()));
        };
        const double l1 = l(1), l2 = l(2), l3 = l(3);
        if (std::abs(l1 - l2) > 2 || std::abs(l2 - l3) > 2)
            return true;
        const double limite = VALORE_REALE(k.main("LimiteDecibel"));
        if (l1 > limite || l2 > limite || l3 > limite)
            return true;
        const double fondo = VALORE_REALE(k.main("RumoreFondo")) + 10;
        // With a background of 70 the sum is 80: a reading of 79 makes the series irregular, one
        // of 80 does not. This counts only for a plain "R" or "I" and where the background is
        // relevant at all.
        return tra(k.V, {"R", "I"}) && fondoRilevante() && (fondo > l1 || fondo > l2 || fondo > l3);
    }
};

void giriPerScarico(const Controllo& k, const char* livello)
{
    // Fuel and usability are taken from the same file, the acceptance file if it states a fuel and
    // the .ACC otherwise. Mixing the two could trust a value because of the state of another.
    const QString carburante = !k.ac2("Alimentazione_1").isEmpty()
                                   ? k.ac2("Alimentazione_1")
                                   : regole::valore(k.c.FILEACC, kSezDL, QStringLiteral("Alimentazione_1"));
    const bool usabile = !k.ac2("Alimentazione_1").isEmpty() ? k.ac2Usabile("Alimentazione_1")
                                                              : regole::usabile(k.c.FILEACC, kSezDL, QStringLiteral("Alimentazione_1"));
    if (!usabile)
        return;
    // The engine speed follows the first reading of its outlet. Without a reading nothing is
    // asked, not even that the speed be empty.
    const bool misurato = !k.proprio(livello).isEmpty();
    if (carburante != QLatin1String("ELETTRICO")) {
        if (misurato)
            k.richiesto(0);
    } else if (misurato) {
        k.nonConsentito(9, QStringLiteral("Veicolo elettrico"));
    }
}

const std::vector<RegolaRisultato>& regoleFON()
{
    static const std::vector<RegolaRisultato> regole = {
        // the second outlet at the first reading, judged once, on its own entry
        {{"LivSonoroN2P1"},
         [](const Controllo& k) {
             const Fon n{k};
             if (!k.p200() || !k.proprioUsabile("LivSonoroN1P1") || !k.proprioUsabile("LivSonoroN2P1"))
                 return;
             // A second outlet is measured only if the first one was and the two are more than 30
             // cm apart. The directives named below take away the requirement and turn it into a
             // refusal. PESANTE is not judged by this rule.
             const bool primo = !k.proprio("LivSonoroN1P1").isEmpty() && k.ac2("DistanzaScarichiMaggiore30cm") == QLatin1String("S");
             if (n.tv() == QLatin1String("LEGGERO") && k.ac2Usabile("DirettivaAcusticaAuto"))
                 k.richiestoONo(primo && !tra(n.da(), {"TU393/59", "70/157/CEE"}), 0);
             else if (n.tv() == QLatin1String("MOTOVEICOLO") && k.ac2Usabile("DirettivaEmissioneAcusticaMoto"))
                 k.richiestoONo(primo && k.ac2("DirettivaEmissioneAcusticaMoto") != QLatin1String("TU393/59"), 0);
         }},
        // an electric vehicle has no exhaust level, judged once on the level itself
        {{"LivSonoroN1P1"},
         [](const Controllo& k) {
             // The entry refers to itself here: if an earlier finding has made it unusable, it is
             // not reported once more.
             if (k.proprioUsabile("LivSonoroN1P1") && Fon{k}.f() == QLatin1String("ELETTRICO"))
                 k.nonConsentito();
         }},
        {{"MarcaContagiri", "ModelloContagiri", "NumOmologContagiri", "NumSerieContagiri", "NumVersSoftwareContagiri",
          "DataScadContagiri", "TipoCollegamentoContagiri"},
         [](const Controllo& k) {
             if (k.proprioUsabile("LivSonoroN1P1") && !k.proprio("LivSonoroN1P1").isEmpty())
                 k.richiesto(0);
         }},
        {{"LivSonoroAvv7m"},
         [](const Controllo& k) {
             // Outside version 200 the 7 m level is required. In version 200 the horn is measured
             // at one distance, so this reports both levels being filled; which of the two is due
             // is decided by a later rule.
             if (!k.p200())
                 k.richiesto(0);
             else if (!k.proprio("LivSonoroAvv30m").isEmpty() && !k.V.isEmpty())
                 k.segnala(QStringLiteral("Assegnate entrambi le entry LivSonoroAvv a 7m e 30m;"), 0);
         }},
        {{"NumVersioneProtocolloContagiri"},
         [](const Controllo& k) {
             // The version is due when an external rev counter was actually used, that is with a
             // first reading present. Both entries are tested for usability because both enter the
             // decision.
             if (k.p200() && k.proprioUsabile("TipoCollegamentoContagiri") && k.proprioUsabile("LivSonoroN1P1"))
                 k.richiestoONo(k.proprio("TipoCollegamentoContagiri") == QLatin1String("ESTERNO")
                                    && !k.proprio("LivSonoroN1P1").isEmpty(),
                                0);
         }},
        {{"NumeroScarichi", "GiriMotoredB"},
         [](const Controllo& k) {
             if (k.p200() && k.ac2Usabile("Alimentazione_1"))
                 k.richiestoONo(!tra(Fon{k}.f(), {"ELETTRICO", "NESSUNA"}), 0);
         }},
        {{"SogliaLivSonoroAvv7m", "LivSonoroAvv7m", "SogliaLivSonoroAvv30m", "LivSonoroAvv30m"},
         [](const Controllo& k) {
             const Fon n{k};
             if (!k.ac2Usabile("TipoVeicolo") || n.tv() == QLatin1String("PESANTE") || !n.avvisatoreUsabile())
                 return;
             // TU393/59 calls for the 30 m distance and any other directive for 7 m. In version
             // 200 one pair of entries is required and the other refused; otherwise only the 30 m
             // pair is ever required and nothing is refused.
             const bool a30 = n.avvisatore() == QLatin1String("TU393/59");
             const bool entry30 = k.entry.endsWith(QLatin1String("30m"));
             if (k.p200())
                 k.richiestoONo(entry30 ? a30 : !a30, 0);
             else if (entry30 && a30)
                 k.richiesto(0);
         }},
        {{"NumGiriMotoreMinN1", "NumGiriMotoreMaxN1", "LimiteDecibel"},
         [](const Controllo& k) {
             // The speed limits and the decibel limit serve the first outlet's reading, so they
             // are due when there is one and refused for an electric vehicle or without a reading.
             if (k.ac2Usabile("Alimentazione_1"))
                 k.richiestoONo(Fon{k}.f() != QLatin1String("ELETTRICO") && !k.proprio("LivSonoroN1P1").isEmpty(), 0);
         }},
        {{"NumGiriMotoreN1"}, [](const Controllo& k) { giriPerScarico(k, "LivSonoroN1P1"); }},
        {{"NumGiriMotoreN2"}, [](const Controllo& k) { giriPerScarico(k, "LivSonoroN2P1"); }},
        {{"LivSonoroN1P1", "LivSonoroN1P2", "LivSonoroN1P3", "LivSonoroN2P1", "LivSonoroN2P2", "LivSonoroN2P3"},
         [](const Controllo& k) {
             if (k.p200()) {
                 // Version-200 levels must end in "0", so "82.0" passes and "82.4" is reported. In
                 // other files the same entries are checked instead against the fuel.
                 if (!k.V.isEmpty() && !k.V.endsWith('0'))
                     k.segnala(QStringLiteral("Arrotondamento non corretto;"), 0);
             } else if (Fon{k}.f() == QLatin1String("ELETTRICO") && !k.V.isEmpty()) {
                 k.segnala(QStringLiteral("Valore non ammesso;"), 0, QStringLiteral("Veicolo elettrico"));
             }
         }},
        {{"LivSonoroN1P1", "LivSonoroN1P2", "LivSonoroN1P3", "LivSonoroN2P1", "LivSonoroN2P2", "LivSonoroN2P3"},
         [](const Controllo& k) {
             const Fon n{k};
             const QString fondo = regole::valore(k.c.FILECORRENTE, kSezFon, QStringLiteral("RumoreFondo"));
             if (!n.ceVuoto() || !regole::usabile(k.c.FILECORRENTE, kSezFon, QStringLiteral("RumoreFondo"))
                 || !tra(regole::valore(k.c.FILECORRENTE, kSezFon, QStringLiteral("EsitoLivelloSonoro")), {"R", "I"})
                 || !n.fondoRilevante() || k.V.isEmpty())
                 return;
             // Written on the background noise and not on the reading, which appears in the cause.
             // Each reading is judged on its own line, so a background that is too high is
             // reported once for each reading it disturbs: with 70, a level of 79 fires and 80
             // does not.
             if (VALORE_REALE(fondo) + 10 > VALORE_REALE(k.V))
                 k.err.aggiungi(kSezFon, QStringLiteral("RumoreFondo"), fondo,
                                QStringLiteral("Rumore di fondo superiore al livello sonoro -10 dB;") + k.L + ';' + k.entry
                                    + '=' + k.V,
                                0);
         }},
        {{"LivSonoroN1P2", "LivSonoroN1P3"},
         [](const Controllo& k) {
             // Each reading depends on the one before it: with the first filled the second is
             // required, and with the first empty it is refused. The chain starts from
             // LivSonoroN1P1, which other rules judge.
             const char* precedente = k.entry == QLatin1String("LivSonoroN1P2") ? "LivSonoroN1P1" : "LivSonoroN1P2";
             if (k.proprioUsabile(precedente))
                 k.richiestoONo(!k.proprio(precedente).isEmpty(), 0);
         }},
        {{"LivSonoroN1P4"},
         [](const Controllo& k) {
             // Outside version 200 one filled reading out of the three is enough to make this
             // entry required; with none it must be empty.
             if (!k.p200())
                 k.richiestoONo(!k.proprio("LivSonoroN1P1").isEmpty() || !k.proprio("LivSonoroN1P2").isEmpty()
                                    || !k.proprio("LivSonoroN1P3").isEmpty(),
                                0);
         }},
        {{"DirettivaEmissioneAcusticaMoto"},
         [](const Controllo& k) { sotto(k, kSezDL).richiestoONo(Fon{k}.f() != QLatin1String("ELETTRICO"), 0); }},
        {{"NumGiriMotoreMinN2", "NumGiriMotoreMaxN2"},
         [](const Controllo& k) {
             if (k.proprioUsabile("LivSonoroN2P1"))
                 k.richiestoONo(!k.proprio("LivSonoroN2P1").isEmpty(), 0);
         }},
        {{"TempAmbiente"}, [](const Controllo& k) { ambiente(k, true, -5, 40, "Temperatura fuori limite[-5°C ÷ 40°C];"); }},
        {{"VelocitaVento"}, [](const Controllo& k) { ambiente(k, false, 0, 5, "Velocità Vento fuori limite [<=5 km/h];"); }},
        {{"LivSonoroN2P2", "LivSonoroN2P3", "LivSonoroN2P4"},
         [](const Controllo& k) {
             if (!k.V.isEmpty() && k.ac2("NumeroScarichi") == QLatin1String("1"))
                 k.segnala(QString::fromUtf8(kVNC), 0, QStringLiteral("NumeroScarichi=1"));
             // The last digit of the name less one gives the predecessor, so LivSonoroN2P3 looks
             // at LivSonoroN2P2. A gap is reported in both directions: an empty value after a
             // filled one, and a filled value after an empty one.
             const QString precedente = QStringLiteral("LivSonoroN2P%1").arg(k.entry.right(1).toInt() - 1);
             if (!regole::usabile(k.c.FILECORRENTE, k.sezione, precedente))
                 return;
             const QString valore = regole::valore(k.c.FILECORRENTE, k.sezione, precedente);
             if (!valore.isEmpty() && k.V.isEmpty())
                 k.segnala(QString::fromUtf8(kDOM), 0, precedente + '=' + valore);
             else if (valore.isEmpty() && !k.V.isEmpty())
                 k.segnala(QString::fromUtf8(kVNC), 9, precedente + '=');
         }},
        {{"EsitoLivelloSonoro"},
         [](const Controllo& k) {
             const Fon n{k};
             if (n.f() == QLatin1String("ELETTRICO")) {
                 // An electric vehicle has no exhaust noise to judge, so the outcome has to be "N"
                 // and the rest of the rule does not apply.
                 if (k.V != QLatin1String("N"))
                     k.segnala(QString::fromUtf8(kVNC), 9);
                 return;
             }
             const auto serieVuota = [&](int s) {
                 for (int p = 1; p <= 3; ++p) {
                     const QString e = QStringLiteral("LivSonoroN%1P%2").arg(s).arg(p);
                     // An unusable reading counts as not empty. A series with a wrong reading is
                     // therefore not taken for a test that was not made, and the outcome is not
                     // refused on that account.
                     if (!regole::usabile(k.c.FILECORRENTE, kSezFon, e) || !regole::valore(k.c.FILECORRENTE, kSezFon, e).isEmpty())
                         return false;
                 }
                 return true;
             };
             // With no reading made, only an outcome given by hand stands; the consistency
             // test below still judges an "R" or "I" given all the same.
             if (serieVuota(1) && !tra(k.V, {"#R", "#I"}))
                 k.segnala(QString::fromUtf8(kVNC), 9);
             // "N" has no measured values to agree with, and with an error code the readings are
             // not weighed against the outcome.
             if (!n.ceVuoto() || k.V == QLatin1String("N"))
                 return;
             // Both outlets judged together: an irregular second outlet makes the test irregular.
             bool irregolare = n.serieIrregolare(1);
             bool seconda = true;
             for (int p = 1; p <= 3; ++p)
                 seconda = seconda
                           && regole::usabile(k.c.FILECORRENTE, kSezFon, QStringLiteral("LivSonoroN2P%1").arg(p));
             // The second outlet takes part only when its three readings are usable and at least
             // one is filled. Without this test an absent second series would be read as numbers
             // and could decide the outcome.
             if (seconda && !serieVuota(2))
                 irregolare = irregolare || n.serieIrregolare(2);
             k.coerenza(irregolare, "Esito non congruente con i valori rilevati;", 0);
         }},
        {{"EsitoAvvisatoreAcustico"},
         [](const Controllo& k) {
             const Fon n{k};
             if (n.tv() == QLatin1String("PESANTE") || !n.ceVuoto())
                 return;
             const QString d = n.avvisatore();
             const bool a30 = d == QLatin1String("TU393/59");
             // Threshold and level must come from the same distance, so one flag selects both.
             const double soglia = VALORE_REALE(k.main(a30 ? "SogliaLivSonoroAvv30m" : "SogliaLivSonoroAvv7m"));
             const double livello = VALORE_REALE(k.main(a30 ? "LivSonoroAvv30m" : "LivSonoroAvv7m"));
             bool irregolare = livello < soglia;
             // Motorcycles under 93/30/CE also have an upper bound: a level of 112 is regular,
             // anything above it is irregular. For the others only the threshold below counts.
             if (n.tv() == QLatin1String("MOTOVEICOLO") && d == QLatin1String("93/30/CE"))
                 irregolare = irregolare || livello > 112;
             // Judges the hand-given "#R" and "#I" as well, which coerenza would let pass.
             if ((tra(k.V, {"R", "#R"}) && irregolare) || (tra(k.V, {"I", "#I"}) && !irregolare))
                 k.segnala(QStringLiteral("Esito non congruente con i valori rilevati;"), 0);
         }},
        {{"DistanzaScarichiMaggiore30cm"},
         [](const Controllo& k) { k.richiestoONo(INTERO_DA_STRINGA(k.ac2("NumeroScarichi")) > 1, 0); }},
        {{"LivSonoroN1P1"},
         [](const Controllo& k) {
             // Concerns files that are not version 200 and have none of the three readings: the
             // test was then left out, and the note of the acceptance has to say so.
             if (k.p200() || !k.proprio("LivSonoroN1P1").isEmpty() || !k.proprio("LivSonoroN1P2").isEmpty()
                 || !k.proprio("LivSonoroN1P3").isEmpty())
                 return;
             const QString esito = regole::valore(k.c.FILEACC, QStringLiteral("EsitoComplessivo"), QStringLiteral("EsitoRevisione"));
             const QString nota = regole::valore(k.c.FILEACC, QStringLiteral("EsitoComplessivo"), QStringLiteral("Note"));
             // Waits until the overall outcome has been entered, since before that the note may
             // still be written. The finding names the .ACC and its Note entry, because that is
             // where the text is missing and not in the noise file.
             if (!esito.isEmpty() && !nota.contains(QLatin1String(kOmissione)))
                 k.err.aggiungiTesto(QStringLiteral("ACC;EsitoComplessivo"), QStringLiteral("Note"), k.V,
                                     QStringLiteral("Nota obbligatorio mancante per la prova rumorosità non eseguita.;") + k.L + ';',
                                     0);
         }},
        {{"Note"},
         [](const Controllo& k) {
             // A hand-given outcome without a first reading needs the fixed sentence in the note
             // of this file. Other text around the sentence does no harm.
             if (k.proprio("LivSonoroN1P1").isEmpty() && k.proprio("EsitoLivelloSonoro").startsWith('#')
                 && !k.V.contains(QLatin1String(kOmissione)))
                 k.segnala(QStringLiteral("Nota obbligatorio mancante;"), 0);
         }},
        {{"ChecksumContagiriRS"},
         [](const Controllo& k) {
             // The checksum is due only for an external rev counter with protocol "200", so both
             // conditions go into the one flag that is passed on.
             CONTROLLO_FIRMA_STRUMENTO(k.err, k.sezione, k.entry, k.V, k.L, PARTE_FIRMA::Checksum,
                                       k.proprio("NumVersioneProtocolloContagiri") == QLatin1String("200")
                                           && k.proprio("TipoCollegamentoContagiri") == QLatin1String("ESTERNO"),
                                       k.proprio("NumOmologaContagiri"), QStringLiteral("Dimensione non valida;"), false);
         }},
        {{"ProvaEseguitaInternamente"},
         [](const Controllo& k) {
             if (!k.proprioUsabile("LivSonoroN1P1"))
                 return;
             // The entry describes a test that was made: without a first reading it must be empty,
             // and with one it must be filled. The early returns keep it to one finding.
             if (k.proprio("LivSonoroN1P1").isEmpty()) {
                 k.nonConsentito();
                 return;
             }
             if (k.V.isEmpty()) {
                 k.segnala(QStringLiteral("Dato Obbligatorio mancante;"), 3);
                 return;
             }
             const QString tv = Fon{k}.tv();
             // The type decides which directive counts, and it is read from the section of the
             // entry, not from the acceptance file.
             const QString d2 = k.proprio(tv != QLatin1String("MOTOVEICOLO") ? "DirettivaAcusticaAuto" : "DirettivaEmissioneAcusticaMoto");
             // An indoor test is refused under the directives listed for each type, and for a type
             // other than LEGGERO and MOTOVEICOLO in any case. Only "S" is reported; "N" stands.
             const bool vietato = (tv == QLatin1String("LEGGERO") && tra(d2, {"TU393/59", "70/157/CEE"}))
                                  || (tv == QLatin1String("MOTOVEICOLO") && d2 == QLatin1String("TU393/59"))
                                  || !tra(tv, {"LEGGERO", "MOTOVEICOLO"});
             if (vietato && k.V == QLatin1String("S"))
                 k.segnala(QString::fromUtf8(kVNC), 9);
         }},
        {{"IDChiaveContagiriRS", "DataRegChiaveContagiriRS", "ModuloChiaveContagiriRS", "EsponenteChiaveContagiriRS"},
         [](const Controllo& k) {
             // The key entries are due only if the rev counter was used, which the first reading
             // shows. The version is that of the rev counter and not of the sound meter.
             chiaviStrumento(k, "NumVersioneProtocolloContagiri", !k.proprio("LivSonoroN1P1").isEmpty());
         }},
        {{"NumGiriMotoreMinN1", "NumGiriMotoreMinN2", "NumGiriMotoreMaxN1", "NumGiriMotoreMaxN2"}, notaPerValoreManuale},
        {{"InizioMisura", "FineMisura"}, tempiMisura},
    };
    return regole;
}

} // namespace

bool CONTROLLO_TEMPI_MISURA(const QString& tipo, const QString& cartella, const QString& protocollo,
                            const QString& entry, const QString& valore, QString& messaggio)
{
    // The booking number names files: one that is no safe file name (a separator, "..",
    // a control character) would reach outside the folder, so it is refused here.
    if (!platform::isSafeOutsideName(protocollo)) {
        // The refusal comes back through the same channel as a clash of times: false, with the
        // reason in messaggio. A caller that ignores the result loses both.
        messaggio = QStringLiteral("Numero di prenotazione non valido: ") + platform::checkOutsideName(protocollo);
        return false;
    }
    const auto percorso = [&](const QString& k) { return cartella + '/' + protocollo + '.' + k; };
    // If the file of the kind under check is not in the folder, no comparison is made and the time
    // passes.
    if (TROVA_FILE(percorso(tipo)).isEmpty())
        return true;
    // The flag selects the wording of the message later on. Any entry other than the two times is
    // accepted unexamined, so the function may be called for it without harm.
    const bool inizio = entry == QLatin1String("InizioMisura");
    if (!inizio && entry != QLatin1String("FineMisura"))
        return true;
    const qint64 t = regole::secondi(valore);
    // A value that converts to zero or less is not treated as a time and is not compared.
    if (t <= 0)
        return true;
    static const char* const kTipi[] = {"PFR", "GAS", "OPA", "FAR", "FON", "GOM", "DEC", "OBD"};
    // The first clash found in the order of this list is the one reported. The test's own kind is
    // skipped, because its start and end lie within its own interval and would clash with
    // themselves.
    for (const char* k : kTipi) {
        const QString altro = QLatin1String(k);
        if (altro == tipo)
            continue;
        const QString path = TROVA_FILE(percorso(altro));
        if (path.isEmpty())
            continue;
        // The other test's file is read as an INI file: section and key names without
        // regard to case, blanks around a value trimmed.
        const platform::IniFile ini(path);
        QString sezione;
        // Each kind keeps its times in its own main section, so the section name has to be looked
        // up for the other kind and not taken from the caller.
        SEZIONE_DA_TIPO(altro, sezione);
        const qint64 s = regole::secondi(ini.readString(sezione, QStringLiteral("InizioMisura")));
        const qint64 e = regole::secondi(ini.readString(sezione, QStringLiteral("FineMisura")));
        // Both ends belong to the interval. If the other test ran from 10:00:00 to 10:05:00, a
        // time of 10:05:00 is refused and 10:05:01 passes.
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
    // Holds references to the arguments, which live until this function returns; the rules run
    // within that time.
    const Controllo k{contesto, tipo, sezione, entry, valore, riga, errori};
    static const QHash<QString, const std::vector<RegolaRisultato>& (*)()> kTabelle = {
        {QStringLiteral("PFR"), regolePFR}, {QStringLiteral("OBD"), regoleOBD}, {QStringLiteral("FOT"), regoleFOT},
        {QStringLiteral("DEC"), regoleDEC}, {QStringLiteral("GOM"), regoleGOM}, {QStringLiteral("VEL"), regoleVEL},
        {QStringLiteral("GAS"), regoleGAS}, {QStringLiteral("OPA"), regoleOPA}, {QStringLiteral("FAR"), regoleFAR},
        {QStringLiteral("FON"), regoleFON},
    };
    // An unknown kind yields a null function pointer, so no rule runs and no finding is added. The
    // table itself is built only when its kind is first checked, since the map holds functions and
    // not tables.
    if (const auto tabella = kTabelle.value(tipo))
        applica(tabella(), k);
}
