#include "documents/dokpwidgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

QString text(const CString& s)
{
    return QString::fromLatin1(s.Ptr(), s.GetLength());
}

} // namespace

// The inner page view: paints the current page at the document's zoom on grey.
class DokpWinkvr::Page : public QWidget {
public:
    Page(DokpWinkvr* owner) : QWidget(owner), owner_(owner)
    {
        setCursor(Qt::OpenHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(100, 100, 100));
        InternalDokpWin& v = owner_->m_view;
        Dokpkvr* d = v.GetDocument();
        if (!d || d->IsBusy())
            return;
        painter.fillRect(QRect(QPoint(std::max(v.PageLeft(), 0), std::max(v.PageTop(), 0)),
                               QPoint(v.PageRight(), v.PageBottom())),
                         Qt::white);
        DokpPainterCanvas canvas(&painter, logicalDpiX() / 254.0);
        d->PrepareDc(canvas);
        if (v.IsShowingIndex())
            d->DrawIndexPage(canvas, v.CurrentPage());
        else
            d->DrawPage(canvas, v.CurrentPage());
        owner_->UpdateStatus();
    }
    void resizeEvent(QResizeEvent*) override { owner_->m_view.SetClientSize(width(), height()); }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            owner_->m_view.OnButtonDown(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            owner_->m_view.OnButtonUp(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        owner_->m_view.OnMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
    }
    void keyPressEvent(QKeyEvent* e) override { owner_->keyPressEvent(e); }

private:
    DokpWinkvr* owner_;
};

DokpWinkvr::DokpWinkvr(QWidget* parent) : QWidget(parent), m_view(logicalDpiY())
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(p);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_page = new Page(this);
    m_bar = new QScrollBar(Qt::Vertical, this);
    m_status = new QLabel("Prova", this);
    grid->addWidget(m_page, 0, 0);
    grid->addWidget(m_bar, 0, 1);
    grid->addWidget(m_status, 1, 0, 1, 2);
    m_view.beep = [] { QApplication::beep(); };
    m_view.redraw = [this] {
        SyncScrollBar();
        m_page->update();
    };
    m_view.typedText = [this](const CString& t) { m_status->setText(text(t)); };
    connect(m_bar, &QScrollBar::actionTriggered, this, [this](int action) {
        if (m_syncing)
            return;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: m_view.OnVScroll(InternalDokpWin::LineUp, 0); break;
        case QAbstractSlider::SliderSingleStepAdd: m_view.OnVScroll(InternalDokpWin::LineDown, 0); break;
        case QAbstractSlider::SliderPageStepSub: m_view.OnVScroll(InternalDokpWin::PageUp, 0); break;
        case QAbstractSlider::SliderPageStepAdd: m_view.OnVScroll(InternalDokpWin::PageDown, 0); break;
        case QAbstractSlider::SliderMove:
            m_view.OnVScroll(InternalDokpWin::ThumbTrack, m_bar->sliderPosition());
            break;
        default: break;
        }
        QMetaObject::invokeMethod(this, [this] { SyncScrollBar(); }, Qt::QueuedConnection);
    });
}

DokpWinkvr::~DokpWinkvr() = default;

bool DokpWinkvr::SetDocument(Dokpkvr* document)
{
    m_view.SetClientSize(m_page->width(), m_page->height());
    return m_view.SetDocument(document);
}

void DokpWinkvr::SyncScrollBar()
{
    const InternalDokpWin::ScrollBar b = m_view.GetScrollBar();
    m_syncing = true;
    m_bar->setRange(b.min, b.max);
    m_bar->setValue(b.pos);
    m_syncing = false;
}

QString DokpWinkvr::StatusText() const
{
    return m_status->text();
}

void DokpWinkvr::UpdateStatus()
{
    m_status->setText(text(m_view.StatusText()));
}

void DokpWinkvr::keyPressEvent(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_PageUp: m_view.OnKey(InternalDokpWin::KeyPrior, ctrl, shift); return;
    case Qt::Key_PageDown: m_view.OnKey(InternalDokpWin::KeyNext, ctrl, shift); return;
    case Qt::Key_End: m_view.OnKey(InternalDokpWin::KeyEnd, ctrl, shift); return;
    case Qt::Key_Home: m_view.OnKey(InternalDokpWin::KeyHome, ctrl, shift); return;
    case Qt::Key_Left: m_view.OnKey(InternalDokpWin::KeyLeft, ctrl, shift); return;
    case Qt::Key_Up: m_view.OnKey(InternalDokpWin::KeyUp, ctrl, shift); return;
    case Qt::Key_Right: m_view.OnKey(InternalDokpWin::KeyRight, ctrl, shift); return;
    case Qt::Key_Down: m_view.OnKey(InternalDokpWin::KeyDown, ctrl, shift); return;
    case Qt::Key_Backspace: m_view.OnKey(InternalDokpWin::KeyBack, ctrl, shift); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: m_view.OnKey(InternalDokpWin::KeyReturn, ctrl, shift); return;
    default: break;
    }
    const QString t = e->text();
    if (t.size() == 1 && t[0].unicode() < 128)
        m_view.OnChar(static_cast<char>(t[0].unicode()));
}

void DokpWinkvr::wheelEvent(QWheelEvent* e)
{
    m_view.OnWheel(e->angleDelta().y());
}

// ---- dialogs ----

bool runPageSettingsDialog(Dokpkvr& document, QWidget* parent)
{
    DokpEditPageSettingsDlgkvr logic(document);
    QDialog dialog(parent);
    dialog.setWindowTitle("Impostazione Pagina");
    auto* grid = new QGridLayout(&dialog);
    grid->addWidget(new QLabel("Margini di stampa"), 0, 0, 1, 3, Qt::AlignCenter);
    static const char* const labels[9] = {" Larghezza", " Altezza",      " Sinistro",    " Destro",    " Superiore",
                                          " Inferiore", " Rilegatura",   " Intestazione", " Piè pagina"};
    static const int rows[9] = {10, 11, 1, 2, 3, 4, 5, 6, 7};
    QLineEdit* edits[9];
    bool filling = true;
    logic.m_preview.cx = logic.m_preview.cy = 220;
    logic.FillControls();
    auto* preview = new QLabel;
    preview->setFixedSize(220, 220);
    auto paint = [&] {
        const auto& p = logic.m_preview;
        QPixmap pix(220, 220);
        pix.fill(QColor(100, 100, 100));
        QPainter g(&pix);
        g.fillRect(QRect(QPoint(5, 5), QPoint(p.X(p.width), p.X(p.height))), Qt::white);
        g.fillRect(QRect(QPoint(5, 5), QPoint(p.X(p.gutter), p.X(p.height))), QColor(255, 200, 200));
        const int l = p.X(p.left + p.gutter), r = p.X(p.width - p.right);
        g.fillRect(QRect(QPoint(l, p.X(p.top)), QPoint(r, p.X(p.height - p.bottom))), QColor(200, 200, 220));
        g.fillRect(QRect(l, p.X(p.height - p.bottom + p.footer), r - l, 4), QColor(255, 200, 200));
        g.fillRect(QRect(l, p.X(p.top - p.header), r - l, 4), QColor(255, 200, 255));
        g.end();
        preview->setPixmap(pix);
    };
    for (int i = 0; i < 9; ++i) {
        const int id = DokpEditPageSettingsDlgkvr::IdWidth + i;
        edits[i] = new QLineEdit(text(logic.Edit(id)));
        edits[i]->setAlignment(Qt::AlignRight);
        grid->addWidget(new QLabel(labels[i]), rows[i], 0);
        grid->addWidget(edits[i], rows[i], 1);
        grid->addWidget(new QLabel(" cm"), rows[i], 2);
        QObject::connect(edits[i], &QLineEdit::textChanged, [&, id](const QString& t) {
            if (filling)
                return;
            logic.Edit(id) = CString(t.toLatin1().constData());
            logic.OnEditChange(id);
            paint();
        });
    }
    auto* logo = new QComboBox;
    for (const char* k : DokpEditPageSettingsDlgkvr::LogoKinds)
        logo->addItem(QString::fromUtf8(k));
    logo->setCurrentIndex(logic.m_nLogo);
    grid->addWidget(logo, 8, 0, 1, 3);
    grid->addWidget(new QLabel("Dimensioni Pagina"), 9, 0, 1, 3, Qt::AlignCenter);
    auto* format = new QComboBox;
    for (const char* f : DokpEditPageSettingsDlgkvr::Formats)
        format->addItem(f);
    grid->addWidget(format, 12, 0, 1, 3);
    auto* mirror = new QCheckBox("Pagine affiancate");
    mirror->setChecked(logic.m_bMirror);
    grid->addWidget(mirror, 13, 0, 1, 3);
    grid->addWidget(preview, 0, 3, 14, 1);
    auto* cancel = new QPushButton("Annulla");
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    grid->addWidget(cancel, 14, 2);
    grid->addWidget(ok, 14, 3);
    QObject::connect(logo, &QComboBox::currentIndexChanged, [&](int s) {
        logic.OnSelChange(122, s);
        paint();
    });
    QObject::connect(format, &QComboBox::currentIndexChanged, [&](int s) {
        logic.OnSelChange(210, s);
        filling = true;
        edits[0]->setText(text(logic.Edit(201)));
        edits[1]->setText(text(logic.Edit(202)));
        edits[0]->setEnabled(logic.m_bSizeEnabled);
        edits[1]->setEnabled(logic.m_bSizeEnabled);
        filling = false;
        paint();
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    filling = false;
    paint();
    if (dialog.exec() != QDialog::Accepted) {
        logic.OnCancel();
        return false;
    }
    for (int i = 0; i < 9; ++i)
        logic.Edit(DokpEditPageSettingsDlgkvr::IdWidth + i) = CString(edits[i]->text().toLatin1().constData());
    logic.m_bMirror = mirror->isChecked();
    logic.OnOk();
    if (logic.m_bChanged)
        document.Repaginate();
    return true;
}

bool runPrintDialog(DokpPrintJob& job, std::string& printerName, int currentPage, QWidget* parent)
{
    DokpStampaDocDialog logic;
    logic.OnInitDialog(listPrinters());
    QDialog dialog(parent);
    dialog.setWindowTitle("Stampa Documento");
    auto* v = new QVBoxLayout(&dialog);
    auto* printerBox = new QGroupBox("Stampante ");
    auto* pl = new QGridLayout(printerBox);
    auto* printers = new QComboBox;
    for (const std::string& p : logic.m_printers)
        printers->addItem(QString::fromStdString(p));
    pl->addWidget(new QLabel("Nome"), 0, 0);
    pl->addWidget(printers, 0, 1);
    v->addWidget(printerBox);
    auto* pages = new QGroupBox("Pagine da stampare ");
    auto* gl = new QGridLayout(pages);
    auto* all = new QRadioButton("&Tutte");
    auto* current = new QRadioButton("Pagina corr&ente");
    auto* range = new QRadioButton("P&agine");
    auto* rangeText = new QLineEdit;
    all->setChecked(true);
    gl->addWidget(all, 0, 0);
    gl->addWidget(current, 1, 0);
    gl->addWidget(range, 2, 0);
    gl->addWidget(rangeText, 2, 1);
    gl->addWidget(new QLabel("Immettere i numeri di pagina e/o gli intervalli di pagina separati da virgole. Es.: 1,3,5-12"),
                  3, 0, 1, 2);
    v->addWidget(pages);
    auto* copiesBox = new QGroupBox("Copie ");
    auto* cl = new QGridLayout(copiesBox);
    auto* copies = new QLineEdit("1");
    auto* collate = new QCheckBox(" &Fascicola");
    collate->setChecked(true);
    cl->addWidget(new QLabel("Numero di copie"), 0, 0);
    cl->addWidget(copies, 0, 1);
    cl->addWidget(collate, 1, 0);
    v->addWidget(copiesBox);
    auto* selection = new QGroupBox("Selezione ");
    auto* sl = new QVBoxLayout(selection);
    auto* document = new QRadioButton("Stampa il documento");
    auto* index = new QRadioButton("Stampa l'Indice");
    document->setChecked(true);
    sl->addWidget(document);
    sl->addWidget(index);
    v->addWidget(selection);
    auto* parity = new QComboBox;
    for (const char* p : DokpStampaDocDialog::Parities)
        parity->addItem(p);
    v->addWidget(new QLabel("Stampa"));
    v->addWidget(parity);
    auto* ok = new QPushButton("OK");
    auto* cancel = new QPushButton("Annulla");
    v->addWidget(ok);
    v->addWidget(cancel);
    QObject::connect(printers, &QComboBox::currentIndexChanged, [&](int s) { logic.OnSelChangePrinter(s); });
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    logic.m_ctl.all = all->isChecked();
    logic.m_ctl.current = current->isChecked();
    logic.m_ctl.range = range->isChecked();
    logic.m_ctl.rangeText = CString(rangeText->text().toLatin1().constData());
    logic.m_ctl.copies = CString(copies->text().toLatin1().constData());
    logic.m_ctl.collate = collate->isChecked();
    logic.m_ctl.index = index->isChecked();
    logic.m_ctl.parity = parity->currentIndex();
    logic.ReadValues();
    job = logic.Job(currentPage);
    printerName = logic.m_printerName ? logic.m_printerName : "";
    job.printer = nullptr;  // the caller points it at printerName, which outlives the dialog
    return true;
}
