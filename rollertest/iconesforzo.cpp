/*
 * Maps the kind of step, the service command and the bench side to plain value structs that say
 * what the panel shows. The icon function and the command-bar function are independent of each
 * other but share the same two predicates, so both classify two-command vehicles and combined
 * brakes alike. Nothing is kept between calls: each result starts from its defaults, and only the
 * fields that the chosen branch decides are changed. The name lists turn such a result into text.
 */
#include "rollertest/iconesforzo.h"

#include <utility>

QStringList TICONESFORZO::nomi() const
{
    QStringList n;
    const std::pair<bool, const char*> icone[] = {
        {iconaSforzoLevaSX, "iconaSforzoLevaSX"},         {iconaSforzoLevaDX, "iconaSforzoLevaDX"},
        {iconaSforzoPedaleSX, "iconaSforzoPedaleSX"},     {iconaSforzoPedaleDX, "iconaSforzoPedaleDX"},
        {iconaSforzoLevaStazSX, "iconaSforzoLevaStazSX"}, {iconaSforzoLevaStazDX, "iconaSforzoLevaStazDX"},
    };
    for (const auto& [mostrata, nome] : icone)
        if (mostrata)
            n << QString::fromLatin1(nome);
    return n;
}

namespace {

// The combined brake of a two-wheeler: "IC" on its first axle, "CC" on every axle.
bool frenoCombinato(const QString& IMPIANTOFRENOMOTO, bool primo)
{
    return (IMPIANTOFRENOMOTO == QLatin1String("IC") && primo) || IMPIANTOFRENOMOTO == QLatin1String("CC");
}

bool dueComandi(const QString& FRENOSERVIZIO)
{
    // Exact, case-sensitive match; any other text is handled as a single-command vehicle.
    return FRENOSERVIZIO == QLatin1String("LEVA1_LEVA2") || FRENOSERVIZIO == QLatin1String("LEVA1_PEDALE1");
}

} // namespace

TICONESFORZO iconeSforzo(const QString& FRENOSERVIZIO, const QString& IMPIANTOFRENOMOTO, const TPASSOICONE& passo,
                         TLATOPRIMOASSE lato)
{
    TICONESFORZO i;
    // PROVAPERASSE counts only together with four-wheel drive; a 2 on any other vehicle changes
    // nothing.
    const bool latoDestro4wd = passo.quattroRuoteMotrici && passo.PROVAPERASSE == 2;
    // Parking is settled before the service command is looked at, so neither FRENOSERVIZIO nor the
    // combined brake affects its icons.
    if (passo.stazionamento) {
        i.iconaSforzoLevaStazSX = true;
        i.iconaSforzoLevaStazDX = latoDestro4wd;
        return i;
    }
    const bool combinato = frenoCombinato(IMPIANTOFRENOMOTO, passo.primo);
    // The first axle's command on its bar, the other axles' on the other one.
    const bool primoADestra = lato == TLATOPRIMOASSE::Destro;
    const bool leva = FRENOSERVIZIO == QLatin1String("LEVA1_LEVA2");
    if (dueComandi(FRENOSERVIZIO)) {
        // With the combined brake both flags are true; otherwise exactly one is. Example:
        // "LEVA1_PEDALE1", Destro, second axle, not combined gives primoComando false and
        // altroComando true, so only iconaSforzoPedaleSX is shown.
        const bool primoComando = passo.primo || combinato;
        const bool altroComando = !passo.primo || combinato;
        bool& levaPrimo = primoADestra ? i.iconaSforzoLevaDX : i.iconaSforzoLevaSX;
        levaPrimo = primoComando;
        if (leva)
            (primoADestra ? i.iconaSforzoLevaSX : i.iconaSforzoLevaDX) = altroComando;
        else
            (primoADestra ? i.iconaSforzoPedaleSX : i.iconaSforzoPedaleDX) = altroComando;
        return i;
    }
    i.iconaSforzoPedaleSX = true;
    i.iconaSforzoPedaleDX = latoDestro4wd;
    return i;
}

int sogliaComando(bool stazionamento, const QString& TIPOCOMANDO, int SOGLIAFORZASTAZ, int SOGLIAFORZAPEDALE,
                  int SOGLIAFORZALEVA)
{
    if (stazionamento)
        return SOGLIAFORZASTAZ;
    return TIPOCOMANDO == QLatin1String("PEDALE") ? SOGLIAFORZAPEDALE : SOGLIAFORZALEVA;
}

QStringList TCONTROLLIMISURE::nomi() const
{
    QStringList n;
    // The pairs hold references to the members, and their order here fixes the order of the names.
    const std::pair<const std::optional<bool>&, const char*> gruppi[] = {
        {forzaSX, "forzaSX"},     {forzaDX, "forzaDX"},     {dissimetria, "dissimetria"},
        {comandoSX, "comandoSX"}, {comandoDX, "comandoDX"}, {pressioni, "pressioni"},
    };
    for (const auto& [g, nome] : gruppi)
        if (g)
            n << QLatin1String(*g ? "+" : "-") + QLatin1String(nome);
    return n;
}

TCONTROLLIMISURE controlliCorsa4wd(int PROVAPERASSE)
{
    TCONTROLLIMISURE c;
    if (PROVAPERASSE == 2) {
        c.forzaDX = true;
        c.dissimetria = true;
    } else {
        c.forzaSX = true;
        c.dissimetria = false;
    }
    // comandoSX and pressioni stay unset, so applying this result leaves those two groups as an
    // earlier one put them.
    c.comandoDX = true;
    return c;
}

TCONTROLLIMISURE controlliComando(const TCOMANDOPASSO& passo)
{
    TCONTROLLIMISURE c;
    // Set in both cases, so that a step without pressures also hides gauges left over from an
    // earlier step.
    c.pressioni = passo.pressioni;
    if (passo.pressioni) {
        c.comandoSX = c.comandoDX = false;
        return c;
    }
    if (dueComandi(passo.FRENOSERVIZIO)) {
        const bool combinato = frenoCombinato(passo.IMPIANTOFRENOMOTO, passo.primo);
        // Parking ignores `lato`: the left bar is always shown, and the right one joins it only
        // with the combined brake.
        if (passo.stazionamento) {
            c.comandoSX = true;
            c.comandoDX = combinato;
            return c;
        }
        const bool primoADestra = passo.lato == TLATOPRIMOASSE::Destro;
        const bool barraPrimo = passo.primo || combinato;
        const bool barraAltro = !passo.primo || combinato;
        // Same side mapping as in iconeSforzo, so each bar matches its picture; change the two
        // together. Destro on a later axle without combined brake: barraPrimo false, barraAltro
        // true, hence right hidden and left shown.
        c.comandoDX = primoADestra ? barraPrimo : barraAltro;
        c.comandoSX = primoADestra ? barraAltro : barraPrimo;
        return c;
    }
    c.comandoSX = true;
    // Only a "PEDALE" vehicle that is neither a motorcycle nor four-wheel drive goes without the
    // right bar.
    c.comandoDX = passo.moto || passo.quattroRuoteMotrici || passo.FRENOSERVIZIO != QLatin1String("PEDALE");
    return c;
}
