#include "provacomune/formnota.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString testoNota(const QString& scritto)
{
    QString t = scritto;
    for (QChar& c : t)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return t.simplified();
}

TFormnota::TFormnota(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Formnota"));
    setWindowTitle(QStringLiteral("Nota"));
    auto* l = new QVBoxLayout(this);
    MOTIVONOTA = new QLabel(this);
    MOTIVONOTA->setObjectName(QStringLiteral("MOTIVONOTA"));
    MOTIVONOTA->setWordWrap(true);
    TESTONOTA = new QPlainTextEdit(this);
    TESTONOTA->setObjectName(QStringLiteral("TESTONOTA"));
    // A button of its own, by its name, so that the form translation's rows reach its caption.
    BTNOK = new QPushButton(QStringLiteral("OK"), this);
    BTNOK->setObjectName(QStringLiteral("BTNOK"));
    BTNOK->setDefault(true);
    l->addWidget(MOTIVONOTA);
    l->addWidget(TESTONOTA);
    auto* riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(BTNOK);
    l->addLayout(riga);
    connect(BTNOK, &QPushButton::clicked, this, [this] { conferma(); });
}

int TFormnota::exec()
{
    if (traduciFinestra)
        traduciFinestra(this);
    TESTONOTA->setPlainText(nota);
    return QDialog::exec();
}

void TFormnota::conferma()
{
    nota = testoNota(TESTONOTA->toPlainText());
    accept();
}

QString notaStazionamento(QWidget* padre, const QString& motivo, const QString& nota,
                          std::function<void(QWidget*)> traduciFinestra)
{
    TFormnota f(padre);
    f.traduciFinestra = std::move(traduciFinestra);
    f.tipoappa = QStringLiteral("PFR");
    f.STAZIONAMENTO = true;
    f.nota = nota;
    f.MOTIVONOTA->setText(motivo);
    f.exec();
    return f.nota;
}
