/*
 * Gives framework objects a packed class number, one outlet for messages and a growable array of
 * object pointers, and gives raw byte blocks a growth routine. Errors and formatted information
 * both end in showMessage, which converts the texts and calls the one sink shared by the process.
 * The array resizes its block through Reallocate, which copies count_ pointers, so shrinking has
 * to run before a removal lowers the count.
 */
#include "framework/obj.h"

#include "framework/cstring.h"
#include "windows/winwidget.h"

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace kvr {
namespace {

void stderrSink(int kind, const char* caption, const char* text)
{
    const char* what = kind == MessageInfo ? "info" : kind == MessagePlain ? "message" : "error";
    std::fprintf(stderr, "vuvived %s [%s]: %s\n", what, caption ? caption : "", text ? text : "");
    std::fflush(stderr);
}

std::atomic<MessageSink> currentSink{&stderrSink};

} // namespace

MessageSink setMessageSink(MessageSink sink)
{
    MessageSink previous = currentSink.exchange(sink ? sink : &stderrSink);
    // The default is reported as null, so a caller can later hand the result back to
    // setMessageSink and restore the same state.
    return previous == &stderrSink ? nullptr : previous;
}

void showMessage(int kind, const char* caption, const char* text)
{
    // The library's texts are UTF-8 literals or Windows-1252 bytes (a file name, a control's
    // text): the sink is promised UTF-8, so the latter are converted, or the box would show
    // replacement characters for every accented letter.
    const QByteArray c = toQt(caption ? caption : "").toUtf8();
    const QByteArray t = toQt(text ? text : "").toUtf8();
    // The pointers belong to c and t and end with this call, so a sink that keeps a text must copy
    // it.
    currentSink.load()(kind, c.constData(), t.constData());
}

} // namespace kvr

CObj::CObj(unsigned long number)
{
    ClassIdentification(number);
}

CObj::~CObj() = default;

int CObj::Save(CDevice*) { return 0; }
int CObj::Load(CDevice*) { return 0; }
int CObj::WndProc(unsigned, uintptr_t, intptr_t) { return 0; }
int CObj::OnChildMessage(int, uintptr_t, intptr_t) { return 0; }

uint16_t CObj::PackClassIdentification(unsigned long number)
{
    // 20030100 splits into 20, 3, 1 and 0 and packs to 0 + 8 + 352 + 40128 = 40488. The largest
    // valid number, 31122107, gives 65471, which still fits in 16 bits.
    const unsigned long gg = number / 1000000;
    const unsigned long mm = (number / 10000) % 100;
    const unsigned long aa = (number / 100) % 100;
    const unsigned long nn = number % 100;
    // Mixed radix 8, 22, 12, 31; an invalid number wraps and is cut to 16 bits.
    return static_cast<uint16_t>(nn + 8 * aa + 176 * (mm - 1) + 2112 * (gg - 1));
}

unsigned long CObj::UnpackClassIdentification(uint16_t packed)
{
    const unsigned long p = packed;
    // For 40488, p / 2112 is 19 with 360 left over, and r is 8. That gives nn 0, aa 1, mm 2 + 1
    // and gg 19 + 1, so 20030100 again.
    const unsigned long r = (p % 2112) % 176;
    return r % 8 + 100 * (r / 8) + 10000 * ((p % 2112) / 176 + 1) + 1000000 * (p / 2112 + 1);
}

unsigned long CObj::ClassIdentification(unsigned long number)
{
    const unsigned long gg = number / 1000000;
    const unsigned long mm = (number / 10000) % 100;
    const unsigned long aa = (number / 100) % 100;
    const unsigned long nn = number % 100;
    if (gg < 1 || gg > 31 || mm < 1 || mm > 12 || aa > 21 || nn > 7) {
        CString caption("ERRORE CObj::ClassIdentification(GGmmAAnn) [%lu] - INVALID ID", number);
        CString text("GG = %lu (must be: 1-31), mm = %lu (must be: 01-12), AA = %lu (must be: 0-21), nn = %lu",
                     gg, mm, aa, nn);
        ShowError(text, caption);
    }
    // Also reached after the error box: an invalid number is still stored, packed as it comes out,
    // and returned unchanged.
    classId_ = PackClassIdentification(number);
    return number;
}

unsigned long CObj::GetClassIdentification() const
{
    return UnpackClassIdentification(classId_);
}

int CObj::ShowError(const CString& text, const CString& caption)
{
    kvr::showMessage(kvr::MessageError, caption.c_str(), text.c_str());
    return 0;
}

int CObj::ShowError(const CString& text)
{
    return ShowError(text, CString("ERRORE"));
}

namespace {

void showInfo(const char* caption, const char* format, va_list args)
{
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);  // longer texts are cut at 1023
    kvr::showMessage(kvr::MessageInfo, caption, buffer);
}

} // namespace

void CObj::Info(const CString& caption, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    showInfo(caption.c_str(), format, args);
    va_end(args);
}

void CObj::InfoCaptioned(const char* caption, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    showInfo(caption, format, args);
    va_end(args);
}

// ---- CObjArray ----

CObjArray::CObjArray(unsigned char flags) : CObj(20030100), flags_(flags) {}

CObjArray::~CObjArray()
{
    RemoveAll();
}

bool CObjArray::Reallocate(int capacity)
{
    auto* items = new (std::nothrow) CObj*[static_cast<size_t>(capacity)];
    if (!items)
        return false;
    for (int i = 0; i < count_; ++i)
        items[i] = items_[i];
    delete[] items_;
    items_ = items;
    capacity_ = capacity;
    return true;
}

int CObjArray::Add(CObj* item)
{
    // Grows while one slot is still free: the first Add takes 5 slots, and the fifth, at count 4
    // and capacity 5, goes to 10. On failure the item is not stored and stays with the caller.
    if (count_ >= capacity_ - 1 && !Reallocate(capacity_ + growth_))
        return 0;
    items_[count_] = item;
    current_ = count_;
    return ++count_;
}

void CObjArray::ShrinkFor(int countWithRemoved)
{
    // The count still includes the item being taken out. With 10 items in 15 slots the loop below
    // stops at 10; with 11 nothing changes, since 15 - 5 is less than 11.
    if (growth_ >= capacity_ || capacity_ - growth_ < countWithRemoved)
        return;
    int capacity = capacity_;
    while (capacity >= countWithRemoved + growth_)
        capacity -= growth_;
    Reallocate(capacity);  // when no memory is had the array simply keeps its storage
}

int CObjArray::RemoveAt(int index)
{
    if (count_ == 0 || index < 0 || index >= count_)
        return 0;
    if (CObj* item = items_[index]) {
        if (flags_ & OwnsItems)
            delete item;
        if (flags_ & Shrinks)
            ShrinkFor(count_);
    }
    for (int i = index; i < count_ - 1; ++i)
        items_[i] = items_[i + 1];
    --count_;
    // Removing the only item leaves current_ at -1, whereas RemoveAll resets it to 0.
    if (current_ > count_ - 1)
        current_ = count_ - 1;
    return 1;
}

void CObjArray::RemoveAll()
{
    if (flags_ & OwnsItems) {
        for (int i = 0; i < count_; ++i)
            delete items_[i];
    }
    delete[] items_;
    items_ = nullptr;
    count_ = capacity_ = current_ = 0;
}

// Leaves items_ null, so when CObjStack's destructor has called this, the base destructor finds
// nothing left to delete.
int CObjArray::DeleteAll()
{
    if (!items_)
        return 0;
    for (int i = 0; i < count_; ++i)
        delete items_[i];
    delete[] items_;
    items_ = nullptr;
    count_ = capacity_ = current_ = 0;
    return 1;
}

int CObjArray::Reserve(int n)
{
    if (capacity_ >= n)
        return 0;
    return Reallocate(n) ? 1 : 0;
}

CObj* CObjArray::Pop()
{
    if (count_ == 0)
        return nullptr;
    // The item passes to the caller even when OwnsItems is set. A null result can also be a stored
    // null.
    CObj* item = items_[count_ - 1];
    if (item && (flags_ & Shrinks))
        ShrinkFor(count_);
    --count_;
    if (current_ > count_ - 1)
        current_ = count_ - 1;
    return item;
}

void kvr::growBytes(char*& data, int& capacity, int length, int n, int growth)
{
    if (n < 0)
        n = 0;
    // An exact fit grows too: length 10, n 5, capacity 15 and growth 16 give a block of 31 bytes.
    if (length + n < capacity)
        return;
    if (n > INT_MAX - length - growth)
        throw AllocationFailure;
    const int wanted = length + n + growth;
    // The block may move, which invalidates pointers into it. The separate variable keeps the
    // caller's block and capacity intact when realloc fails.
    auto* grown = static_cast<char*>(std::realloc(data, static_cast<size_t>(wanted)));
    if (!grown)
        throw AllocationFailure;
    data = grown;
    capacity = wanted;
}
