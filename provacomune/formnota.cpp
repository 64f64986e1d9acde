#include "provacomune/formnota.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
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
    auto* bottoni = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    l->addWidget(MOTIVONOTA);
    l->addWidget(TESTONOTA);
    l->addWidget(bottoni);
    connect(bottoni, &QDialogButtonBox::accepted, this, [this] { conferma(); });
}

int TFormnota::exec()
{
    TESTONOTA->setPlainText(nota);
    return QDialog::exec();
}

void TFormnota::conferma()
{
    nota = testoNota(TESTONOTA->toPlainText());
    accept();
}

QString notaStazionamento(QWidget* padre, const QString& motivo, const QString& nota)
{
    TFormnota f(padre);
    f.tipoappa = QStringLiteral("PFR");
    f.STAZIONAMENTO = true;
    f.nota = nota;
    f.MOTIVONOTA->setText(motivo);
    f.exec();
    return f.nota;
}
