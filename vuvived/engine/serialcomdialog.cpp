/*
 * Shows and edits the settings of one serial port in a modal dialog whose template is built in
 * code. Values travel from the port object into a SerialComDialogModel, from there into the
 * controls, and back the same way on OK or "Salva...". Loading a file refills the controls and
 * leaves the object alone until one of those two buttons is used. Entry is either through
 * SerialCom::Edit, which may hand the work to a host dialog instead, or through the exported
 * function, which works on a caller's 56-byte block. A cancel after a successful save still leaves
 * the saved values in force, so both entries treat that case apart.
 */
#include "engine/serialcomdialog.h"

#include "engine/hostdialog.h"
#include "engine/pstrfrenikvr.h"
#include "framework/cstring.h"
#include "framework/hfile.h"
#include "framework/obj.h"
#include "windows/kernel.h"

#include <cstring>

namespace vuvived {

namespace {

constexpr int kPorta = 138, kBaud = 113, kDtr = 115, kRts = 117, kByteSize = 122, kParita = 125, kStopBits = 127;
constexpr int kLettura = 118, kScrittura = 120;
constexpr int kPrimaCasella = 102;  // 102 .. 112
constexpr int kSalva = 22, kLeggi = 23;

// The order ties three things together: caption i belongs to control 102 + i and to checks[i] of
// the model. Moving one entry alone would make a box change another flag.
const char* const kCaselle[11] = {
    "fBinary (binary mode, no EOF check)",  "fParity (enable parity checking)",
    "fOutxCtsFlow (CTS output flow control )", "fOutxDsrFlow  (DSR output flow control)",
    "fDsrSensitivity  (DSR sensitivity)",   "fTXContinueOnXoff  (XOFF continues Tx)",
    "fOutX        XON/XOFF out flow control ", "fInX             XON/XOFF in flow control",
    "fErrorChar           enable error replacement ", "fNull            enable null stripping",
    "fAbortOnError      abort reads/writes on error ",
};

const char* const kFiltro = "File configurazione porta *.cfp|*.cfp|";

void aggiungiModello()
{
    using C = kvr::DlgCtl;
    // Registration happens on the first dialog built; later ones find the template by name and add
    // nothing.
    if (kvr::findDialogTemplate("SerialCommStateDlg"))
        return;
    kvr::DlgTemplate t{"SerialCommStateDlg", "Configurazione parametri comunicazione", 8, 416, 212, {}};
    // One label and its list on the same row, the label 2 units lower to line up with the list's
    // text. Labels that no code addresses share the id 0.
    const auto riga = [&](int idEtichetta, const char* etichetta, int idLista, int y) {
        t.items.push_back({idEtichetta, C::Static, etichetta, 8, y + 2, 98, 10, 0});
        t.items.push_back({idLista, C::ComboBox, "", 108, y, 112, 13, WS_TABSTOP});
    };
    riga(139, "Porta", kPorta, 6);
    riga(101, "Baud Rate  (dcb.BaudRate)", kBaud, 22);
    riga(0, "fDtrControl", kDtr, 38);
    riga(0, "fRtsControl", kRts, 54);
    riga(0, "ByteSize", kByteSize, 70);
    riga(0, "Parity", kParita, 86);
    riga(0, "StopBits", kStopBits, 102);
    t.items.push_back({128, C::GroupBox, " Timeouts ", 4, 120, 222, 48, 0});
    riga(119, "Lettura", kLettura, 132);
    riga(121, "Scrittura", kScrittura, 148);
    // Rows are 15 units apart: the last box (i = 10) has id 112 and y = 156, clear of the buttons
    // at 190.
    for (int i = 0; i < 11; ++i)
        t.items.push_back({kPrimaCasella + i, C::CheckBox, kCaselle[i], 232, 6 + 15 * i, 180, 10, WS_TABSTOP});
    t.items.push_back({IDOK, C::DefButton, "OK", 6, 190, 50, 14, WS_TABSTOP});
    t.items.push_back({IDCANCEL, C::Button, "Annulla", 62, 190, 50, 14, WS_TABSTOP});
    t.items.push_back({kSalva, C::Button, "Salva...", 232, 190, 50, 14, WS_TABSTOP});
    t.items.push_back({kLeggi, C::Button, "Leggi...", 288, 190, 50, 14, WS_TABSTOP});
    kvr::addDialogTemplate(t);
}

} // namespace

SerialCom::EditDlg::EditDlg(SerialCom& com) : com_(&com)
{
    aggiungiModello();
    ResourceName("SerialCommStateDlg");
}

void SerialCom::EditDlg::Riempi(const SerialComDialogModel& m)
{
    // The order matters: the old entries go first, since "Leggi..." fills the same lists again,
    // and the selection comes last because it needs the entries to exist. A selection of -1 leaves
    // the list with none.
    const auto lista = [&](int id, int selezione, auto riempi) {
        SendItemMessage(id, CB_RESETCONTENT, 0, 0);
        riempi();
        SendItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(selezione), 0);
    };
    const auto voci = [&](int id, std::initializer_list<const char*> testi) {
        for (const char* s : testi)
            SendItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    };
    lista(kPorta, m.porta, [&] {
        // Index i stands for COM(i + 1), so COM1 is index 0 and COM255 is index 254.
        for (int i = 1; i <= 255; ++i)
            AddComboLine(kPorta, "COM%d", i);
    });
    lista(kBaud, m.baud, [&] {
        for (int b : kBaudRates)
            AddComboLine(kBaud, "%d", b);
    });
    // Index k stands for 50 * (k + 1) ms: 50 is index 0, 1000 is index 19. The id is copied into
    // the lambda by name because C++17 does not let a lambda capture a structured binding
    // directly.
    for (const auto& [id, selezione] : {std::pair{kLettura, m.lettura}, std::pair{kScrittura, m.scrittura}})
        lista(id, selezione, [&, id = id] {
            for (int v = 50; v <= 1000; v += 50)
                AddComboLine(id, "%d", v);
        });
    for (int i = 0; i < 11; ++i)
        SendItemMessage(kPrimaCasella + i, BM_SETCHECK, m.checks[static_cast<size_t>(i)] ? BST_CHECKED : BST_UNCHECKED,
                        0);
    lista(kDtr, m.dtr, [&] { voci(kDtr, {"DTR_CONTROL_DISABLE", "DTR_CONTROL_ENABLE", "DTR_CONTROL_HANDSHAKE"}); });
    lista(kRts, m.rts, [&] {
        voci(kRts, {"RTS_CONTROL_DISABLE", "RTS_CONTROL_ENABLE", "RTS_CONTROL_HANDSHAKE", "RTS_CONTROL_TOGGLE"});
    });
    lista(kByteSize, m.byteSize, [&] { voci(kByteSize, {"4", "5", "6", "7", "8"}); });
    // Alphabetical order, not the numeric order of the Parity values: EVENPARITY is index 0 here
    // but has the value 2. The model's parity is an index into this list and must not be stored as
    // the DCB value.
    lista(kParita, m.parity, [&] { voci(kParita, {"EVENPARITY", "MARKPARITY", "NOPARITY", "ODDPARITY"}); });
    lista(kStopBits, m.stopBits, [&] { voci(kStopBits, {"1", "1.5", "2"}); });
}

SerialComDialogModel SerialCom::EditDlg::Modello() const
{
    // CB_GETCURSEL gives -1 for a list without selection, which is the model's own mark for it.
    const auto selezione = [&](int id) { return static_cast<int>(SendItemMessage(id, CB_GETCURSEL, 0, 0)); };
    SerialComDialogModel m;
    m.porta = selezione(kPorta);
    m.baud = selezione(kBaud);
    m.dtr = selezione(kDtr);
    m.rts = selezione(kRts);
    m.byteSize = selezione(kByteSize);
    m.parity = selezione(kParita);
    m.stopBits = selezione(kStopBits);
    m.lettura = selezione(kLettura);
    m.scrittura = selezione(kScrittura);
    for (int i = 0; i < 11; ++i)
        m.checks[static_cast<size_t>(i)] = SendItemMessage(kPrimaCasella + i, BM_GETCHECK, 0, 0) == BST_CHECKED;
    return m;
}

void SerialCom::EditDlg::Conferma()
{
    Modello().Read(*com_);
    End(1);
}

void SerialCom::EditDlg::Salva()
{
    const CString scelto = SaveFileDialog(this, kFiltro, "", nullptr);
    if (scelto.GetLength() == 0)
        return;
    const CString percorso = ChangeFileExt(scelto, CString("cfp"));
    // The lists are written to a scratch object that starts from the current settings, so a failed
    // write leaves the edited object as it was. The copy goes through the settings block because
    // SerialCom cannot be copied.
    SerialCom letto;
    letto.Load(com_->Save());
    Modello().Read(letto);
    if (!letto.SaveToFile(percorso.c_str())) {
        CObj::ShowError(CString("Impossibile scrivere il file"));
        return;  // the object is not changed
    }
    com_->Load(letto.Save());
    // Stays true for the rest of the dialog, even if a later save fails, since the object keeps
    // what the earlier one gave it.
    salvato_ = true;
}

void SerialCom::EditDlg::Leggi()
{
    ChFile file;
    if (!file.OpenWithDialog(this, "File configurazione porta *.cfp", "cfp", nullptr, nullptr)) {
        if (file.GetPath().GetLength() > 0)  // a file was chosen and did not open
            CObj::ShowError(CString("Impossibile aprire il file"));
        return;
    }
    // The object's settings copied aside, the file's block over them (a short file changes
    // them only as far as it goes), the lists filled from it; the object itself takes the
    // file only through OK.
    SettingsBlock blocco = com_->Save();
    file.Read(blocco.data(), static_cast<int>(blocco.size()));
    file.Close();
    SerialCom letto;
    letto.Load(blocco);
    SerialComDialogModel m;
    // Fill also resets the time-out constants of the object it reads, which here touches the
    // scratch object only.
    m.Fill(letto);
    Riempi(m);
}

int SerialCom::EditDlg::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (DlgZembrakvr::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_INITDIALOG) {
        SerialComDialogModel m;
        m.Fill(*com_);  // the object's time-out constants become 50 and 1000 here
        Riempi(m);
        return 0;
    }
    // Selection changes in the lists also arrive as WM_COMMAND, with another notification code,
    // and are dropped here: the lists are read only on OK or "Salva...".
    if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
        return 0;
    switch (static_cast<int>(LOWORD(wParam))) {
    case IDOK: Conferma(); break;
    case IDCANCEL: End(0); break;
    case kSalva: Salva(); break;
    case kLeggi: Leggi(); break;
    default: break;
    }
    return 0;
}

bool SerialCom::Edit(CWin* parent)
{
    if (!dialogoDellaLibreria()) {
        // The host's own dialog, over the settings block.
        SerialComDialogModel shown;
        // Taken before Fill, which overwrites the time-out constants: with a read constant of 300,
        // the host's dialog still receives 300 while this object already holds 50.
        const SettingsBlock before = Save();
        shown.Fill(*this);
        SettingsBlock edited = before;
        const EsitoDialogo esito = runSerialDialog("Configurazione parametri comunicazione", edited);
        if (esito == EsitoDialogo::AnnullatoDopoSalva) {
            // "Salva..." read the lists into the object, which keeps those values whether
            // the dialog then ends with OK or "Annulla".
            Load(edited);
            return false;
        }
        if (esito != EsitoDialogo::Confermato)
            return false;  // the object keeps what the opening left: time-outs 50 and 1000
        // What the user confirmed goes through the lists' selection rules.
        SerialCom chosen;
        chosen.Load(edited);
        SerialComDialogModel confirmed;
        // The selections are taken from the scratch object and then written to this one, so a
        // confirmed value reaches the port only as a list entry can express it.
        confirmed.Fill(chosen);
        confirmed.Read(*this);
        return true;
    }
    if (!kvr::guiThread()) {
        // A window needs the application's GUI thread; elsewhere the dialog counts as
        // opened and cancelled at once, so a caller without one is never blocked.
        SerialComDialogModel m;
        // The model is thrown away; Fill is called for its effect on this object, whose time-out
        // constants become 50 and 1000 just as when the window opens.
        m.Fill(*this);
        return false;
    }
    EditDlg d(*this);
    // False here does not mean unchanged: after "Salva..." and then "Annulla" the object holds the
    // saved values.
    return d.ModalRun(parent) == 1;
}

} // namespace vuvived

// The block is both input and output and must have 56 bytes, as the array size in the parameter is
// not enforced. It is written back after OK or a successful "Salva..."; a plain cancel leaves it
// untouched, including the time-outs that opening the dialog reset in the local object.
PSTR_API int _EditSerialSettings_PstrFreniKvr(const char*, unsigned char block[56])
{
    if (!block || !kvr::guiThread())
        return PSTR_DIALOGO_ANNULLATO;
    vuvived::SettingsBlock b{};
    std::memcpy(b.data(), block, b.size());
    vuvived::SerialCom com;
    com.Load(b);
    vuvived::SerialCom::EditDlg d(com);
    const bool confermato = d.ModalRun(nullptr) == 1;
    // "Salva..." read the lists into the object: it keeps those values after "Annulla"
    // too, so the block goes back to the caller then as well.
    if (!confermato && !d.Salvato())
        return PSTR_DIALOGO_ANNULLATO;
    b = com.Save();
    std::memcpy(block, b.data(), b.size());
    return confermato ? PSTR_DIALOGO_OK : PSTR_DIALOGO_ANNULLATO_SALVATO;
}
