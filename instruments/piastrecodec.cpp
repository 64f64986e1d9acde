#include "instruments/piastrecodec.h"

#include <QList>

#include <algorithm>
#include <cstdlib>

namespace piastrecodec {

quint8 checksumSulFilo(quint8 xorValue)
{
    if (xorValue == 0x02)
        return '2';
    if (xorValue == 0x03)
        return '3';
    return xorValue;
}

quint8 checksum(QByteArrayView bytes)
{
    quint8 x = 0;
    for (const char b : bytes)
        x ^= static_cast<quint8>(b);
    return checksumSulFilo(x);
}

QByteArray creaDomanda(quint8 canale, QByteArrayView comando)
{
    if (comando.isEmpty())
        return {};
    QByteArray body;
    body.append(static_cast<char>(static_cast<quint8>(canale + kAddressBit)));
    body.append(comando);
    QByteArray out;
    out.reserve(body.size() + 3);
    out.append(kStx);
    out.append(body);
    out.append(static_cast<char>(checksum(body)));
    out.append(kEtx);
    return out;
}

QByteArray massaToAdc(int massa)
{
    const long long m = std::min<long long>(std::llabs(static_cast<long long>(massa)), kMaxMagnitudine);
    const int high = static_cast<int>((m >> 16) & 0x0F);
    const int middle = static_cast<int>((m >> 8) & 0xFF);
    const int low = static_cast<int>(m & 0xFF);
    int b0 = high;
    if (massa < 0)
        b0 |= 0x40;
    if (middle >= 128)
        b0 |= 0x20;
    if (low >= 128)
        b0 |= 0x10;
    QByteArray out;
    out.append(static_cast<char>(b0));
    out.append(static_cast<char>(middle | 0x80));
    out.append(static_cast<char>(low | 0x80));
    return out;
}

int adcToMassa(QByteArrayView adc)
{
    if (adc.size() != 3)
        return kValoreNonValido;
    const int b0 = static_cast<quint8>(adc[0]);
    const int b1 = static_cast<quint8>(adc[1]);
    const int b2 = static_cast<quint8>(adc[2]);
    const int middle = (b0 & 0x20) ? b1 : b1 - 128;
    const int low = (b0 & 0x10) ? b2 : b2 - 128;
    const int value = (b0 & 0x0F) * 65536 + middle * 256 + low;
    return (b0 & 0x40) ? -value : value;
}

QByteArray codiciDecimali(QByteArrayView bytes)
{
    QByteArray out;
    for (const char b : bytes) {
        out.append(QByteArray::number(static_cast<quint8>(b)));
        out.append('-');
    }
    return out;
}

void Assembler::reset()
{
    m_content.clear();
    m_open = false;
    m_overflow = false;
}

void Assembler::feed(QByteArrayView chunk, QList<Frame>& out)
{
    for (const char b : chunk) {
        if (!m_open) {
            if (b == kStx) {
                m_open = true;
                m_overflow = false;
                m_content.clear();
            }
            continue;
        }
        if (b == kEtx) {
            out.append(Frame{m_content, m_overflow});
            reset();
            continue;
        }
        if (m_content.size() < kMaxContent)
            m_content.append(b);
        else
            m_overflow = true;
    }
}

namespace {

bool comandoE(QByteArrayView comando, char lettera)
{
    return comando.size() == 1 && comando[0] == lettera;
}

} // namespace

Risposta analizza(const Frame& frame, quint8 canale, QByteArrayView comando)
{
    Risposta r;
    const QByteArray& c = frame.contenuto;
    if (frame.troncato) {
        r.esito = Esito::Troncato;
        return r;
    }
    if (c.isEmpty()) {
        r.esito = Esito::Vuoto;
        return r;
    }
    const bool p = comandoE(comando, 'P');
    const bool cifra = comandoE(comando, 'D') || comandoE(comando, 'B');
    const bool filtro = comandoE(comando, 'F');
    // The two-byte status reply whose first byte is the status itself (ACK or NAK, then one
    // byte more): no address byte can be taken for it (addresses have bit 7 set), so it is
    // read as such rather than refused as another board's reply, which made a zeroing or a
    // calibration write the board had accepted fail after four attempts.
    if (c.size() == 2 && !(p || cifra || filtro)) {
        const auto primo = static_cast<quint8>(c[0]);
        if (primo == kAck || primo == kNak) {
            r.esito = Esito::Ok;
            r.stato = primo;
            return r;
        }
    }
    if (static_cast<quint8>(c[0]) != static_cast<quint8>(canale + kAddressBit)) {
        r.esito = Esito::AltroIndirizzo;
        return r;
    }
    if (c.size() == 1) {
        r.esito = Esito::Corto;
        return r;
    }
    if (c.size() == 2) {
        // The short status reply without a checksum byte.
        if (p || cifra || filtro) {
            r.esito = Esito::Corto;
            return r;
        }
        r.esito = Esito::Ok;
        r.stato = static_cast<quint8>(c[1]);
        return r;
    }
    const QByteArrayView corpo(c.constData(), c.size() - 1);
    if (checksum(corpo) != static_cast<quint8>(c.back())) {
        r.esito = Esito::Checksum;
        return r;
    }
    const QByteArrayView dati = corpo.sliced(1);
    if (p) {
        // A "P" reply of another length carries no reading: a value code cut short would
        // decode to -99999, and the read loop, the plate test and the live view would take
        // that for the plate's weight or brake force. The attempt fails and the request is
        // sent again, as for a reply that did not come.
        if (c.size() != kLunghezzaRispostaP) {
            r.esito = Esito::Corto;
            return r;
        }
        r.peso = adcToMassa(dati.first(3));
        r.freno = adcToMassa(dati.sliced(3, 3));
    } else if (cifra) {
        const char d = dati[0];
        r.cifra = (d >= '0' && d <= '9') ? d - '0' : 0;
    } else if (filtro) {
        if (dati.size() < 3) {
            r.esito = Esito::Corto;
            return r;
        }
        r.filtro = dati.first(3).toByteArray();
    } else if (dati.size() == 1) {
        r.stato = static_cast<quint8>(dati[0]);
    }
    r.esito = Esito::Ok;
    return r;
}

const char* testoEsito(Esito e)
{
    switch (e) {
    case Esito::Ok: return "OK";
    case Esito::Troncato: return "RISPOSTA TROPPO LUNGA";
    case Esito::Vuoto: return "RISPOSTA VUOTA";
    case Esito::AltroIndirizzo: return "RISPOSTA DI UN'ALTRA SCHEDA";
    case Esito::Checksum: return "CHECKSUM ERRATO";
    case Esito::Corto: return "RISPOSTA CORTA";
    }
    return "";
}

} // namespace piastrecodec
