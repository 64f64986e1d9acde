#pragma once
// The brake-test report of a roller or plate test (every vehicle but trucks): one
// implementation whose editions override the few points where they differ.
//
//   RefertoFreni        base edition: charts only when asked, suspension and side-slip
//                       bands when configured, brand-dependent logo.
//   RefertoFreniUK      UK edition: charts always, curves indexed by axle and brake, the
//                       automated-lane note, pedal limits printed as stored.
//   RefertoFreniSerbo   Serbian roller edition and plate test: charts always, static weights
//                       always shown, axis scan over every point of a curve.

#include "reports/bande.h"
#include "reports/datireferto.h"
#include "reports/formati.h"
#include "reports/grafico.h"

#include <map>
#include <memory>
#include <optional>

namespace referto {

class RefertoFreni {
public:
    explicit RefertoFreni(TDATIREFERTOFRENI dati);
    virtual ~RefertoFreni();
    RefertoFreni(const RefertoFreni&) = delete;
    RefertoFreni& operator=(const RefertoFreni&) = delete;

    // Lays the report out and fills it (once per print or export).
    Documento crea();

    // After crea(): the chart of that name (case ignored), nullptr when the report has none.
    const TGRAFICO* grafico(const QString& nome) const;
    bool esitoPositivo() const { return m_esito; }
    const TDATIREFERTOFRENI& dati() const { return m_dati; }

protected:
    // Edition points.
    virtual QString testoDataOra() const;
    virtual QString prefissoVersione() const;
    virtual void impostaLoghi(Documento& doc) const;
    virtual bool bandeGraficiAttive() const;
    virtual bool conSospensioniEDeriva() const;
    virtual bool pesiSempreVisibili() const;
    virtual int ultimoPuntoScansione() const;
    // Curve vector k (from 1) of axle n's service or parking charts; `passo` is the step
    // counter. 0: no curves for that chart.
    virtual int vettoreCurve(int asse, bool stazionamento, int passo) const;
    // Printed pedal-force limit from the stored threshold text.
    virtual QString limiteForza(const QString& soglia) const;
    // Additions to the laid-out page before it is filled.
    virtual void adattaModulo(Documento& doc) const;
    // A chart of the page in its design state, as the edition lays it out.
    virtual void adattaGrafico(TGRAFICO& grafico) const;

    QString tr(const QString& testo) const;

private:
    struct Stato;
    void costruisci(Documento& doc);
    void compila(Documento& doc);
    void compilaAccettazione(Documento& doc);
    void compilaProvaFreni(Documento& doc, Stato& st);
    void compilaAsse(Documento& doc, Stato& st, int n);
    void compilaForzaComando(Documento& doc, Stato& st, int n, const TASSEPFR& a);
    void compilaStazionamento(Documento& doc, Stato& st, int n, const TSTAZPFR& z);
    // The result file gives the vehicle's parking control as "NON PRESENTE".
    bool stazionamentoNonPresente() const;
    void riempiGrafico(const QString& nome, int vettore, int tipo, int asse, bool staz, bool sx);
    std::shared_ptr<TGRAFICO> aggiungiGrafico(Banda& b, TipoGrafico tipo, const QString& nome,
                                              const QString& titolo, double x, double y, double w, double h);

    TDATIREFERTOFRENI m_dati;
    std::map<QString, std::shared_ptr<TGRAFICO>> m_grafici;   // by lower-case name
    bool m_esito = false;
};

// What the UK and the Serbian/plate editions share: the brand logo always, the charts
// always (following the drive kind), no suspension or side-slip band, their version label.
class RefertoFreniEdizione : public RefertoFreni {
public:
    using RefertoFreni::RefertoFreni;

protected:
    QString prefissoVersione() const override;
    void impostaLoghi(Documento& doc) const override;
    bool bandeGraficiAttive() const override;
    bool conSospensioniEDeriva() const override;
};

class RefertoFreniUK : public RefertoFreniEdizione {
public:
    using RefertoFreniEdizione::RefertoFreniEdizione;
    // The curve vector of an axle's service or parking brake: 1, 2 for axle 1, 3, 4 for
    // axle 2; 0 for any other axle.
    static int indiceVettore_UK(int asse, bool stazionamento);

protected:
    QString testoDataOra() const override;
    int vettoreCurve(int asse, bool stazionamento, int passo) const override;
    QString limiteForza(const QString& soglia) const override;
    void adattaModulo(Documento& doc) const override;
    void adattaGrafico(TGRAFICO& grafico) const override;
};

class RefertoFreniSerbo : public RefertoFreniEdizione {
public:
    using RefertoFreniEdizione::RefertoFreniEdizione;

protected:
    QString testoDataOra() const override;
    bool pesiSempreVisibili() const override;
    int ultimoPuntoScansione() const override;
};

enum class Edizione { Base, UK, Serba };
std::unique_ptr<RefertoFreni> nuovoRefertoFreni(Edizione edizione, TDATIREFERTOFRENI dati);


} // namespace referto
