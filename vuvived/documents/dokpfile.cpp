// The document file: magic 179432, version 7 written, every version up to 7 read (0 as 1).
//
// | #  | item                 | type                 | versions                          |
// |----|----------------------|----------------------|-----------------------------------|
// | 1  | magic                | uint32               | 179432                            |
// | 2  | version              | uint32               |                                   |
// | 3  | user value           | uint32               | 5 and later                       |
// | 4  | reserved flag        | bool                 | 5 and later                       |
// | 5  | pages                | uint32               |                                   |
// | 6  | index pages          | uint32               |                                   |
// | 7  | text state           | 3 bool + 16 uint32   |                                   |
// | 8  | page geometry        | 15 uint32            | 2 and later                       |
// | 9  | main text            | buffer               |                                   |
// | 10 | header text          | buffer               |                                   |
// | 11 | footer text          | buffer               |                                   |
// | 12 | header height        | uint32               | 6 and later                       |
// | 13 | footer height        | uint32               | 6 and later                       |
// | 14 | background present   | bool                 | 7                                 |
// | 15 | background bitmap    | compressed, type 8   | 7, when item 14 is 1              |
// | 16 | image count n        | uint32               |                                   |
// | 17 | n images             | bitmap, name string  |                                   |
// | 18 | page count p         | uint32               |                                   |
// | 19 | p page records       | 55 bytes each        |                                   |
// | 20 | link count k         | uint32               | 3 and later                       |
// | 21 | k links              | int32 id, int32 page | 3 and later                       |
// | 22 | index text           | buffer               |                                   |
// | 23 | index page count q   | uint32               |                                   |
// | 24 | q page records       | 55 bytes each        |                                   |
// | 25 | footer logos         | bool                 |                                   |
//
// A page record: style, colour, size (char), text left, text right (uint16), start
// position (uint32), ten tabs and the 20 spare bytes (20 x uint16), table position
// (uint32). The spare bytes are not filled by the engine (a new record has zeros) and are
// stored as they were read.
#include "documents/dokpkvr.h"

#include "framework/device.h"
#include "framework/hfile.h"
#include "framework/obj.h"
#include "geometry/newcbitmapkvr.h"

#include <cstdio>
#include <memory>

namespace {

constexpr uint32_t Magic = 179432;
constexpr int RecordBytes = 55;

struct Writer {
    CDevice* dev;
    bool ok = true;
    template <class T> void operator()(T v)
    {
        ok = dev->WriteValue(&v) && ok;
    }
};

bool writeRecord(Writer& w, const cmpctfinfo& r)
{
    w(static_cast<char>(r.byStyle));
    w(static_cast<char>(r.byColour));
    w(static_cast<char>(r.bySize));
    w(static_cast<unsigned short>(r.sTextLeft));
    w(static_cast<unsigned short>(r.sTextRight));
    w(static_cast<unsigned int>(r.nStartPos));
    for (int16_t tab : r.asTabs)
        w(static_cast<unsigned short>(tab));
    for (int i = 0; i < 20; i += 2)  // the spare bytes as they were read
        w(static_cast<unsigned short>(r.abSpare[i] | (r.abSpare[i + 1] << 8)));
    w(static_cast<unsigned int>(r.nTablePos));
    return w.ok;
}

struct Reader {
    CDevice* dev;
    bool ok = true;
    template <class T> T get()
    {
        T v{};
        if (ok && !dev->ReadValue(&v))
            ok = false;
        return ok ? v : T{};
    }
    // True when n items of `size` bytes can still be in the file.
    bool room(long long n, long long size)
    {
        const long long left = dev->BytesLeft();
        if (n < 0 || (left >= 0 && n * size > left) || (left < 0 && n > (1 << 24)))
            ok = false;
        return ok;
    }
};

bool readRecord(Reader& r, cmpctfinfo& c, int textLength)
{
    c.byStyle = static_cast<unsigned char>(r.get<char>());
    c.byColour = static_cast<unsigned char>(r.get<char>());
    c.bySize = static_cast<unsigned char>(r.get<char>());
    c.sTextLeft = static_cast<int16_t>(r.get<unsigned short>());
    c.sTextRight = static_cast<int16_t>(r.get<unsigned short>());
    c.nStartPos = static_cast<int32_t>(r.get<unsigned int>());
    for (int16_t& tab : c.asTabs)
        tab = static_cast<int16_t>(r.get<unsigned short>());
    for (int i = 0; i < 20; i += 2) {
        const unsigned short v = r.get<unsigned short>();
        c.abSpare[i] = static_cast<unsigned char>(v & 255);
        c.abSpare[i + 1] = static_cast<unsigned char>(v >> 8);
    }
    c.nTablePos = static_cast<int32_t>(r.get<unsigned int>());
    // Positions must lie in the text they refer to.
    if (c.nStartPos < 0 || c.nStartPos > textLength || c.nTablePos < -1 || c.nTablePos >= std::max(textLength, 1))
        r.ok = false;
    return r.ok;
}

bool readRecords(Reader& r, CArray<cmpctfinfo>& records, int textLength)
{
    const unsigned int n = r.get<unsigned int>();
    if (!r.ok || !r.room(n, RecordBytes))
        return false;
    records.SetSize(0);
    if (n)
        records.Reserve(static_cast<int>(n));
    for (unsigned int i = 0; i < n; ++i) {
        cmpctfinfo c;
        if (!readRecord(r, c, textLength))
            return false;
        records.Add(c);
    }
    return true;
}

} // namespace

bool Dokpkvr::Save(CDevice* device)
{
    if (m_bBusy || !device)
        return false;
    Writer w{device};
    w(Magic);
    w(static_cast<unsigned int>(GetVersion()));
    w(static_cast<unsigned int>(m_nUserValue));
    w(static_cast<bool>(m_bReserved));
    w(static_cast<unsigned int>(m_nPages));
    w(static_cast<unsigned int>(m_nIndexPages));
    w(static_cast<bool>(m_state.bBold));
    w(static_cast<bool>(m_state.bItalic));
    w(static_cast<bool>(m_state.bStyle3));
    for (int32_t v : {m_state.nSpacing, m_state.nScript, m_state.nColour, m_state.nSize, m_state.nFont, m_state.nJustify})
        w(static_cast<unsigned int>(v));
    for (int32_t tab : m_state.aTabs)
        w(static_cast<unsigned int>(tab));
    const pagegeometry& g = m_page;
    for (int32_t v : {g.nWidth, g.nHeight, g.nLeftMargin, g.nRightMargin, g.nTopMargin, g.nBottomMargin, g.nGutter,
                      g.nRightIndent, g.nLeftIndent, g.nTextLeft, g.nTextRight, g.nTypeRight, g.nTypeLeft, g.nBodyTop,
                      g.nBodyBottom})
        w(static_cast<unsigned int>(v));
    w.ok = m_bufText.Save(device) && w.ok;
    w.ok = m_bufHeader.Save(device) && w.ok;
    w.ok = m_bufFooter.Save(device) && w.ok;
    w(static_cast<unsigned int>(m_nHeaderHeight));
    w(static_cast<unsigned int>(m_nFooterHeight));
    const bool background = m_bBackground && !m_bmpBackground->IsEmpty();
    w(background);
    if (background)
        w.ok = m_bmpBackground->SaveCompressed(device, 8) && w.ok;
    w(static_cast<unsigned int>(m_aImages.GetCount()));
    for (int i = 0; i < m_aImages.GetCount(); ++i) {
        w.ok = m_aImages[i]->Save(device) && w.ok;
        CString name = GetImageName(i);
        w.ok = name.Save(device) && w.ok;
    }
    w(static_cast<unsigned int>(m_aPages.GetCount()));
    for (int i = 0; i < m_aPages.GetCount(); ++i)
        writeRecord(w, m_aPages[i]);
    w(static_cast<unsigned int>(m_aLinks.GetCount()));
    for (int i = 0; i < m_aLinks.GetCount(); ++i) {
        w(static_cast<int>(m_aLinks[i].nLinkId));
        w(static_cast<int>(m_aLinks[i].nPage));
    }
    w.ok = m_bufIndex.Save(device) && w.ok;
    w(static_cast<unsigned int>(m_aIndexPages.GetCount()));
    for (int i = 0; i < m_aIndexPages.GetCount(); ++i)
        writeRecord(w, m_aIndexPages[i]);
    w(static_cast<bool>(m_bFooterLogos));
    // A write that failed (a full disk, a device gone) is reported, not answered true: the
    // caller would take a cut file for a saved document.
    return w.ok;
}

bool Dokpkvr::Load(CDevice* device)
{
    if (m_bBusy || !device)
        return false;
    Reader r{device};
    const unsigned int magic = r.get<unsigned int>();
    if (!r.ok || magic != Magic) {
        CObj::ShowError(CString("Il file indicato NON è un documento di tipo Dokpkvr!"));
        return false;
    }
    const unsigned int version = r.get<unsigned int>();
    if (r.ok && version > 7) {
        CObj::ShowError(CString("Il file è stato realizzato con una versione successiva del programma (%d), non è "
                                "possibile aprirlo!",
                                static_cast<int>(version)));
        return false;
    }
    if (!r.ok) {
        CObj::ShowError(CString("Il file indicato NON è un documento di tipo Dokpkvr!"));
        return false;
    }
    // Everything is read into a fresh document; the open one changes only on success.
    Dokpkvr d;
    d.m_nVersion = static_cast<int>(version);
    if (version >= 5) {
        d.m_nUserValue = r.get<unsigned int>();
        d.m_bReserved = r.get<bool>() ? 1 : 0;
    }
    d.m_nPages = static_cast<int>(r.get<unsigned int>());
    d.m_nIndexPages = static_cast<int>(r.get<unsigned int>());
    d.m_state.bBold = r.get<bool>();
    d.m_state.bItalic = r.get<bool>();
    d.m_state.bStyle3 = r.get<bool>();
    for (int32_t* v : {&d.m_state.nSpacing, &d.m_state.nScript, &d.m_state.nColour, &d.m_state.nSize,
                       &d.m_state.nFont, &d.m_state.nJustify})
        *v = static_cast<int32_t>(r.get<unsigned int>());
    for (int32_t& tab : d.m_state.aTabs)
        tab = static_cast<int32_t>(r.get<unsigned int>());
    pagegeometry g = m_page;
    if (version >= 2) {
        for (int32_t* v : {&g.nWidth, &g.nHeight, &g.nLeftMargin, &g.nRightMargin, &g.nTopMargin, &g.nBottomMargin,
                           &g.nGutter, &g.nRightIndent, &g.nLeftIndent, &g.nTextLeft, &g.nTextRight, &g.nTypeRight,
                           &g.nTypeLeft, &g.nBodyTop, &g.nBodyBottom})
            *v = static_cast<int32_t>(r.get<unsigned int>());
        // Every length of a page lies within a few metres (dokp::MaxPageLength, as the
        // page settings give them), and the derived values are sums of up to three of them:
        // a file with longer ones (damaged or foreign) would overflow the int sums the layout
        // makes of them, input handled unsafely, and is refused. A page that leaves no text
        // area is a page the document can hold, and loads.
        constexpr int most = dokp::MaxPageLength;
        bool sane = true;
        for (int32_t v : {g.nWidth, g.nHeight, g.nLeftMargin, g.nRightMargin, g.nTopMargin, g.nBottomMargin, g.nGutter,
                          g.nRightIndent, g.nLeftIndent})
            sane = sane && v >= -most && v <= most;
        for (int32_t v : {g.nTextLeft, g.nTextRight, g.nTypeRight, g.nTypeLeft, g.nBodyTop, g.nBodyBottom})
            sane = sane && v >= -3 * most && v <= 3 * most;
        if (r.ok && !sane)
            r.ok = false;
    }
    if (r.ok && !(d.m_bufText.Load(device) && d.m_bufHeader.Load(device) && d.m_bufFooter.Load(device)))
        r.ok = false;
    int32_t headerHeight = m_nHeaderHeight, footerHeight = m_nFooterHeight;
    if (version >= 6) {
        headerHeight = static_cast<int32_t>(r.get<unsigned int>());
        footerHeight = static_cast<int32_t>(r.get<unsigned int>());
        // The header and footer bands are placed from the page's lengths (the top margin
        // less the header height, the body bottom plus the footer height): their heights
        // lie within the same few metres, or those sums overflow.
        for (int32_t v : {headerHeight, footerHeight})
            if (r.ok && (v < -dokp::MaxPageLength || v > dokp::MaxPageLength))
                r.ok = false;
    }
    bool backgroundRead = false;
    auto background = std::make_unique<NewCBitmapkvr>();
    unsigned char backgroundFlag = m_bBackground;
    if (version >= 7) {
        backgroundFlag = r.get<bool>() ? 1 : 0;
        backgroundRead = true;
        if (r.ok && backgroundFlag && !background->Load(device))
            r.ok = false;
    }
    const unsigned int images = r.get<unsigned int>();
    if (r.ok && r.room(images, 8)) {
        for (unsigned int i = 0; i < images && r.ok; ++i) {
            auto bitmap = std::make_unique<NewCBitmapkvr>();
            CString name;
            if (!bitmap->Load(device) || !name.Load(device)) {
                r.ok = false;
                break;
            }
            d.m_aImages.Add(bitmap.release());
            d.m_aImageNames.Add(name);
        }
    }
    if (r.ok)
        readRecords(r, d.m_aPages, d.m_bufText.GetLength());
    if (r.ok && version >= 3) {
        const unsigned int links = r.get<unsigned int>();
        if (r.ok && r.room(links, 8)) {
            if (links)
                d.m_aLinks.Reserve(static_cast<int>(links));
            for (unsigned int i = 0; i < links && r.ok; ++i) {
                const int id = r.get<int>();
                const int page = r.get<int>();
                if (r.ok)
                    d.m_aLinks.Add(linkinfo{id, page});
            }
        }
    }
    if (r.ok && !d.m_bufIndex.Load(device))
        r.ok = false;
    if (r.ok)
        readRecords(r, d.m_aIndexPages, d.m_bufIndex.GetLength());
    const bool logos = r.get<bool>();
    if (!r.ok || d.m_nPages < 0 || d.m_nIndexPages < 0) {
        CObj::ShowError(CString("Il file indicato è danneggiato o incompleto!"));
        return false;
    }

    Clear();
    m_nVersion = d.m_nVersion;
    m_nUserValue = d.m_nUserValue;
    m_bReserved = d.m_bReserved;
    m_nPages = d.m_nPages;
    m_nIndexPages = d.m_nIndexPages;
    m_state = d.m_state;
    m_page = g;
    m_bufText = d.m_bufText;
    m_bufHeader = d.m_bufHeader;
    m_bufFooter = d.m_bufFooter;
    m_bufIndex = d.m_bufIndex;
    m_nHeaderHeight = headerHeight;
    m_nFooterHeight = footerHeight;
    if (backgroundRead) {
        m_bBackground = backgroundFlag;
        m_bmpBackground = std::move(background);
    }
    for (int i = 0; i < d.m_aImages.GetCount(); ++i) {
        m_aImages.Add(d.m_aImages[i]);
        m_aImageNames.Add(d.m_aImageNames[i]);
    }
    d.m_aImages.SetSize(0);  // now owned here
    d.m_aImageNames.SetSize(0);
    m_aPages = d.m_aPages;
    m_aLinks = d.m_aLinks;
    m_aIndexPages = d.m_aIndexPages;
    m_bFooterLogos = logos ? 1 : 0;
    return true;
}

// Whole or not at all: the content goes to a temporary file that replaces the named one
// only when every byte was written, so a full disk or a failed write leaves the file that
// was there instead of a truncated one.
bool dokp::writeWhole(const CString& fileName, const std::function<bool(ChFile&)>& write)
{
    CString path;
    if (fileName.GetLength() == 0 || !kvr::resolvePath(kvr::libraryModule(), fileName.c_str(), nullptr, path))
        return false;
    const CString temporary = path + ".tmp~";
    bool ok = false;
    {
        ChFile file;
        if (!file.Create(nullptr, temporary.c_str()))
            return false;
        ok = write(file);
        file.Close();
    }
    if (ok)
        ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        std::remove(temporary.c_str());
    return ok;
}

bool Dokpkvr::SaveFile(CString fileName)
{
    if (fileName.GetLength() == 0 || m_bBusy)
        return false;
    return dokp::writeWhole(fileName, [this](ChFile& file) { return Save(&file); });
}

bool Dokpkvr::LoadFile(CString fileName)
{
    if (fileName.GetLength() == 0 || m_bBusy)
        return false;
    ChFile file;
    if (!file.OpenReadWrite(kvr::libraryModule(), fileName.c_str()))
        return false;
    const bool ok = Load(&file);
    file.Close();
    if (ok)
        m_nReadPos = 0;
    return ok;
}
