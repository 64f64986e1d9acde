// The weighing file REFERTO.PES.

#include "provacomune/scrittorereferti.h"

#include "platform/clock.h"
#include "platform/inifile.h"
#include "stato/programma.h"

using namespace formatireferto;

bool TSCRITTOREREFERTI::SALVA_FILE_PES(const QString& DIR)
{
    fileInCorso = TFILEREFERTO::PES;
    const VEICOLO& v = programma.VEICOLOINESAME;
    platform::IniFile ini;
    const QString pv = "PesaVeicolo";
    auto w = [&](const QString& sez, const QString& k, const QString& val) { ini.writeString(sez, k, val); };
    auto n = [](int x) { return QString::number(x); };

    testata100(ini, pv);
    w(pv, "PesoStatico", QString());
    w(pv, "CodErrore", QString());
    w(pv, "DataMisura", data(platform::clock().now().date()));
    w(pv, "Operatore", v.OPERATORE);
    w(pv, "InizioMisura", oraDaFrazione(slot(1).INIZIOMISURA));
    w(pv, "FineMisura", oraDaFrazione(slot(1).FINEMISURA));

    for (int a = 1; a <= v.NUMASSI; ++a) {
        // Static and dynamic weights are both taken at the axle's service step of the plan
        // as it was built. Counted as slot n (static) and a running slot that skips a
        // parking step for every axle in FRENOSTAZ (dynamic), they would be read from a
        // parking step, or from another axle's step when the parking brake was not tested.
        const TRISULTATIASSE& r = slot(slotServizio(a));
        const QString s = QString("PesoAsse_%1").arg(a);
        w(s, "PesoStaticoSx", n(r.PESOSX));
        w(s, "PesoStaticoDx", n(r.PESODX));
        w(s, "PesoStaticoAsse", n(r.PESOSX + r.PESODX));
        if (autocarro()) {
            w(s, "PesoDinamicoSx", n(r.PESODINSX));
            w(s, "PesoDinamicoDx", n(r.PESODINDX));
            w(s, "PesoDinamicoAsse", n(r.PESODINSX + r.PESODINDX));
        } else if (!moto() && dati.MAREVOLT) {
            for (const char* k : {"PesoDinamicoSx", "PesoDinamicoDx", "PesoDinamicoAsse"})
                w(s, k, QString());
        }
        if (moto())
            w(s, "PesoDinamicoAsse", n(r.PESODINSX + r.PESODINDX));
    }
    // The vehicle's static weight over the axles' service steps, as the axle sections: by
    // slot n it would count a parking step's weights in place of the next axle's.
    w(pv, "PesoStatico", n(pesoStatico()));
    return salva(ini, DIR + "/REFERTO.PES");
}
