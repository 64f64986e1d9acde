#pragma once
// The root of the plate library's object framework.
//
// Every framework object carries a class identification number GGmmAAnn, validated by
// its constructor and stored packed in 16 bits. CObj also gives the whole library its
// error and information boxes. On Linux a "box" is a message handed to one sink function
// that the host program sets (its message helper) and tests replace; the default writes
// the message to stderr. The sink may be called on any thread of the library and gets
// the texts as UTF-8.

#include <cstdint>

class CString;
class CDevice;

namespace kvr {

// What kind of box a message stands for.
enum MessageKind : int {
    MessageError = 0,       // error box: icon error, topmost, task-modal, OK
    MessageInfo = 1,        // information box: icon information, topmost, OK
    MessagePlain = 2,       // plain box: no icon, OK
};

using MessageSink = void (*)(int kind, const char* caption, const char* text);

// Installs the sink and returns the previous one; null restores the default (stderr).
MessageSink setMessageSink(MessageSink sink);

// Hands one message to the current sink.
void showMessage(int kind, const char* caption, const char* text);

// The int thrown when a raw memory request of non-zero size fails.
constexpr int AllocationFailure = 4443;

// Makes room for `n` more bytes after `length` in a realloc'd block, growing it by
// `growth` beyond the need; throws AllocationFailure when it cannot.
void growBytes(char*& data, int& capacity, int length, int n, int growth);

} // namespace kvr

class CObj {
public:
    explicit CObj(unsigned long number);
    CObj(const CObj&) = default;
    CObj& operator=(const CObj&) = default;

    // The seven operations every framework class keeps first, in this order.
    virtual void Reserved0() {}
    virtual int Save(CDevice* dev);
    virtual int Load(CDevice* dev);
    virtual int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam);
    virtual int Reserved4() { return 0; }
    virtual int OnChildMessage(int msg, uintptr_t wParam, intptr_t lParam);
    virtual ~CObj();

    // Validates the number (an error box when a part is out of range), stores it packed
    // and returns it. Each constructor level calls it; the most derived call stays.
    unsigned long ClassIdentification(unsigned long number);
    // The decimal number rebuilt from the packed value.
    unsigned long GetClassIdentification() const;
    uint16_t PackedClassIdentification() const { return classId_; }

    static uint16_t PackClassIdentification(unsigned long number);
    static unsigned long UnpackClassIdentification(uint16_t packed);

    // Error box with the given caption; always 0, so that callers can fail with it.
    static int ShowError(const CString& text, const CString& caption);
    // Error box captioned "ERRORE".
    static int ShowError(const CString& text);
    // Information boxes; the text is formatted printf-style and cut at 1023 characters.
    static void Info(const CString& caption, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
    // The same captioned "Info" (a template, so that a text as first argument is taken
    // as the format and not as a caption).
    template <class... Args>
    static void Info(const char* format, Args... args)
    {
        if constexpr (sizeof...(Args) == 0)
            InfoCaptioned("Info", "%s", format);
        else
            InfoCaptioned("Info", format, args...);
    }

private:
    static void InfoCaptioned(const char* caption, const char* format, ...)
        __attribute__((format(printf, 2, 3)));

    uint16_t classId_ = 0;
};

// An array of CObj pointers. Flag bit 0: the array owns its items (deletes them when
// they are removed and when it is emptied); bit 1: the storage shrinks after a removal.
class CObjArray : public CObj {
public:
    enum : unsigned char { OwnsItems = 1, Shrinks = 2 };

    explicit CObjArray(unsigned char flags = 0);
    CObjArray(const CObjArray&) = delete;
    CObjArray& operator=(const CObjArray&) = delete;
    ~CObjArray() override;

    // Appends the pointer and makes it current; the new count, 0 when growing failed.
    int Add(CObj* item);
    // 1 when item i was removed, 0 when the array is empty or i is outside the items.
    int RemoveAt(int index);
    void RemoveAll();
    // Deletes every non-null item whatever the flags and empties the array; 0 when no
    // storage exists.
    int DeleteAll();
    // Grows the storage to n slots when it holds fewer; 1 when it grew.
    int Reserve(int n);
    // The last item, removed without being deleted; null when empty.
    CObj* Pop();

    int GetCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    int GetCurrentIndex() const { return current_; }
    unsigned char GetFlags() const { return flags_; }
    CObj* GetAt(int index) const { return items_[index]; }

private:
    void ShrinkFor(int countWithRemoved);
    bool Reallocate(int capacity);

    CObj** items_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    int growth_ = 5;
    int current_ = 0;
    unsigned char flags_ = 0;
};

// A stack of objects that it does not own while they are pushed; those still on it when
// it dies are deleted.
class CObjStack : public CObjArray {
public:
    CObjStack() : CObjArray(Shrinks) {}
    ~CObjStack() override { DeleteAll(); }
};

// A typed CObjArray created with the given flags.
template <class T, unsigned char Flags>
class CmArray : public CObjArray {
public:
    CmArray() : CObjArray(Flags) {}
    T* GetAt(int index) const { return static_cast<T*>(CObjArray::GetAt(index)); }
};
