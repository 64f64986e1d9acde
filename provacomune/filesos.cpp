// The suspension file REFERTO.SOS and the drift file REFERTO.DER. Every key is written
// empty first, in the layout's order, then filled, so each keeps its place.

#include "provacomune/scrittorereferti.h"

#include "platform/clock.h"
#include "platform/inifile.h"
#include "stato/programma.h"

using namespace formatireferto;

namespace {

// The head shared by both files; the date key and its place differ.
void testata(platform::IniFile& ini, const QString& sez, const QString& chiaveData, bool dataPrima,
             const TDATIREFERTO& dati, const TPROGRAMMA& p, const QString& inizio, const QString& fine)
{
    const QString scadenza = data(dati.DATASCADENZA);
    auto w = [&](const QString& k, const QString& val) { ini.writeString(sez, k, val); };
    w("Marca", "Orvane s.r.l.");
    w("Tipo", dati.TIPOPFR);
    w("NumOmologa", dati.OMOLOGAZIONE);
    w("NumSerie", dati.NUMSERIE);
    // The expiry date is written exactly once, under the key the caller names: before the software
    // version when dataPrima is true (the drift file), after it otherwise (the suspension file).
    if (dataPrima)
        w(chiaveData, scadenza);
    w("NumVersioneSoftware", p.VERSIONESOFTWARE);
    if (!dataPrima)
        w(chiaveData, scadenza);
    w("Note", QString());
    w("NumVersioneProtocollo", "200");
    w("DataVersioneProtocollo", "11082009");
    w("TipoCollegamento", "DIR");
    w("CircolareApplicata", "23327 del 22/10/2014");
    w("CodErrore", QString());
    // The date is read from the clock when the file is written, whereas the start and end times
    // are passed in by the caller from the test slots.
    w("DataMisura", data(platform::clock().now().date()));
    w("InizioMisura", inizio);
    w("FineMisura", fine);
    w("Operatore", p.VEICOLOINESAME.OPERATORE);
}

} // namespace

// Writes the shared head, then one section per axle for axles 1 and 2 whatever NUMASSI says, and
// returns the outcome of salva. The start time comes from slot 1 and the end time from slot
// TOTPROVEDAFARE.
bool TSCRITTOREREFERTI::SALVA_FILE_SOS_200(const QString& DIR)
{
    platform::IniFile ini;
    testata(ini, "Sospensioni", "DataScadSospensioni", false, dati, programma, oraDaFrazione(slot(1).INIZIOMISURA),
            oraDaFrazione(slot(programma.TOTPROVEDAFARE).FINEMISURA));
    for (int a = 0; a < 2; ++a) {
        const QString s = QString("SospensioniAsse_%1").arg(a + 1);
        // valoriEusama holds left and right side by side for each axle, while sbilanciamento has
        // one entry per axle: for a = 1, section SospensioniAsse_2 takes values 2 and 3 and
        // imbalance 1.
        ini.writeString(s, "Aderenza%Sx", QString::number(dati.valoriEusama[static_cast<size_t>(2 * a)]));
        ini.writeString(s, "Aderenza%Dx", QString::number(dati.valoriEusama[static_cast<size_t>(2 * a + 1)]));
        ini.writeString(s, "Differenza%", QString::number(dati.sbilanciamento[static_cast<size_t>(a)]));
    }
    return salva(ini, DIR + "/REFERTO.SOS");
}

bool TSCRITTOREREFERTI::SALVA_FILE_DER_200(const QString& DIR)
{
    platform::IniFile ini;
    testata(ini, "Deriva", "DataScadenza", true, dati, programma, oraDaFrazione(slot(1).INIZIOMISURA),
            oraDaFrazione(slot(programma.TOTPROVEDAFARE).FINEMISURA));
    // The array counts from 0 and the sections from 1, so derivaFinaleMKM[0] goes to DerivaAsse_1.
    for (int a = 0; a < 2; ++a)
        ini.writeString(QString("DerivaAsse_%1").arg(a + 1), "Deriva",
                        QString::number(dati.derivaFinaleMKM[static_cast<size_t>(a)]));
    return salva(ini, DIR + "/REFERTO.DER");
}
