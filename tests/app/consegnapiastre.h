#pragma once
// An official plate test of a truck on the multi-plate truck bench that ends with the
// program's report and a signed layout-200 file delivered to an output folder; and the
// reading of the report's PDF text line by line.

#include "../platetest/provapiastrefixture.h"

#include "app/refertoprova.h"
#include "vehicle/inserimento.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <memory>

// The bench's truck as an official test in protocol 200: the booking "200789", its vehicle
// copy in the work folder, the signing key, the output folder `uscita`, and the program's
// report, which the plate test makes on F2 and F3.
struct ConsegnaAutocarro {
    QString uscita;
    std::unique_ptr<TREFERTOPROVARULLI> stampa;

    QString pdf;

    explicit ConsegnaAutocarro(BancoAutocarroMultipiastra& banco)
        : uscita(banco.home + "/uscita"), pdf(banco.home + "/ARCHIVIO/EF456GH.PDF")
    {
        TPROGRAMMA& programma = banco.programma;
        QDir().mkpath(uscita);
        programma.PROVAUFFICIALE = true;
        programma.VERSIONE_FIRMWARE = 200;
        programma.VERSIONESOFTWARE = "1.0.0.1";
        programma.PROTOCOLLO = "200789";
        programma.MCTC_DIR_OUT_PFR = uscita;
        programma.PRIVATEKEY = firmatest::chiave().xml;
        banco.servizi.CARTELLALAVORO = banco.home;
        banco.servizi.CONFIGURAZIONE.TIPOPFR = "K3258";
        testutil::writeFile(banco.home + "/EF456GH.AC2",
                            "[DatiLibrettoVeicolo]\r\nFabbrica=IVECO\r\nTipo=STRALIS\r\nTarga=EF456GH\r\n");
        referto::TCENTRO centro;
        centro.RAGIONESOCIALE = "OFFICINA VERDI SRL";
        centro.LINGUA = 1040;
        stampa = std::make_unique<TREFERTOPROVARULLI>(referto::Edizione::Base, centro);
        stampa->impostaProvaPiastre();
        banco.servizi.REFERTO = stampa.get();
    }
    // The delivered file.
    QString file() const { return uscita + "/200789.PFR"; }
    // Its signature checked with openssl: the empty text when it verifies.
    QString firma() const { return firmatest::verificaConOpenssl(testutil::readFile(file())); }
    // The report archived by F2 as `pdftotext -layout` reads it; empty when there is none.
    QString testoReferto() const
    {
        QByteArray testo;
        if (!QFile::exists(pdf) || testutil::run("pdftotext", {"-layout", pdf, "-"}, &testo) != 0)
            return {};
        return QString::fromUtf8(testo);
    }
};

// The entry form's confirmation of the truck `d` for an official test on the truck plant:
// the checks, then the vehicle record. The first refusal, or success.
inline ESITOCONFERMA confermaAutocarro(const DATIINSERIMENTO& d, VEICOLO& v)
{
    CONTESTOCONFERMA conferma;
    conferma.TIPOIMPIANTO = "AUTOCARRO";
    conferma.PROVAUFFICIALE = true;
    const ESITOCONFERMA controlli = CONTROLLI_CONFERMA(d, conferma, v);
    return controlli.ok() ? COMPILA_VEICOLO(d, conferma, v) : controlli;
}

// The line of a PDF's text that starts with `inizio` followed by a number, its spaces
// simplified; empty when none.
inline QString rigaPdf(const QString& testo, const QString& inizio)
{
    const QRegularExpression re("^\\s*" + QRegularExpression::escape(inizio) + "\\s+\\d");
    for (const QString& riga : testo.split('\n'))
        if (re.match(riga).hasMatch())
            return riga.simplified();
    return {};
}
