#pragma once
// The ovality gauge: a dial from 0 to its full scale with the band the driver holds
// painted green, and one needle per side held (left, right).

#include <QWidget>

#include <optional>

class TQUADRANTEOVALIZZAZIONE : public QWidget {
    Q_OBJECT
public:
    explicit TQUADRANTEOVALIZZAZIONE(QWidget* parent = nullptr);

    void impostaFondoScala(double massimo);
    void impostaBanda(double inizio, double fine);
    // The needles; nothing hides a side's needle.
    void impostaValori(std::optional<double> sinistro, std::optional<double> destro);

    double fondoScala() const { return m_massimo; }
    double inizioBanda() const { return m_inizio; }
    double fineBanda() const { return m_fine; }
    std::optional<double> valoreSX() const { return m_sx; }
    std::optional<double> valoreDX() const { return m_dx; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    double m_massimo = 7000;
    double m_inizio = 10, m_fine = 10;
    std::optional<double> m_sx, m_dx;
};
