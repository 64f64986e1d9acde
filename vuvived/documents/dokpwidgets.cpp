/*
 * Joins the plain page view to a Qt widget. Mouse events on the inner page, scroll-bar actions,
 * keys and wheel turns become calls of the shared InternalDokpWin, which decides what changes. The
 * view answers through its redraw callback, which sets the scroll bar and schedules a repaint; the
 * paint event then reads the page edges and the document from the view and rewrites the status
 * line.
 */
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
    // Latin-1 turns each byte into the character of the same number, so 0xE0 becomes U+00E0; the
    // length is passed, so no terminating zero is needed.
    return QString::fromLatin1(s.Ptr(), s.GetLength());
}

} // namespace

// The inner page view: paints the current page at the document's zoom on grey.
class DokpWinkvr::Page : public QWidget {
public:
    // The owner is also the Qt parent, which deletes this widget, so owner_ is not an owning
    // pointer.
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
        // Without a document, or while it is busy, only the grey ground is painted and the status
        // line keeps its text.
        if (!d || d->IsBusy())
            return;
        // A page scrolled past the left or top edge starts at 0; the right and bottom edges may
        // lie outside, where the painter clips them.
        painter.fillRect(QRect(QPoint(std::max(v.PageLeft(), 0), std::max(v.PageTop(), 0)),
                               QPoint(v.PageRight(), v.PageBottom())),
                         Qt::white);
        // An inch is 254 tenths of a millimetre, so this is the number of pixels per 0.1 mm: at 96
        // dpi about 0.378.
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
    // The page takes the focus, so its keys are handed to the outer window's one key table.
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
    // The bar is set at once, while update() only queues a paint event, so several redraws in a
    // row cost one painting.
    m_view.redraw = [this] {
        SyncScrollBar();
        m_page->update();
    };
    m_view.typedText = [this](const CString& t) { m_status->setText(text(t)); };
    // Qt reports the action before it carries the new slider position over to the value, hence
    // sliderPosition() for a drag.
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
        // Queued, so that it runs after Qt has set its own value; done here directly, the view's
        // position would be overwritten by the slider's.
        QMetaObject::invokeMethod(this, [this] { SyncScrollBar(); }, Qt::QueuedConnection);
    });
}

DokpWinkvr::~DokpWinkvr() = default;

bool DokpWinkvr::SetDocument(Dokpkvr* document)
{
    // The view gets the present size first, so that it has it when it takes the document.
    m_view.SetClientSize(m_page->width(), m_page->height());
    return m_view.SetDocument(document);
}

void DokpWinkvr::SyncScrollBar()
{
    const InternalDokpWin::ScrollBar b = m_view.GetScrollBar();
    m_syncing = true;
    // The range goes before the value, which Qt clamps to it: position 5 set under an old range of
    // 0 to 3 would end at 3.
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
    // The keys of the table have returned by now, so none is handled twice. Only a single ASCII
    // character goes on, since OnChar takes a plain char.
    const QString t = e->text();
    if (t.size() == 1 && t[0].unicode() < 128)
        m_view.OnChar(static_cast<char>(t[0].unicode()));
}

void DokpWinkvr::wheelEvent(QWheelEvent* e)
{
    // Qt counts 120 for one notch of a common wheel, the same unit as a Windows wheel message.
    m_view.OnWheel(e->angleDelta().y());
}
