// The tool bar control of the window layer (class "ToolbarWindow32"): a row of buttons
// with images, check buttons and groups of them, separators, the tool tip asked of the
// parent, and its arrangement kept in the library's registry.
//
// The arrangement kept by TB_SAVERESTOREA is, per button in order, 12 bytes little-endian:
// command (int32), image (int32), state, style, two zero bytes. Restoring rebuilds the
// row in that order: a button already on the bar keeps its text and takes the saved
// state; one that is not is asked of the parent (TBN_GETBUTTONINFOA, then
// TBN_QUERYINSERT); a button the arrangement does not hold stays only when the parent
// refuses its deletion (TBN_QUERYDELETE), after the others.
#include "windows/registro.h"
#include "windows/winwidget.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace kvr {

namespace {

// Bytes per button: 4 + 4 + 1 + 1 + 2. Save must append exactly this many, since Restore steps
// through the data by it.
constexpr int kRecord = 12;

// Holds the row twice, as data in buttons and as widgets in the layout, both in the same order.
// Handle takes the messages sent to the control; clicks and tool tip events come in through Qt
// instead, and go out as WM_COMMAND or WM_NOTIFY to the parent of owner_.
class ToolBarControl : public QWidget {
public:
    // tb holds the state that counts, and Show copies it to the widget. Copying a Button copies
    // only the widget pointer; Delete is what destroys the widget.
    struct Button {
        TBBUTTON tb{};
        QString text;
        QWidget* widget = nullptr;  // a QToolButton, or the separator's line
    };

    explicit ToolBarControl(WinWidget* owner) : QWidget(owner), owner_(owner)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->setSpacing(1);
        // The stretch stays behind the buttons and takes the spare width, which packs them to the
        // left. Inserting at buttons.size() still lands before it.
        layout->addStretch(1);
    }

    LRESULT Handle(unsigned msg, WPARAM wParam, LPARAM lParam);
    std::vector<Button> buttons;
    std::vector<QPixmap> images;
    int structSize = 0;
    QString lastTip;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Separators are passed over, as their command number names no button. With duplicate commands
    // the first one is found, and -1 means none.
    int IndexOf(int command) const
    {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (!(buttons[i].tb.fsStyle & TBSTYLE_SEP) && buttons[i].tb.idCommand == command)
                return static_cast<int>(i);
        return -1;
    }
    void Insert(int at, const TBBUTTON& tb, const QString& text);
    void Delete(int at);
    void Show(const Button& b);
    void Clicked(QWidget* widget);
    LRESULT Notify(NMHDR& hdr);
    bool Save(const TBSAVEPARAMSA& p);
    bool Restore(const TBSAVEPARAMSA& p);

    WinWidget* owner_;
};

QString textOf(const TBBUTTON& tb)
{
    // A small number is an index into a string pool this control does not keep.
    return tb.iString > 0xFFFF ? toQt(reinterpret_cast<const char*>(tb.iString)) : QString();
}

void ToolBarControl::Insert(int at, const TBBUTTON& tb, const QString& text)
{
    // An index outside the row is moved to its nearest end: with 3 buttons, 9 becomes 3 (append)
    // and -1 becomes 0.
    at = std::clamp(at, 0, static_cast<int>(buttons.size()));
    Button b;
    b.tb = tb;
    b.tb.iString = 0;  // the text is kept here
    b.text = text;
    if (tb.fsStyle & TBSTYLE_SEP) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        b.widget = line;
    } else {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setCheckable((tb.fsStyle & TBSTYLE_CHECK) != 0);
        button->setText(text);
        button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        button->installEventFilter(this);
        // The connection remembers the widget, not its index, because later insertions and
        // deletions shift the indexes.
        QObject::connect(button, &QToolButton::clicked, this, [this, button] { Clicked(button); });
        b.widget = button;
    }
    static_cast<QHBoxLayout*>(layout())->insertWidget(at, b.widget);
    buttons.insert(buttons.begin() + at, b);
    Show(buttons[static_cast<size_t>(at)]);
}

void ToolBarControl::Delete(int at)
{
    if (at < 0 || at >= static_cast<int>(buttons.size()))
        return;
    // Deleting the widget also takes it out of the layout, so the layout and buttons stay in step.
    delete buttons[static_cast<size_t>(at)].widget;
    buttons.erase(buttons.begin() + at);
}

// Has to be called after each change to a button's tb. It sends the parent nothing: setChecked
// emits toggled, while only clicked is connected to Clicked. A separator's line is no QToolButton
// and is left alone.
void ToolBarControl::Show(const Button& b)
{
    auto* button = qobject_cast<QToolButton*>(b.widget);
    if (!button)
        return;
    const int i = b.tb.iBitmap;
    // An index without an image gives an empty icon. Images are looked up only here, so they have
    // to be added before the button is inserted or next shown.
    button->setIcon(i >= 0 && i < static_cast<int>(images.size()) ? QIcon(images[static_cast<size_t>(i)]) : QIcon());
    button->setEnabled((b.tb.fsState & TBSTATE_ENABLED) != 0);
    if (button->isCheckable())
        button->setChecked((b.tb.fsState & TBSTATE_CHECKED) != 0);
    button->setDown((b.tb.fsState & TBSTATE_PRESSED) != 0);
}

void ToolBarControl::Clicked(QWidget* widget)
{
    auto it = std::find_if(buttons.begin(), buttons.end(), [widget](const Button& b) { return b.widget == widget; });
    if (it == buttons.end() || owner_->destroyed)
        return;
    const auto i = static_cast<size_t>(it - buttons.begin());
    TBBUTTON& tb = buttons[i].tb;
    // TBSTYLE_CHECKGROUP is the check and group bits together, so both must be set; a plain bit
    // test would also accept a button with just one of them.
    if ((tb.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
        // The group: the run of neighbours with the group style; the one clicked is the
        // one checked, and stays so.
        size_t first = i, last = i;
        // With a separator at 0 and group buttons at 1, 2 and 3, a click on 2 gives first = 1 and
        // last = 3. A neighbour without the group style ends the run, which is how two groups are
        // kept apart.
        while (first > 0 && (buttons[first - 1].tb.fsStyle & TBSTYLE_GROUP))
            --first;
        while (last + 1 < buttons.size() && (buttons[last + 1].tb.fsStyle & TBSTYLE_GROUP))
            ++last;
        for (size_t k = first; k <= last; ++k) {
            auto& state = buttons[k].tb.fsState;
            state = k == i ? (state | TBSTATE_CHECKED) : (state & ~TBSTATE_CHECKED);
            // Qt has already toggled the clicked button by itself; clicking the checked one would
            // leave it unchecked on screen if Show did not set it back.
            Show(buttons[k]);
        }
    } else if (tb.fsStyle & TBSTYLE_CHECK) {
        tb.fsState ^= TBSTATE_CHECKED;
        Show(buttons[i]);
    }
    // Read before the message goes out: the parent's handler may insert or delete buttons, which
    // would leave tb and i stale. Nothing of the row is used afterwards.
    const int command = tb.idCommand;
    if (auto* parent = dynamic_cast<WinWidget*>(owner_->parentWidget()); parent && !parent->destroyed)
        sendMessage(parent->handle(), WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(command), BN_CLICKED),
                    reinterpret_cast<LPARAM>(owner_->handle()));
}

// Sends synchronously and returns the parent's answer, or 0 when there is no live parent window.
// The header is the first member of the larger structures, so the parent reaches the whole
// structure through its address and writes its reply there. The caller sets hdr.code.
LRESULT ToolBarControl::Notify(NMHDR& hdr)
{
    auto* parent = dynamic_cast<WinWidget*>(owner_->parentWidget());
    if (!parent || parent->destroyed || owner_->destroyed)
        return 0;
    hdr.hwndFrom = owner_->handle();
    return sendMessage(parent->handle(), WM_NOTIFY, static_cast<WPARAM>(owner_->id), reinterpret_cast<LPARAM>(&hdr));
}

bool ToolBarControl::eventFilter(QObject* watched, QEvent* e)
{
    // False lets the event go on to the button; Insert installs this filter on each button but not
    // on separators.
    if (e->type() != QEvent::ToolTip || !(owner_->style & TBSTYLE_TOOLTIPS))
        return false;
    auto it = std::find_if(buttons.begin(), buttons.end(), [watched](const Button& b) { return b.widget == watched; });
    if (it == buttons.end())
        return false;
    NMTTDISPINFOA info{};
    info.hdr.idFrom = static_cast<uintptr_t>(it->tb.idCommand);
    info.hdr.code = TTN_NEEDTEXTA;
    // The parent may answer in two ways: write into szText, or point lpszText at a string of its
    // own. Starting with lpszText on the buffer lets the reading below serve both.
    info.lpszText = info.szText;
    Notify(info.hdr);
    info.szText[sizeof info.szText - 1] = 0;
    lastTip = info.lpszText ? toQt(info.lpszText) : QString();
    setProperty("kvrToolTip", lastTip);  // what was shown last, for a look without a screen
    const auto* help = static_cast<QHelpEvent*>(e);
    if (lastTip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), lastTip, static_cast<QWidget*>(watched));
    return true;
}

bool ToolBarControl::Save(const TBSAVEPARAMSA& p)
{
    std::string data;
    for (const Button& b : buttons) {
        const int32_t values[2] = {b.tb.idCommand, b.tb.iBitmap};
        // The low byte goes first: command 300 (0x12C) becomes 2C 01 00 00. The unsigned cast
        // makes -1 come out as four FF bytes. Texts are not saved, so Restore has to get them from
        // the old row or the parent.
        for (int32_t v : values)
            for (int k = 0; k < 4; ++k)
                data += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
        data += static_cast<char>(b.tb.fsState);
        data += static_cast<char>(b.tb.fsStyle);
        data.append(2, '\0');
    }
    return registryWriteBinary(p.hkr, p.pszSubKey, p.pszValueName, data);
}

bool ToolBarControl::Restore(const TBSAVEPARAMSA& p)
{
    std::string data;
    // Checked before the row is touched, so a failed read or a broken length leaves the bar as it
    // was: 24 bytes are two buttons, 25 are refused. Empty data passes and holds no buttons.
    if (!registryReadBinary(p.hkr, p.pszSubKey, p.pszValueName, data) || data.size() % kRecord)
        return false;
    std::vector<Button> old = buttons;
    for (Button& b : old)
        b.widget = nullptr;  // deleted with the row below
    while (!buttons.empty())
        Delete(static_cast<int>(buttons.size()) - 1);
    // Marks the old buttons already placed again, so that two records with the same command take
    // two different old buttons.
    std::vector<bool> used(old.size(), false);
    for (size_t r = 0; r < data.size(); r += kRecord) {
        // The step through unsigned char stops a byte such as 0xFF from being sign-extended and
        // spoiling the higher bytes when they are joined.
        const auto at = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(data[r + k])); };
        TBBUTTON tb{};
        tb.idCommand = static_cast<int32_t>(at(0) | at(1) << 8 | at(2) << 16 | at(3) << 24);
        tb.iBitmap = static_cast<int32_t>(at(4) | at(5) << 8 | at(6) << 16 | at(7) << 24);
        tb.fsState = static_cast<unsigned char>(at(8));
        tb.fsStyle = static_cast<unsigned char>(at(9));
        const int position = static_cast<int>(buttons.size());
        // Separators are rebuilt from the record alone; the old ones are neither matched here nor
        // offered to the parent at the end.
        if (tb.fsStyle & TBSTYLE_SEP) {
            Insert(position, tb, QString());
            continue;
        }
        auto kept = std::find_if(old.begin(), old.end(), [&](const Button& b) {
            return !used[static_cast<size_t>(&b - old.data())] && !(b.tb.fsStyle & TBSTYLE_SEP) &&
                   b.tb.idCommand == tb.idCommand;
        });
        if (kept != old.end()) {
            used[static_cast<size_t>(kept - old.begin())] = true;
            // Only the state comes from the record; image and style stay those the button had on
            // the bar.
            TBBUTTON mine = kept->tb;
            mine.fsState = tb.fsState;
            Insert(position, mine, kept->text);
            continue;
        }
        // A button not on the bar: the parent's description of it, if it offers one.
        for (int item = 0; item < 1000; ++item) {
            // The parent is asked for its buttons by number from 0 until it answers 0 or the
            // wanted command turns up. The limit of 1000 ends the search with a parent that never
            // answers 0.
            char text[256] = {};
            NMTOOLBARA nm{};
            nm.hdr.code = TBN_GETBUTTONINFOA;
            nm.iItem = item;
            nm.cchText = sizeof text;
            nm.pszText = text;
            if (!Notify(nm.hdr))
                break;
            if (nm.tbButton.idCommand != tb.idCommand)
                continue;
            NMTOOLBARA ask{};
            ask.hdr.code = TBN_QUERYINSERT;
            ask.iItem = position;
            ask.tbButton = nm.tbButton;
            if (Notify(ask.hdr)) {
                TBBUTTON offered = nm.tbButton;
                offered.fsState = tb.fsState;
                text[sizeof text - 1] = 0;
                Insert(position, offered, toQt(text));
            }
            // One description is enough, also when the parent has refused the insertion; the
            // record is then dropped.
            break;
        }
    }
    // The buttons the arrangement does not hold go, unless the parent keeps them.
    for (size_t i = 0; i < old.size(); ++i) {
        if (used[i] || (old[i].tb.fsStyle & TBSTYLE_SEP))
            continue;
        NMTOOLBARA ask{};
        ask.hdr.code = TBN_QUERYDELETE;
        // This is the button's place in the old row, not in the rebuilt one.
        ask.iItem = static_cast<int>(i);
        ask.tbButton = old[i].tb;
        // The button is already gone, so a refusal puts it back at the end with its old text and
        // state. Notify also gives 0 without a live parent, and the button then stays.
        if (!Notify(ask.hdr))
            Insert(static_cast<int>(buttons.size()), old[i].tb, old[i].text);
    }
    return true;
}

LRESULT ToolBarControl::Handle(unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // wParam is a command for some messages and a position for others: TB_DELETEBUTTON and
    // TB_GETBUTTON check it against the row, while the state messages look it up with IndexOf.
    const int command = static_cast<int>(wParam);
    switch (msg) {
    case TB_BUTTONSTRUCTSIZE:
        structSize = static_cast<int>(wParam);  // the layout is this build's TBBUTTON
        return 0;
    case TB_ADDBITMAP: {
        const auto* add = reinterpret_cast<const TBADDBITMAP*>(lParam);
        if (!add || wParam == 0)
            return -1;
        // The answer is the index of the first new image, which callers add to for iBitmap: with 3
        // images present, adding 2 returns 3 and they become 3 and 4.
        const int first = static_cast<int>(images.size());
        // The library's bitmaps go by name, none by number: each image is a framed
        // placeholder with the resource's number.
        for (WPARAM k = 0; k < wParam && k < 64; ++k) {
            const std::string label = std::to_string(add->nID + k);
            HBITMAP b = placeholderBitmap(16, 15, label.c_str());
            // fromImage makes a pixmap of its own, so the bitmap can be deleted next. A failed
            // bitmap still adds an empty entry, which keeps the later indexes right.
            images.push_back(b ? QPixmap::fromImage(*reinterpret_cast<QImage*>(b)) : QPixmap());
            deleteBitmap(b);
        }
        return first;
    }
    case TB_ADDBUTTONSA:
    case TB_INSERTBUTTONA: {
        const auto* tb = reinterpret_cast<const TBBUTTON*>(lParam);
        if (!tb)
            return 0;
        // The count comes from the sender and is capped at 1000; the array behind lParam must hold
        // as many buttons as are read.
        const size_t n = msg == TB_ADDBUTTONSA ? std::min<size_t>(wParam, 1000) : 1;
        int at = msg == TB_ADDBUTTONSA ? static_cast<int>(buttons.size()) : static_cast<int>(wParam);
        for (size_t k = 0; k < n; ++k)
            Insert(at++, tb[k], textOf(tb[k]));
        return 1;
    }
    case TB_DELETEBUTTON:
        if (command < 0 || command >= static_cast<int>(buttons.size()))
            return 0;
        Delete(command);
        return 1;
    case TB_BUTTONCOUNT:
        return static_cast<LRESULT>(buttons.size());
    case TB_GETBUTTON: {
        auto* out = reinterpret_cast<TBBUTTON*>(lParam);
        if (!out || command < 0 || command >= static_cast<int>(buttons.size()))
            return 0;
        *out = buttons[static_cast<size_t>(command)].tb;
        return 1;
    }
    case TB_COMMANDTOINDEX:
        return IndexOf(command);
    case TB_GETSTATE: {
        const int i = IndexOf(command);
        return i < 0 ? -1 : buttons[static_cast<size_t>(i)].tb.fsState;
    }
    case TB_CHECKBUTTON:
    case TB_PRESSBUTTON: {
        const int i = IndexOf(command);
        if (i < 0)
            return 0;
        const unsigned char bit = msg == TB_CHECKBUTTON ? TBSTATE_CHECKED : TBSTATE_PRESSED;
        auto& state = buttons[static_cast<size_t>(i)].tb.fsState;
        // Only the low word of lParam decides between setting and clearing. The parent gets no
        // WM_COMMAND for a change made this way.
        state = LOWORD(static_cast<uintptr_t>(lParam)) ? (state | bit) : (state & ~bit);
        Show(buttons[static_cast<size_t>(i)]);
        return 1;
    }
    case TB_AUTOSIZE: {
        const auto* parent = owner_->parentWidget();
        const int height = sizeHint().height();
        // Takes the parent's full width, and the height the layout needs for its present buttons.
        owner_->resize(parent ? parent->width() : sizeHint().width(), height);
        return 0;
    }
    case TB_SAVERESTOREA: {
        const auto* p = reinterpret_cast<const TBSAVEPARAMSA*>(lParam);
        if (!p)
            return 0;
        return (wParam ? Save(*p) : Restore(*p)) ? 1 : 0;
    }
    default:
        return 0;
    }
}

} // namespace

QWidget* createToolBar(WinWidget* w)
{
    // Made as a child of w, so Qt deletes it together with that window.
    return new ToolBarControl(w);
}

LRESULT toolBarProc(WinWidget* w, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    // Finds the bar through w->inner; if that is null or another kind of widget, the cast gives
    // null and the message is answered with 0.
    auto* bar = dynamic_cast<ToolBarControl*>(w->inner);
    return bar ? bar->Handle(msg, wParam, lParam) : 0;
}

} // namespace kvr
