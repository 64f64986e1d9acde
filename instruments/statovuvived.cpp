/*
 * Forwards calls to the plate library through a table of function pointers and turns its records
 * into the program's own layouts. The engine handle starts null and no method here creates it:
 * stopping and deleting skip a null handle, while the other calls pass it on as it is. Opening and
 * analysis write their result code to the same esitoVuvived, so the later call replaces the
 * earlier one's.
 */
#include "instruments/statovuvived.h"

// The two layouts differ in size, so a raw memory copy would put values in the wrong fields.
CellInfo_PstrFreniKvr campioneDaLibreria(const CellInfo& c)
{
    CellInfo_PstrFreniKvr out;
    for (std::size_t k = 0; k < 4; ++k) {
        out.p[k] = c.p[k];
        out.a[k] = c.a[k];
    }
    out.pdl1 = c.pdl1;
    out.pdl2 = c.pdl2;
    out.t = c.t;
    return out;
}

StatoVuvived::StatoVuvived(const EsportazioniVuvived& esportazioni) : m_esportazioni(esportazioni)
{
    // The library's defaults; lunghezzaVuvived belongs to this program and stays 0 until
    // the plate test loads its settings.
    _ImpostazioniToDefault_PstrFreniKvr(&ImpostazioniFrenata);
    ImpostazioniFrenata.lunghezzaVuvived = 0;
}

void StatoVuvived::StopDll()
{
    if (handleVuvived && m_esportazioni.stop)
        m_esportazioni.stop(handleVuvived);
}

void StatoVuvived::DeleteDll()
{
    if (!handleVuvived || !m_esportazioni.elimina)
        return;
    // The library needs the handle's address here, not its value, because it clears the handle
    // itself.
    m_esportazioni.elimina(&handleVuvived);
    handleVuvived = nullptr;
}

int StatoVuvived::GetNDataDll()
{
    int n = 0;
    if (!m_esportazioni.getNData)
        return 0;
    return m_esportazioni.getNData(handleVuvived, &n);
}

void StatoVuvived::ReadDataDll(int indice, CellInfo_PstrFreniKvr& cella)
{
    // Zeroed first, so a missing export gives a zero sample instead of leaving the previous one in
    // the caller's cell.
    CellInfo campione{};
    if (m_esportazioni.readData)
        m_esportazioni.readData(handleVuvived, indice, &campione);
    cella = campioneDaLibreria(campione);
}

int StatoVuvived::OpenDll(int portaPiastre, int portaPedalometro, int modoPedalometro)
{
    if (m_esportazioni.open)
        m_esportazioni.open(handleVuvived, portaPiastre, portaPedalometro, modoPedalometro, &esitoVuvived);
    return esitoVuvived;
}

void StatoVuvived::AnalisiFrenataDll(int modo, int tipoAnalisi, int pesoVeicolo, int asse)
{
    AnalisiFrenataRec& d = datiAnalisiFrenata;
    // Inputs and results share this record, which is not cleared between runs.
    d.bFiltroPeso = modo;
    d.metodo = tipoAnalisi;
    d.massaVeicolo = pesoVeicolo;
    d.nAsse = asse;
    if (m_esportazioni.analisi)
        m_esportazioni.analisi(handleVuvived, &d, &esitoVuvived);

    TrisultatiAnalisiFrenata& r = risultatiAnalisiFrenata;
    r.velocita = d.velImpulso;
    r.ruoteValide = d.nCelle;
    for (std::size_t k = 0; k < 4; ++k) {
        r.forzaFreno[k] = d.forzaMax[k];
        r.pesoStatico[k] = d.pesoSt[k];
        r.pesoDinamico[k] = d.pesoDin[k];
        r.efficienza[k] = d.effRuota[k];
        // Each wheel's triple holds start, peak and end, in that order.
        r.indiceInizio[k] = d.indiciFrenata[k][0];
        r.indicePicco[k] = d.indiciFrenata[k][1];
        r.indiceFine[k] = d.indiciFrenata[k][2];
    }
    r.efficienzaTotale = d.eff;
    r.dissimmetriaAnt = d.dissAnt;
    r.dissimmetriaPost = d.dissPost;
    // The order fixes the meaning of each index: 0 is the speed error, 7 to 10 are cells 0 to 3.
    const int32_t errori[11] = {d.errVel,      d.errForzaMax, d.errPesoSt,   d.errEff,      d.errEffRuota, d.errDissAnt,
                                d.errDissPost, d.errCella[0], d.errCella[1], d.errCella[2], d.errCella[3]};
    for (std::size_t k = 0; k < 11; ++k)
        r.errore[k] = errori[k];
}
