/*
 * Turns what the operator enters about a vehicle into what a brake test needs: a checked vehicle
 * record, thresholds, test modes, plate channels and a copy of the vehicle on disk. CERCA_LIMITI
 * finds the limits row of the category, which TESTI_LIMITI turns into texts and APPLICA_SOGLIE
 * into numbers. On confirmation CONTROLLI_CONFERMA judges the entry and COMPILA_VEICOLO fills the
 * record, whose brake words APPLICA_SOGLIE then reads, so the record has to be filled first.
 * SALVA_VEICOLO works from the entry, not from the record. The functions keep no state between
 * calls: results travel in return values and in the objects passed by reference.
 */
#include "vehicle/inserimento.h"

#include "common/helpers.h"
#include "common/numeritesto.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"
#include "store/dbtable.h"
#include "vehicle/conversioni.h"
#include "vehicle/soglie.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Compared inclusively: a vehicle first registered on this very day already belongs to the later
// group, although the column it selects on is named IMMDOPO2012.
const QDate kData2017(2017, 1, 1);

QString sn(bool b) { return b ? QStringLiteral("S") : QStringLiteral("N"); }

// A whole number of a box, nullopt when the text is not one.
std::optional<int> numero(const QString& testo)
{
    // toInt takes the whole text or nothing: " 4 " gives 4, while an empty box, "4a" or a number
    // too large for an int gives no value, so a caller can tell a bad entry from a typed 0.
    bool ok = false;
    const int n = testo.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

// Gives the text shown for an Italian word, falling back to the word itself when no translator is
// set or the translation is empty. Comparisons with the result therefore never match an empty box
// because of a missing translation.
QString tradotto(const TRADUTTORE& traduci, const QString& parola)
{
    if (!traduci)
        return parola;
    const QString t = traduci(parola);
    return t.isEmpty() ? parola : t;
}

// Cuts the code out of the category text: "M1 xyz" gives "M1" and "M1G xyz" gives "M1G". The case
// is kept, so code that compares codes regardless of case has to convert them itself.
QString CODICE_CATEGORIA(const QString& testoCategoria) { return testoCategoria.left(3).trimmed(); }

// True when the plate cannot identify one vehicle: empty, or one of the placeholder words in
// whatever case. The whole text is compared without trimming, so a plate that merely starts with
// "EST" is still usable.
bool TARGA_NON_UTILIZZABILE(const QString& targa)
{
    const QString t = targa.toUpper();
    return t.isEmpty() || t == "EST" || t == "ESTERA" || t == "ESTERO";
}

// The chassis number stands in for a plate that is missing or a placeholder. It is returned
// unchecked and may itself be empty.
QString NOME_VEICOLO(const QString& targa, const QString& telaio)
{
    return TARGA_NON_UTILIZZABILE(targa) ? telaio : targa;
}

// Puts slashes into an eight-character date, turning an unknown day or month "00" into "01":
// "00001998" gives "01/01/1998". A part that is not numeric becomes empty while the slashes stay.
// The calendar is not checked: "31021998" gives "31/02/1998", which LEGGI_DATA_INSERIMENTO later
// refuses.
QString DATA_PRENOTAZIONE_A_TESTO(const QString& ddmmyyyy)
{
    if (ddmmyyyy.size() != 8)
        return {};
    auto parte = [](QString p, bool zeroUno) {
        if (zeroUno && p == "00")
            p = "01";
        bool ok = false;
        p.toInt(&ok);
        // toInt alone would also accept a sign or a blank, as in "+5", and the part would then go
        // into the date as it is.
        const bool cifre = std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit(); });
        return ok && cifre ? p : QString();
    };
    return parte(ddmmyyyy.mid(0, 2), true) + "/" + parte(ddmmyyyy.mid(2, 2), true) + "/"
           + parte(ddmmyyyy.mid(4, 4), false);
}

// Reads day/month/year with one or two digits for day and month and exactly four for the year. The
// pattern settles the shape and QDate the calendar: "31/02/2020" matches but is not a valid date,
// so it gives nullopt like any other unreadable text.
std::optional<QDate> LEGGI_DATA_INSERIMENTO(const QString& testo)
{
    static const QRegularExpression forma(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = forma.match(testo);
    if (!m.hasMatch())
        return std::nullopt;
    // QDate takes year, month, day, so the captures are passed in reverse order.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// ---- the limits table ----

FILTROLIMITI FILTRO_LIMITI_EDIZIONE(int paese, const QDate& primaImmatricolazione)
{
    // Countries 2 and 3 have rows of their own; any other country shares the rows stored under 0.
    if (paese == 3)
        return {"PAESE=?", {3}};
    if (paese == 2) {
        // An invalid date counts as not after, so a vehicle without a readable registration date
        // gets the earlier group of rows.
        const bool dopo = primaImmatricolazione.isValid() && primaImmatricolazione >= kData2017;
        return {"PAESE=? AND IMMDOPO2012=?", {2, dopo}};
    }
    return {"PAESE=?", {0}};
}

// Binds the country as given, unlike FILTRO_LIMITI_EDIZIONE, which sends countries such as 1 and 4
// to the rows of 0.
FILTROLIMITI FILTRO_LIMITI_TIPO(bool pesante, int paese) { return {"PESANTE=? AND PAESE=?", {pesante, paese}}; }

// Finds the limits of a category within the edition that applies to country and registration date.
// The table is left filtered on that edition, so a caller that uses it afterwards sees the same
// restriction. A table that does not open, an empty code and a code not found all give the same
// nullopt.
std::optional<RIGALIMITI> CERCA_LIMITI(TDBTable& limiti, int paese, const QDate& primaImmatricolazione,
                                       const QString& codice)
{
    const FILTROLIMITI f = FILTRO_LIMITI_EDIZIONE(paese, primaImmatricolazione);
    // The filter goes in before the table is opened and searched: the code alone does not say
    // which edition a row belongs to.
    limiti.setFilter(f.where, f.binds);
    limiti.setFiltered(true);
    if (!limiti.open() || codice.isEmpty() || !limiti.locate("CATEGORIA", codice))
        return std::nullopt;
    auto i = [&](const char* c) { return limiti.fieldByName(c).asInteger(); };
    auto s = [&](const char* c) { return limiti.fieldByName(c).asString(); };
    RIGALIMITI r;
    r.CATEGORIA = s("CATEGORIA");
    r.DESCRIZIONE = s("DESCRIZIONE");
    r.DESCRIZIONEENG = s("DESCRIZIONEENG");
    r.DETTAGLIO = s("DETTAGLIO");
    r.DETTAGLIOENG = s("DETTAGLIOENG");
    r.SOGLIAEFFSERVIZIO = i("SOGLIAEFFSERVIZIO");
    r.SOGLIAASSEPOSTERIORE = i("SOGLIAASSEPOSTERIORE");
    r.SOGLIAEFFFRENOSTAZ = i("SOGLIAEFFFRENOSTAZ");
    r.SOGLIAEFFFRENOSTAZCOMB = i("SOGLIAEFFFRENOSTAZCOMB");
    r.SOGLIADISSSERVIZIO = i("SOGLIADISSSERVIZIO");
    r.SOGLIADISSSOCCORSO = i("SOGLIADISSSOCCORSO");
    r.SOGLIADISSFRENOSTAZ = i("SOGLIADISSFRENOSTAZ");
    r.SOGLIAFORZAPEDALE = i("SOGLIAFORZAPEDALE");
    r.SOGLIAFORZALEVA = i("SOGLIAFORZALEVA");
    r.SOGLIAFORZASTAZ = i("SOGLIAFORZASTAZ");
    // The one limit read as a decimal, since values such as 22.5 must keep their fraction;
    // TESTI_LIMITI shows it with one decimal.
    r.SOGLIAEFFSOCCORSO = limiti.fieldByName("SOGLIAEFFSOCCORSO").asFloat();
    return r;
}

// ---- default brake boxes ----

std::optional<DEFAULTFRENI> DEFAULT_FRENI(const QString& codice, bool pesante)
{
    // Chooses the starting contents of the brake boxes from the first letter of the code, and for
    // L vehicles from the whole code. An empty code or another first letter gives nullopt.
    if (codice.isEmpty())
        return std::nullopt;
    // The order matters: COMPILA_VEICOLO turns the selected index back into a word with the same
    // sequence. The two-entry list used for L1E, L3E and L4E is its beginning, so indexes 0 and 1
    // mean the same there.
    const QStringList comandi3 = {"LEVA1_LEVA2", "LEVA1_PEDALE1", "PEDALE"};
    const QChar primo = codice.at(0);
    DEFAULTFRENI f;
    if (primo == 'M' || primo == 'N') {
        f.listaDescrizioni = "DescrizioneVeicolo_MN";
        f.AZFRENOSERVIZIO = {comandi3, 2, false};
        f.IMPIANTOSOCCORSO = {{}, pesante ? 1 : 0, true};
        f.IMPIANTOSTAZ = {{}, 2, true};
        f.AZSTAZ = {{}, 1, true};
        f.TIPOSOCCORSO = {{}, pesante ? 6 : 0, true};
        f.POSRUOTASINGOLA = {{}, {}, false};
        return f;
    }
    if (primo == 'O') {
        f.listaDescrizioni = "DescrizioneVeicolo_O";
        f.aggiuntaDescrizioni = {"RIMORCHIO", "SEMIRIMORCHIO"};
        // A one-entry list asked for its third entry: the box ends without a selection.
        f.AZFRENOSERVIZIO = {QStringList{"PEDALE"}, -1, true, true};
        f.IMPIANTOSOCCORSO = {{}, pesante ? 1 : 0, true};
        // In the word order COMPILA_VEICOLO applies to this box, index 1 is PNEUMATICO for a heavy
        // trailer and index 2 is MECCANICO for a light one.
        f.IMPIANTOSTAZ = {{}, pesante ? 1 : 2, true};
        f.AZSTAZ = {{}, 1, true};
        f.TIPOSOCCORSO = {{}, pesante ? 6 : 0, true};
        f.POSRUOTASINGOLA = {{}, {}, false};
        return f;
    }
    if (primo != 'L')
        return std::nullopt;
    f.listaDescrizioni = "DescrizioneVeicolo_L";
    f.aggiuntaDescrizioni = {"QUAD"};
    f.ruoteL = true;
    // The groups below are matched in upper case, so "L3e" and "L3E" get the same defaults.
    const QString c = codice.toUpper();
    if (c == "L1E" || c == "L3E" || c == "L4E") {
        f.AZFRENOSERVIZIO = {QStringList{"LEVA1_LEVA2", "LEVA1_PEDALE1"}, 0, true};
        f.SCHEMAFRENOSERVIZIO = {QStringList{"II", "IC", "CC"}, 0, {}};
        f.IMPIANTOSOCCORSO = {{}, -1, false, true};
        f.IMPIANTOSTAZ = {{}, -1, false, true};
        f.AZSTAZ = {{}, 3, false};
        f.TIPOSOCCORSO = {{}, 6, false};
        f.POSRUOTASINGOLA = {{}, {}, c == "L4E"};
    } else if (c == "L2E" || c == "L5E") {
        f.AZFRENOSERVIZIO = {comandi3, 1, true};
        f.SCHEMAFRENOSERVIZIO = {QStringList{"TT"}, 0, {}};
        f.IMPIANTOSOCCORSO = {{}, 0, true};
        f.IMPIANTOSTAZ = {{}, 2, true};
        f.AZSTAZ = {{}, 1, true};
        f.TIPOSOCCORSO = {{}, 6, false};
        // Index 0 is ANTERIORE and index 1 POSTERIORE. COMPILA_VEICOLO adds one, so the record
        // holds 1 for a single front wheel and 2 for a single rear one.
        f.POSRUOTASINGOLA = {QStringList{"ANTERIORE", "POSTERIORE"}, 0, true};
    } else if (c == "L6E" || c == "L7E") {
        f.AZFRENOSERVIZIO = {comandi3, 2, true};
        f.SCHEMAFRENOSERVIZIO = {QStringList{"XX", "TT"}, 0, {}};
        f.IMPIANTOSOCCORSO = {{}, 0, true};
        f.IMPIANTOSTAZ = {{}, 2, true};
        f.AZSTAZ = {{}, 1, true};
        f.TIPOSOCCORSO = {{}, 6, false};
        f.POSRUOTASINGOLA = {{}, {}, false};
    }
    // An L code outside the three groups still comes back with its description list and ruoteL
    // set, but with the brake boxes left as constructed.
    return f;
}

// ---- the limits dialog ----

TESTILIMITI TESTI_LIMITI(const INGRESSOLIMITI& in, const std::optional<RIGALIMITI>& riga)
{
    // Builds the limit texts in two passes: first the figures of the row, then the rules for age
    // and category that overwrite some of them. Without a row the texts stay as constructed.
    TESTILIMITI t;
    if (!riga)
        return t;
    const RIGALIMITI& r = *riga;
    auto minimo = [](int n) { return ">=" + QString::number(n) + "%"; };
    auto massimo = [](int n) { return "<=" + QString::number(n) + "%"; };
    auto forza = [](int n) { return "<=" + QString::number(n) + " N"; };

    // The service limit is written whatever its value, while the efficiency and imbalance limits
    // that follow are left out when the row holds 0 or less.
    t.EFFSERVIZIO = minimo(r.SOGLIAEFFSERVIZIO);
    if (r.SOGLIAEFFSOCCORSO > 0)
        t.EFFSOCCORSO = ">=" + QString::number(r.SOGLIAEFFSOCCORSO, 'f', 1) + "%";
    if (r.SOGLIAASSEPOSTERIORE > 0)
        t.EFFASSEPOSTERIORE = minimo(r.SOGLIAASSEPOSTERIORE);

    // Older vehicles: lower efficiencies, a later rule replacing an earlier one.
    const QString& c = in.codice;
    const QString cu = c.toUpper();
    const QDate& d = in.data;
    // A null second argument keeps the secondary limit from the row. When one is given it replaces
    // the text even if the row had no secondary limit.
    auto imposta = [&t](const char* servizio, const char* soccorso) {
        t.EFFSERVIZIO = servizio;
        if (soccorso)
            t.EFFSOCCORSO = soccorso;
    };
    // L codes are compared in upper case, while the M, N and O rules below compare the code
    // exactly as it was passed.
    if ((cu == "L3E" || cu == "L4E" || cu == "L5E" || cu == "L7E") && d < QDate(1985, 1, 1))
        imposta(">=40%", nullptr);
    const bool prima1991 = d < QDate(1991, 10, 1);
    // With leggeroOMoto set, the lower figures need both no ABS and a registration before 1
    // October 1991, and for M2 and M3 also 9 to 16 seats. Otherwise M2 and M3 need just one of the
    // two conditions: an M2 of 1995 without ABS gets 48% here only when leggeroOMoto is false.
    if (in.leggeroOMoto) {
        if (!in.abs && prima1991 && (c == "M2" || c == "M3") && in.posti >= 9 && in.posti <= 16)
            imposta(">=48%", ">=24%");
        else if (!in.abs && prima1991 && (c == "M1" || c == "M1G"))
            imposta(">=48%", ">=24%");
    } else if ((c == "M2" || c == "M3") && (!in.abs || prima1991)) {
        imposta(">=48%", ">=24%");
    }
    if ((c == "N2" || c == "N3") && d < QDate(1988, 1, 1))
        imposta(">=43%", ">=21.5%");
    if ((c == "O3" || c == "O4") && d < QDate(1988, 1, 1))
        imposta(">=40%", ">=20%");
    // This rule and the one before it cannot both apply, since one ends before 1988 and the other
    // starts in 2012. A semi-trailer of 2012 or later ends with 45% and 22.5%.
    if ((c == "O3" || c == "O4") && d >= QDate(2012, 1, 1) && in.descrizione == "SEMIRIMORCHIO")
        imposta(">=45%", ">=22.5%");

    if (r.SOGLIAEFFFRENOSTAZ > 0)
        t.EFFSTAZIONAMENTO = minimo(r.SOGLIAEFFFRENOSTAZ);
    if (r.SOGLIAEFFFRENOSTAZCOMB > 0 && in.traino)
        t.EFFSTAZIONAMENTOCOMBINATO = minimo(r.SOGLIAEFFFRENOSTAZCOMB);
    if (r.SOGLIADISSSERVIZIO > 0)
        t.DISSIMETRIASERVIZIO = massimo(r.SOGLIADISSSERVIZIO);
    if (r.SOGLIADISSSOCCORSO > 0)
        t.DISSIMETRIASOCCORSO = massimo(r.SOGLIADISSSOCCORSO);
    // When the parking brake doubles as the secondary brake, the secondary imbalance limit governs
    // it. With 50 for the secondary and 30 for the parking brake the text is "<=50%", and "<=30%"
    // when the two are separate. A secondary limit of 0 falls through to the parking brake's own.
    if (in.soccorsoStazionamento && r.SOGLIADISSSOCCORSO > 0)
        t.DISSIMETRIASTAZIONAMENTO = massimo(r.SOGLIADISSSOCCORSO);
    else if (r.SOGLIADISSFRENOSTAZ > 0)
        t.DISSIMETRIASTAZIONAMENTO = massimo(r.SOGLIADISSFRENOSTAZ);

    if (in.servizioPedale)
        t.SOGLIAPEDALE = forza(r.SOGLIAFORZAPEDALE);
    if (in.servizioLeva)
        t.SOGLIALEVASERVIZIO = forza(r.SOGLIAFORZALEVA);
    // A foot-operated parking brake is allowed 100 N more than a hand-operated one: a row value of
    // 500 gives "<=600 N" instead of "<=500 N". Any other actuation leaves the text unset.
    if (in.azionamentoStaz == "MANO")
        t.SOGLIALEVASTAZIONAMENTO = forza(r.SOGLIAFORZASTAZ);
    else if (in.azionamentoStaz == "PEDALE")
        t.SOGLIALEVASTAZIONAMENTO = forza(r.SOGLIAFORZASTAZ + 100);
    return t;
}

// ---- the confirmation ----

QString ASSI_STAZIONAMENTO(const std::array<bool, 7>& assi)
{
    // Lists the chosen axles as digits, counted from 1: the first and third give "13". Seven axles
    // at most keep each one to a single digit, and no axle gives an empty text, which
    // CONTROLLI_CONFERMA takes as a missing choice.
    QString s;
    for (int i = 0; i < 7; ++i)
        if (assi[static_cast<size_t>(i)])
            s += QString::number(i + 1);
    return s;
}

// Writes one S or N per axle and pads with "NN" to a fixed nine characters: the first and third
// axles give "SNSNNNNNN".
QString POSIZIONE_ASSI(const std::array<bool, 7>& assi)
{
    QString s;
    for (bool b : assi)
        s += sn(b);
    return s + "NN";
}

// Runs the checks in order and returns the first failure as a message and the name of the box
// concerned; an empty result means the entry passed. The record is touched in one field only,
// FRENOSTAZ, and that change remains even if a later check fails.
ESITOCONFERMA CONTROLLI_CONFERMA(const DATIINSERIMENTO& d, const CONTESTOCONFERMA& c, VEICOLO& v)
{
    if (d.CATEGORIA.isEmpty())
        return {"Selezionare la Categoria Internazionale", "CBCATEGORIA"};
    if (d.TARGA.isEmpty() && c.LINGUA == 2057)
        return {"Type license plate", "EDTARGA"};
    // The box holds the word as shown, so the two words for no parking brake are translated before
    // the comparison. With any other choice at least one axle must be marked.
    if (d.AZSTAZ != tradotto(c.traduci, "NON PRESENTE") && d.AZSTAZ != tradotto(c.traduci, "NESSUNO")) {
        v.FRENOSTAZ = ASSI_STAZIONAMENTO(d.ASSI);
        if (v.FRENOSTAZ.isEmpty())
            return {"Selezionare l'asse di azionamento del freno di stazionamento", "CBCATEGORIA"};
    }
    // The axle count of the box, before anything is stored. The count stored in the record
    // is the earlier booking's or confirmation's, so a box of six or more axles passed and
    // the test then planned more axles than its plan holds (five axles, ten steps with the
    // parking-brake axles), and a box of none or no number started a test of no axle that
    // ended as done. This mends input handled unsafely: the count the test will take is the one judged.
    const std::optional<int> assi = numero(d.TOTASSI);
    const auto stazionamento = static_cast<int>(std::count(d.ASSI.begin(), d.ASSI.end(), true));
    // Each marked parking-brake axle adds one step to the axle count: 3 axles with 7 marked make
    // 10 and pass, 4 with 7 make 11 and are refused. The empty optional is tested first because
    // the later terms read its value.
    if (!assi || *assi < 1 || *assi > 5 || *assi + stazionamento > 10)
        return {"Numero totali di assi superiore alla norma", "EDTOTASSI"};
    if (d.DESCRIZIONE.isEmpty())
        return {"Selezionare la descrizione del veicolo", "CBDESCRIZIONEVEICOLO"};
    if (c.TIPOIMPIANTO == "AUTOCARRO" && v.CATEGORIA == "AUTOCARRO" && c.FLAG_FORZE_ESTRAPOLATE
        && d.MASSCOMP.isEmpty())
        return {"Inserire la portata complessiva del veicolo", "EDMASSCOMP"};
    return {};
}

// Copies the entry into the record and derives the fields that depend on others. It can refuse
// part-way, so after a non-empty result the record is already partly overwritten and must not be
// taken as complete. The vehicle class has to be settled before the brake words and the towing
// flag, which both read it.
ESITOCONFERMA COMPILA_VEICOLO(const DATIINSERIMENTO& d, const CONTESTOCONFERMA& c, VEICOLO& v)
{
    const QString codice = CODICE_CATEGORIA(d.CATEGORIA);

    v.OPERATORE = d.OPERATORE;
    v.FRENOSTAZ = ASSI_STAZIONAMENTO(d.ASSI);
    v.POSASSISTAZIONAMENTO = POSIZIONE_ASSI(d.ASSI);
    v.POSFRENOSOCCORSO = ASSI_STAZIONAMENTO(d.FSASSI);

    v.COGNOME = d.DENOMINAZIONE;
    v.NOME = d.NOME;
    v.INDIRIZZO = d.INDIRIZZO;
    v.CITTA = d.CITTA;
    v.CAP = d.CAP;
    v.PROV = d.PROVINCIA;
    v.TARGA = d.TARGA;
    v.TELAIO = d.TELAIO;
    v.FABBRICA = d.FABBRICA;
    v.TIPO = d.TIPO;
    // Moves the box index to 1 for front and 2 for rear; no selection, -1, becomes 0.
    v.ASSERUOTASINGOLA = static_cast<quint8>(std::clamp(d.POSRUOTASINGOLAINDICE + 1, 0, 2));
    v.PRESSIONEDISTRIBUTORE = ConvertiInFloat(d.PRESSIONEDISTRIBUTORE);
    v.CONVERSIONEARIAOLIOANT = ConvertiInFloat(d.PNEUMOIDRAULICAANT);
    v.CONVERSIONEARIAOLIOPOST = ConvertiInFloat(d.PNEUMOIDRAULICAPOST);
    v.REGOLATOREVUOTOCARICO = ConvertiInFloat(d.REGOLATOREVUOTOCARICO);
    v.REGOLATOREVUOTOCARICOANT = d.REGOLATOREVUOTOCARICOANT;
    // A deliberately emptied date clears both fields, unlike one that cannot be read.
    if (d.DATAPRIMAIMM.trimmed().isEmpty()) {
        v.DATAPRIMAIMM = 0;
        v.ANNOPRIMAIMM.clear();
    } else if (const std::optional<QDate> data = LEGGI_DATA_INSERIMENTO(d.DATAPRIMAIMM)) {
        v.DATAPRIMAIMM = NUMERO_DA_DATA(*data);
        v.ANNOPRIMAIMM = QString::number(data->year());
    }
    // A date that cannot be read leaves both as they were; the vehicle copy reads it again
    // and refuses it (SALVA_VEICOLO), after the checks that follow here.
    v.KM = d.KM;
    v.TIPOVEICOLO = d.TIPOVEICOLO;
    v.DESCRIZIONEVEICOLO = d.DESCRIZIONE;
    v.CATEGORIAINT = codice;
    v.FRENOSERVIZIO = d.AZFRENOSERVIZIO;
    v.FRENOSOCCORSO = d.TIPOSOCCORSO;
    v.SCHEMAFRENOSERVIZIO = d.SCHEMAFRENOSERVIZIO;
    v.VEICOLO4WD = d.IMPIANTO4WD;
    v.IMPIANTOABS = d.ABS;

    // The vehicle class from the Italian type.
    const QString tipoItaliano = c.inItaliano ? c.inItaliano(d.TIPOVEICOLO) : d.TIPOVEICOLO;
    // Country 3 knows two classes, taken from the type alone. Elsewhere the type and category code
    // give a species first, and the species gives the class.
    if (c.PAESE == 3) {
        v.CATEGORIA = tipoItaliano == "PESANTE" ? "AUTOCARRO" : "AUTO";
    } else {
        QString specie;
        SPECIE_DA_CATEGORIA(tipoItaliano, codice, specie);
        QString categoria;
        CATEGORIA_DA_DESCRIZIONE(specie, categoria);
        v.CATEGORIA = categoria;
    }

    // Brake words: an official test keeps the texts shown; a free test stores the Italian
    // word of the entry chosen, whatever language is shown.
    if (c.PROVAUFFICIALE) {
        v.AZIONAMENTOFRENOSTAZ = d.AZSTAZ;
        v.TIPOFRENOSTAZ = d.AZSTAZ;
        v.IMPIANTOFRENOSERVIZIO = d.IMPIANTOSERVIZIO;
        v.IMPIANTOFRENOSOCCORSO = d.IMPIANTOSOCCORSO;
        v.IMPIANTOFRENOSTAZIONAMENTO = d.IMPIANTOSTAZ;
        v.FRENOSERVIZIO = d.AZFRENOSERVIZIO;
        v.FRENOSOCCORSO = d.TIPOSOCCORSO;
    } else {
        // An index outside the list leaves the field alone: FRENOSERVIZIO and TIPOVEICOLO then
        // keep the shown text stored above, the other fields what the record already held.
        auto parola = [](const QStringList& parole, int indice, QString& campo) {
            if (indice >= 0 && indice < parole.size())
                campo = parole.at(indice);
        };
        // The second type of a car or motorcycle plant is the motorcycle.
        parola({"LEGGERO", c.TIPOIMPIANTO == "AUTOCARRO" ? "PESANTE" : "MOTOVEICOLO"}, d.TIPOVEICOLOINDICE,
               v.TIPOVEICOLO);
        const QStringList stazionamento = {"PEDALE", "MANO", "ELETTRICO", "NON PRESENTE"};
        parola(stazionamento, d.AZSTAZINDICE, v.AZIONAMENTOFRENOSTAZ);
        parola(stazionamento, d.AZSTAZINDICE, v.TIPOFRENOSTAZ);
        const QStringList impianti = {"IDRAULICO", "PNEUMATICO", "MECCANICO", "MISTO"};
        parola(impianti, d.IMPIANTOSERVIZIOINDICE, v.IMPIANTOFRENOSERVIZIO);
        parola(impianti, d.IMPIANTOSOCCORSOINDICE, v.IMPIANTOFRENOSOCCORSO);
        parola(impianti, d.IMPIANTOSTAZINDICE, v.IMPIANTOFRENOSTAZIONAMENTO);
        // No selection means the pedal, which fits the trailer defaults: DEFAULT_FRENI leaves that
        // box at -1.
        if (d.AZFRENOSERVIZIOINDICE < 0)
            v.FRENOSERVIZIO = "PEDALE";
        else
            parola({"LEVA1_LEVA2", "LEVA1_PEDALE1", "PEDALE"}, d.AZFRENOSERVIZIOINDICE, v.FRENOSERVIZIO);
        // The last two entries are found by counting from the end, since the list can vary in
        // length: with 7 entries, index 6 is NESSUNO and index 5 STAZIONAMENTO. The tests on the
        // count matter because an empty list, or one of a single entry, would give -1 and match a
        // box without a selection. Other entries keep the text stored above.
        if (v.CATEGORIA == "AUTO" || v.CATEGORIA == "AUTOCARRO") {
            if (d.TIPOSOCCORSOVOCI > 0 && d.TIPOSOCCORSOINDICE == d.TIPOSOCCORSOVOCI - 1)
                v.FRENOSOCCORSO = "NESSUNO";
            else if (d.TIPOSOCCORSOVOCI > 1 && d.TIPOSOCCORSOINDICE == d.TIPOSOCCORSOVOCI - 2)
                v.FRENOSOCCORSO = "STAZIONAMENTO";
        }
    }

    v.IMPIANTOFRENOMOTO = d.SCHEMAFRENOSERVIZIO;
    v.TARA = d.MASSAVEICOLO;
    v.PORTCOMP = ConvertiInFloat(d.MASSCOMP);
    v.PORTRIMO = ConvertiInFloat(d.MASSARIMO);

    // An AUTOCARRO is never marked as authorised to tow here, so it is not asked for a towable
    // mass either.
    v.AUTORIZZATOALTRAINO = d.TRAINO && v.CATEGORIA != "AUTOCARRO";
    if (v.AUTORIZZATOALTRAINO && d.MASSARIMO.isEmpty())
        return {"Inserire la massa rimorchiabile", "EDMASSARIMO"};
    v.IMPIANTOABS = d.ABS;
    v.VEICOLO4WD = d.IMPIANTO4WD;

    // Kept within what the quint8 field can hold, as 300 would otherwise be stored as 44. An
    // unreadable count becomes 0.
    const int assi = std::clamp(numero(d.TOTASSI).value_or(0), 0, 255);
    if (!d.TOTASSI.isEmpty()) {
        v.NUMASSI = static_cast<quint8>(assi);
        // These three secondary brake types are accepted for at most two axles.
        if (assi > 2 && (d.TIPOSOCCORSO == "XX" || d.TIPOSOCCORSO == "HT" || d.TIPOSOCCORSO == "LL"))
            return {"Freno di soccorso selezionato valido solo per veicoli a 2 assi", "EDTOTASSI"};
    }
    v.FRENOSTAZ = ASSI_STAZIONAMENTO(d.ASSI);
    v.NUMASSI = static_cast<quint8>(assi);
    // A seat count that is missing, unreadable or outside 0 to 255 leaves the record's earlier
    // value in place.
    if (const std::optional<int> posti = numero(d.NUMTOTPOSTI); posti && *posti >= 0 && *posti <= 255)
        v.NUMTOTPOSTI = static_cast<quint8>(*posti);
    v.NRUOTE = NUMERO_RUOTE_DA_CATEGORIA(v.CATEGORIAINT);
    return {};
}

// Copies the limits row into the numeric thresholds of the test, using the brake words of the
// record to pick or raise two of them. Without a row only the drift threshold is set and the rest
// of the structure stays as the caller passed it.
void APPLICA_SOGLIE(const std::optional<RIGALIMITI>& riga, const VEICOLO& v, const TRADUTTORE& traduci,
                    SOGLIEPROVA& s)
{
    s.SOGLIADERIVA = 10;
    if (!riga)
        return;
    // A free test stores the Italian words, an official one the words shown: both name
    // the same brake. Compared with the word shown alone, a free test in another language
    // would get a plainly wrong threshold: the parking brake's own imbalance limit where it
    // serves as the secondary brake, and no 100 N allowance for a foot-operated parking
    // brake. This mends that plainly wrong result.
    auto e = [&traduci](const QString& valore, const char* parola) {
        return valore == parola || valore == tradotto(traduci, parola);
    };
    const RIGALIMITI& r = *riga;
    s.SOGLIAEFFSERVIZIO = r.SOGLIAEFFSERVIZIO;
    s.SOGLIAEFFSOCCORSO = r.SOGLIAEFFSOCCORSO;
    // This threshold and the next are fixed numbers, the same whatever the row holds.
    s.SOGLIAASSEPOSTERIORE = 25;
    s.SOGLIAOVALIZZAZIONE = 20;
    s.SOGLIAEFFFRENOSTAZ = r.SOGLIAEFFFRENOSTAZ;
    s.SOGLIADISSSERVIZIO = r.SOGLIADISSSERVIZIO;
    s.SOGLIADISSFRENOSTAZ = e(v.FRENOSOCCORSO, "STAZIONAMENTO") ? r.SOGLIADISSSOCCORSO : r.SOGLIADISSFRENOSTAZ;
    s.SOGLIADISSSOCCORSO = r.SOGLIADISSSOCCORSO;
    s.SOGLIAEFFFRENOSTAZCOMB = r.SOGLIAEFFFRENOSTAZCOMB;
    s.SOGLIAFORZAPEDALE = r.SOGLIAFORZAPEDALE;
    // Same allowance as in TESTI_LIMITI, so the force applied agrees with the one shown: 500 in
    // the row becomes 600 for a pedal.
    s.SOGLIAFORZASTAZ = r.SOGLIAFORZASTAZ + (e(v.AZIONAMENTOFRENOSTAZ, "PEDALE") ? 100 : 0);
    s.SOGLIAFORZALEVA = r.SOGLIAFORZALEVA;
}

// Works on its own copy of the modes: the operator's choices go in first, then the category and
// the plant override some of them. Modes that no rule touches keep the values passed in.
MODIPROVA MODI_PROVA(const DATIINSERIMENTO& d, const QString& codice, const IMPIANTO& impianto, MODIPROVA m)
{
    m.LATOPERLATO = d.LATOPERLATO;
    m.MONOASSE = d.MONOASSE;
    m.GRUPPOASSI = d.GRUPPOASSI;
    m.LATODESTRO = d.LATODESTRO;
    m.RUOTAPERUOTA = false;
    m.USAVELOCITAPIASTRE = !m.MONOASSE;
    // A single-axle test asked for by the operator ends the choice here, so the category rules
    // below are not applied. With multiple plates it is forced onto the front plates.
    if (m.MONOASSE) {
        m.ASSEANTERIORE = d.PIASTREANTERIORI;
        if (impianto.multiplePiastre) {
            m.ASSEANTERIORE = true;
            m.USAVELOCITAPIASTRE = true;
        }
        return m;
    }
    const QString c = codice.toUpper();
    const QString& tipo = impianto.TIPOIMPIANTO;
    // Shared by the heavier categories. A plant with a single set of plates is switched to a
    // single-axle test; with multiple plates MONOASSE stays false and only the plates used are
    // chosen.
    auto monoasse = [&] {
        if (!impianto.multiplePiastre)
            m.MONOASSE = true;
        m.ASSEANTERIORE = !impianto.usaPiastrePosteriori;
        m.USAVELOCITAPIASTRE = !impianto.usaPiastrePosteriori;
    };
    if (c == "L2E" || c == "L5E") {
        if (tipo == "AUTO" && impianto.NUMPIASTRETOT >= 6) {
            m.USAVELOCITAPIASTRE = true;
        } else if (tipo == "AUTO") {
            // With fewer than six plates a three-wheeler is tested one axle at a time on the rear
            // plates. Choosing wheel by wheel replaces the single-axle mode but keeps the rear
            // plates.
            m.MONOASSE = true;
            m.ASSEANTERIORE = false;
            m.USAVELOCITAPIASTRE = false;
            if (d.RUOTAPERUOTA) {
                m.RUOTAPERUOTA = true;
                m.MONOASSE = false;
            }
        } else if (tipo == "MOTO") {
            // On a motorcycle plant these vehicles go wheel by wheel whatever was chosen, and the
            // side-by-side mode set above is withdrawn.
            m.RUOTAPERUOTA = true;
            m.MONOASSE = false;
            m.ASSEANTERIORE = d.PIASTREANTERIORI;
            m.USAVELOCITAPIASTRE = m.ASSEANTERIORE;
            m.LATOPERLATO = false;
        }
    } else if ((c == "L6E" || c == "L7E") && tipo == "MOTO") {
        m.RUOTAPERUOTA = false;
        m.MONOASSE = false;
        m.ASSEANTERIORE = false;
        m.LATOPERLATO = true;
    } else if ((c == "M1" || c == "N1" || c == "M2") && tipo == "AUTOCARRO") {
        // M1, N1 and M2 take this path only on an AUTOCARRO plant, whereas the categories of the
        // next branch take it on any plant.
        monoasse();
    } else if (c == "M3" || c == "N2" || c == "N3" || c == "O3" || c == "O4") {
        monoasse();
    }
    return m;
}

// Gives the plate count and channel map for the vehicles that need a special one; nullopt means
// that no special map applies. MODI_PROVA has to run first, as its result decides between the
// maps.
std::optional<CANALIPIASTRE> CANALI_PIASTRE(const QString& codice, const MODIPROVA& m, quint8 asseRuotaSingola,
                                            int numPiastre)
{
    const QString c = codice.toUpper();
    // Fills the array from the front and leaves the rest false. A list must not hold more than 12
    // values, since the index is not bounded here.
    auto flags = [](std::initializer_list<int> v) {
        std::array<bool, 12> a{};
        size_t i = 0;
        for (int x : v)
            a[i++] = x != 0;
        return a;
    };
    if (c == "L4E") {
        if (m.MONOASSE) {
            // a and b are opposites, so exactly one pair is on: channels 0 and 1 for the front
            // plates, 4 and 5 for the rear.
            const int a = m.ASSEANTERIORE ? 1 : 0;
            const int b = 1 - a;
            return CANALIPIASTRE{2, flags({a, a, 0, 0, b, b, 0, 0, 0, 0, 0, 0})};
        }
        if (m.LATODESTRO)
            return CANALIPIASTRE{4, flags({0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0})};
        return CANALIPIASTRE{4, flags({1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0})};
    }
    // 2 is the value COMPILA_VEICOLO stores for a single rear wheel. The map leaves out the middle
    // four channels and needs at least six plates.
    if ((c == "L5E" || c == "L2E") && asseRuotaSingola == 2 && numPiastre >= 6 && !m.MONOASSE)
        return CANALIPIASTRE{6, flags({1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1})};
    return std::nullopt;
}

// ---- the vehicle copy ----

bool SALVA_VEICOLO(const QString& file, const DATIINSERIMENTO& d, const QString& tipoVeicolo,
                   const TRADUTTORE& traduci, QString* errore)
{
    // Writes the entry as an INI file, gathering the keys in memory and saving at the end. Returns
    // false with a reason in errore, which may be null, when the date cannot be read or the file
    // cannot be saved.
    const QString codice = CODICE_CATEGORIA(d.CATEGORIA);
    QString dataPrimaImm;
    if (!d.DATAPRIMAIMM.isEmpty()) {
        const std::optional<QDate> data = LEGGI_DATA_INSERIMENTO(d.DATAPRIMAIMM);
        if (!data) {
            if (errore)
                *errore = erroreData(d.DATAPRIMAIMM);
            return false;
        }
        dataPrimaImm = DATA_A_STRINGA(NUMERO_DA_DATA(*data));
    }

    // A fresh file for every test: nothing of an earlier vehicle of the same name stays.
    // Keys this entry does not write (a first-registration date emptied, the heavy
    // vehicle's pressure, factor and secondary layout, the single-wheel position, the
    // service layout of an L vehicle) would otherwise keep the earlier values, and the
    // archive and the printed report read them as this vehicle's. This mends corrupted data.
    // For the same reason the date above is read before any key is written: an unreadable
    // date leaves the copy as it was, not one whose keys before the date are this vehicle's
    // and the others an earlier vehicle's, or missing.
    platform::IniFile ini;
    const QString p = "Prenotazione";
    const QString l = "DatiLibrettoVeicolo";
    ini.writeString(p, "Operatore", d.OPERATORE);
    ini.writeString(p, "CognomeDenominazione", d.DENOMINAZIONE);
    ini.writeString(p, "Nome", d.NOME);
    ini.writeString(p, "Indirizzo", d.INDIRIZZO);
    ini.writeString(p, "CAP", d.CAP);
    ini.writeString(p, "Citta", d.CITTA);
    ini.writeString(p, "Provincia", d.PROVINCIA);
    ini.writeString(l, "Targa", d.TARGA);
    ini.writeString(l, "TipoVeicolo", tipoVeicolo);
    ini.writeString(l, "CategoriaInternazionale", codice);
    ini.writeString(l, "DescrizioneVeicolo", d.DESCRIZIONE);
    ini.writeString(l, "Telaio", d.TELAIO);
    ini.writeString(l, "Fabbrica", d.FABBRICA);
    ini.writeString(l, "Tipo", d.TIPO);
    if (!dataPrimaImm.isEmpty())
        ini.writeString(l, "DataPrimaImm", dataPrimaImm);
    ini.writeString(l, "Km", d.KM);
    ini.writeString(l, "Tara", d.MASSAVEICOLO);
    ini.writeString(l, "MassaComplessiva", d.MASSCOMP);
    ini.writeString(l, "MassaRimorchiabile", d.MASSARIMO);
    ini.writeString(l, "Veicolo4WD", sn(d.IMPIANTO4WD));
    ini.writeString(l, "ImpiantoABS", sn(d.ABS));
    ini.writeString(l, "NumTotalePosti", d.NUMTOTPOSTI);
    ini.writeString(l, "FrenoSoccorso", d.TIPOSOCCORSO);
    ini.writeString(l, "AzionamentoFrenoStazionamento", d.AZSTAZ);
    ini.writeString(l, "NumTotaleAssi", d.TOTASSI);
    ini.writeString(l, "AutorizzatoTraino", sn(d.TRAINO));
    ini.writeString(l, "ImpFrenanteServ", d.IMPIANTOSERVIZIO);
    ini.writeString(l, "ImpFrenanteStaz", d.IMPIANTOSTAZ);
    ini.writeString(l, "ImpFrenanteSocc", d.IMPIANTOSOCCORSO);
    ini.writeString(l, "PosAssiStaz", POSIZIONE_ASSI(d.ASSI));
    // Written as 1 for the front wheel; any other index, no selection included, is written as 2.
    if (codice == "L2e" || codice == "L5e")
        ini.writeString(l, "AsseRuotaSingola", d.POSRUOTASINGOLAINDICE == 0 ? "1" : "2");
    if (d.CATEGORIA.startsWith('L'))
        ini.writeString(l, "ImpiantoFrenoMoto", d.SCHEMAFRENOSERVIZIO);
    ini.writeString(l, "AzionamentoFrenoServizio", d.AZFRENOSERVIZIO);
    // The type box holds the shown word, so PESANTE is translated before comparing. For other
    // vehicles these three keys are absent from the file, not empty.
    if (d.TIPOVEICOLO == tradotto(traduci, "PESANTE")) {
        ini.writeString(l, "PressioneRiferimento", d.PRESSIONEDISTRIBUTORE);
        ini.writeString(l, "FattoreConversione", d.PNEUMOIDRAULICAANT);
        ini.writeString(l, "FrenoSoccorsoPesanti", d.TIPOSOCCORSO);
    }
    // The path is first used here, so a refusal above returns without having saved anything.
    if (!ini.save(file)) {
        if (errore)
            *errore = "Impossibile scrivere il file " + QFileInfo(file).fileName();
        return false;
    }
    return true;
}

// Builds the path of the vehicle copy from the plate or, failing that, the chassis number. An
// empty result means the name was refused, with the reason in errore, and must not be used as a
// path.
QString PERCORSO_COPIA_VEICOLO(const QString& cartella, const QString& targa, const QString& telaio, QString* errore)
{
    const QString nome = NOME_VEICOLO(targa, telaio);
    // The name is typed text that becomes part of a path, so it has to be checked before it is
    // joined to the folder.
    if (const QString e = platform::checkOutsideName(nome); !e.isEmpty()) {
        if (errore)
            *errore = e;
        return {};
    }
    // File names are matched whatever their case: a copy of this vehicle already in the
    // folder as ".AC2" is the file written, not a second one beside it.
    return platform::findFileNoCase(cartella, nome + ".ac2");
}

// ---- the test form ----

FORMPROVA SCELTA_FORM_PROVA(int tipoPfr, int paese)
{
    // The country matters only for type 1; any other value leads to the plate form.
    if (tipoPfr != 1)
        return FORMPROVA::Piastre;
    switch (paese) {
    case 0:
    case 3:
    case 4:
        return FORMPROVA::RulliBase;
    case 1:
        return FORMPROVA::RulliUK;
    case 2:
        return FORMPROVA::RulliSerbia;
    default:
        // A country without a form of its own gets Nessuna, which the caller has to handle as no
        // form to open.
        return FORMPROVA::Nessuna;
    }
}
