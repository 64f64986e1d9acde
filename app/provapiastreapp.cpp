// The plate test from the main form: the form, the plate library's engine bound to the
// run and to the plate-board client's wrappers, and the opener's contract.

#include "app/provapiastreapp.h"
#include "platform/applicazione.h"

#include "app/contestoform.h"
#include "app/forminiziale.h"

#include "platetest/formprovapiastre.h"
#include "provacomune/serviziprova.h"

#include "common/helpers.h"
#include "instruments/connectpiastre.h"
#include "instruments/statovuvived.h"

#include "engine/pstrfrenikvr.h"

#include <QCoreApplication>
#include <QFileInfo>

EsportazioniVuvived esportazioniVuvived()
{
    EsportazioniVuvived e;
    e.stop = _Stop_PstrFreniKvr;
    e.getNData = _GetNData_PstrFreniKvr;
    e.readData = _ReadData_PstrFreniKvr;
    e.open = _Open_PstrFreniKvr;
    e.analisi = _AnalisiFrenataByUser_PstrFreniKvr;
    // The engine's deletion with the rest: without it the state's DeleteDll did nothing, and
    // the calibration form and the plate-board service tools, which release the engine
    // before they take the plate line, left an engine they found.
    e.elimina = _Delete_PstrFreniKvr;
    return e;
}

bool apriProvaPiastre(TFORMINIZIALE& f, const PARAMETRIPIASTRE& piastre)
{
    std::unique_ptr<TSERVIZIPROVA> servizi = serviziProvaPiastre(f);
    bool terminata = false;
    try {
        auto form = std::make_unique<TFORMPROVAPIASTRE>(f, *servizi, &f);
        form->ASSIMOTRICE = piastre.ASSIMOTRICE;
        form->GRUPPOASSI1 = piastre.GRUPPOASSI1;
        form->GRUPPOASSI2 = piastre.GRUPPOASSI2;
        TPROVAPIASTRE& prova = form->prova();
        if (f.ConnectPiatsre) {
            StatoVuvived& s = f.ConnectPiatsre->vuvived;
            const VuvivedDll* prima = s.handleVuvived;
            const auto impostazioni = s.ImpostazioniFrenata;
            const auto lettura = s.ImpostazioniLettura;
            s = StatoVuvived(esportazioniVuvived());
            s.handleVuvived = const_cast<VuvivedDll*>(prima);
            s.ImpostazioniFrenata = impostazioni;
            s.ImpostazioniLettura = lettura;
            prova.vuvived = &s;
            prova.ingresso.creaMotore = [&s] {
                if (!s.handleVuvived)
                    _Allocate_PstrFreniKvr(&s.handleVuvived);
            };
            prova.ingresso.eliminaMotore = [&s] { s.DeleteDll(); };
            prova.ingresso.numeroCampioni = [&s](int n) {
                if (s.handleVuvived)
                    _SetInDataNumber_PstrFreniKvr(s.handleVuvived, n);
            };
            prova.ingresso.campione = [&s](int i, const CellInfo_PstrFreniKvr& c) {
                if (s.handleVuvived)
                    _SetInDataSingles_PstrFreniKvr(s.handleVuvived, i, c.p[0], c.p[1], c.p[2], c.p[3], c.a[0], c.a[1],
                                                   c.a[2], c.a[3], c.pdl1, c.pdl2, static_cast<int>(c.t));
            };
            prova.ingresso.analisiUtente = [&s](const ImpostazioniFrenata_PstrFreniKvr& i, int n, FrenataRes& r) {
                if (!s.handleVuvived)
                    return false;
                int esito = 0;
                _FrenataByUserData_PstrFreniKvr(s.handleVuvived, &i, nullptr, n, &esito);
                FrenataRes* risultati = nullptr;
                _GetFrenataRes_PstrFreniKvr(s.handleVuvived, &risultati);
                if (!esito || !risultati)
                    return false;
                r = *risultati;
                return true;
            };
        }
        // The form opens maximised by itself, never below its design size.
        platform::eseguiModale(*form);
        terminata = form->PROVATERMINATA();
    } catch (const std::exception& e) {
        // The program log TARVISK.LOG in the program folder, where the entry form and every
        // other part of the program write theirs. The program folder stands in for the
        // process's current folder, which is the program's own where it is started from its
        // folder; here the process may start anywhere, and the line would land in a file
        // nobody reads, named after the binary, apart from the program's log.
        ScriviLog(f.EXE_DIR, QStringLiteral("TARVISK.LOG"), RIGA_ECCEZIONE(e));
    }
    return terminata;
}
