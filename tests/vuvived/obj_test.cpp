// Object base: class identification, error boxes and the owning object arrays.
#include "documents/contexthelp.h"
#include "framework/cstring.h"
#include "framework/hfile.h"
#include "framework/obj.h"
#include "framework/threadkvr.h"
#include "geometry/cfilescan.h"
#include "graphics/curves.h"
#include "graphics/graphwin.h"
#include "graphics/toolwin.h"
#include "messages.h"
#include "windows/cdc.h"
#include "windows/cdialog.h"
#include "windows/cwin.h"
#include "windows/kernel.h"
#include "windows/smallwin.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// An object that counts its destructions.
struct Counted : CObj {
    // The pointer is borrowed, so the counter must be declared before whatever array or vector
    // holds the object, and so outlive it. The number is a valid one from the library table, so
    // building a Counted raises no invalid-number box.
    explicit Counted(int* deaths) : CObj(16060002), deaths_(deaths) {}
    // Runs for a delete through a CObj pointer too, so a test can tell an item deleted twice, or
    // not at all, from one deleted exactly once.
    ~Counted() override { ++*deaths_; }
    int* deaths_;
};

} // namespace

// The packed values fit a mixed-radix number: (((GG-1)*12 + (mm-1))*22 + AA)*8 + nn. For 4040105,
// GG = 4, mm = 4, AA = 1 and nn = 5, which gives ((39*22) + 1)*8 + 5 = 6877. The last two rows are
// the ends of the range: 1010000 packs to 0 and 31122107 to 65471, so every valid number fits in
// 16 bits.
TEST(ClassIdentification, PacksAndUnpacksTheLibraryTable)
{
    struct Row {
        unsigned long number;
        uint16_t packed;
    };
    const Row table[] = {
        {1040100, 536},    {4040105, 6877},   {8040100, 15320},  {9040200, 17440},
        {13040000, 25872}, {16060000, 32560}, {16060001, 32561}, {16060002, 32562},
        {16060100, 32568}, {19030100, 38376}, {19030101, 38377}, {20030100, 40488},
        {21030103, 42603}, {23030007, 46823}, {25030100, 51048}, {26030100, 53160},
        {1010000, 0},      {31122107, 65471},
    };
    // Must exist before the objects are built, because an invalid number is reported from the
    // constructor; the check after the loop then proves that no row raised a box.
    MessageCapture messages;
    for (const Row& row : table) {
        SCOPED_TRACE(row.number);
        CObj obj(row.number);
        EXPECT_EQ(obj.PackedClassIdentification(), row.packed);
        EXPECT_EQ(obj.GetClassIdentification(), row.number);
        // Unpacking is checked on the table's own value, apart from the object, so a packing
        // mistake and an unpacking mistake that cancel out would still be found.
        EXPECT_EQ(CObj::UnpackClassIdentification(row.packed), row.number);
    }
    EXPECT_TRUE(messages.messages().empty());
}

// Each class of the library states its own number; a class without one in the table keeps
// its nearest base's (the windows carry CWin's).
TEST(ClassIdentification, EachClassCarriesItsNumber)
{
    struct Row {
        const char* name;
        // A factory instead of an instance lets classes with different constructors share one
        // table, and builds each object only inside the loop, while the message capture is in
        // place.
        std::function<std::unique_ptr<CObj>()> make;
        unsigned long number;
    };
    const Row table[] = {
        {"Threadkvr", [] { return std::make_unique<Threadkvr>(); }, 1040100},
        {"ChFile", [] { return std::make_unique<ChFile>(); }, 4040105},
        {"CWin", [] { return std::make_unique<CWin>(); }, 8040100},
        {"CMovableWin", [] { return std::make_unique<CMovableWin>(); }, 8040100},
        {"CLittleWin", [] { return std::make_unique<CLittleWin>(); }, 8040100},
        {"CCGraphWin", [] { return std::make_unique<CCGraphWin>(); }, 8040100},
        {"CFileScan", [] { return std::make_unique<CFileScan>(); }, 9040200},
        {"CButton", [] { return std::make_unique<CButton>(); }, 13040000},
        {"CControlInfo", [] { return std::make_unique<CDialog::CControlInfo>(); }, 16060000},
        {"CObjStr", [] { return std::make_unique<CContextHelpManager::CObjStr>(1, CString("x")); }, 16060001},
        {"CGraphic", [] { return std::make_unique<CGraphic>(); }, 16060002},
        {"CDc", [] { return std::make_unique<CDc>(); }, 19030100},
        {"CDevice", [] { return std::make_unique<CDevice>(); }, 19030101},
        {"CObjArray", [] { return std::make_unique<CObjArray>(); }, 20030100},
        {"CButtonInfo", [] { return std::make_unique<CButtonInfo>(); }, 21030103},
        {"COwnerDrawButton", [] { return std::make_unique<CDialog::COwnerDrawButton>(); }, 23030007},
        {"CDialog", [] { return std::make_unique<CDialog>(); }, 26030100},
    };
    MessageCapture messages;
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // The temporary lives until the end of the full expression, so the number is read from a
        // complete object that is destroyed before the next row.
        EXPECT_EQ(row.make()->GetClassIdentification(), row.number);
    }
    // The kernel object is reached through its accessor and not built here, so it can't be a row
    // of the factory table.
    EXPECT_EQ(kvr::kernel().GetClassIdentification(), 25030100ul);
    EXPECT_TRUE(messages.messages().empty());
}

// An invalid number is reported but not refused: the object is still built and keeps whatever the
// packing gives. The rows break one field each, just below or just above its range: GG 0 and 32,
// mm 0 and 13, AA 22, and nn 8, for which the text states no range.
TEST(ClassIdentification, InvalidNumberGoesToTheSinkAndIsStillStored)
{
    struct Row {
        unsigned long number;
        const char* text;
    };
    const Row table[] = {
        {8040108, "GG = 8 (must be: 1-31), mm = 4 (must be: 01-12), AA = 1 (must be: 0-21), nn = 8"},
        {40100, "GG = 0 (must be: 1-31), mm = 4 (must be: 01-12), AA = 1 (must be: 0-21), nn = 0"},
        {32040100, "GG = 32 (must be: 1-31), mm = 4 (must be: 01-12), AA = 1 (must be: 0-21), nn = 0"},
        {8000100, "GG = 8 (must be: 1-31), mm = 0 (must be: 01-12), AA = 1 (must be: 0-21), nn = 0"},
        {8130100, "GG = 8 (must be: 1-31), mm = 13 (must be: 01-12), AA = 1 (must be: 0-21), nn = 0"},
        {8042200, "GG = 8 (must be: 1-31), mm = 4 (must be: 01-12), AA = 22 (must be: 0-21), nn = 0"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.number);
        // A new capture for each row, so that the count of exactly one message concerns this
        // number alone.
        MessageCapture messages;
        CObj obj(row.number);
        const auto shown = messages.messages();
        // ASSERT and not EXPECT, because the lines below index the first message.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, kvr::MessageError);
        EXPECT_EQ(shown[0].caption, "ERRORE CObj::ClassIdentification(GGmmAAnn) [" +
                                        std::to_string(row.number) + "] - INVALID ID");
        EXPECT_EQ(shown[0].text, row.text);
        // The stored value is compared with the static packing of the same number, which shows
        // that the constructor neither clears nor corrects an invalid one.
        EXPECT_EQ(obj.PackedClassIdentification(), CObj::PackClassIdentification(row.number));
    }
    // nn = 8 overflows into AA: stored, and read back as the next valid number.
    EXPECT_EQ(CObj::PackClassIdentification(8040108), 15328);
    // With eight values of nn to each AA, nn = 8 carries one into AA: 15320 + 8 = 15328 is the
    // same packed value as AA = 2, nn = 0. The original number can't be recovered from it.
    EXPECT_EQ(CObj::UnpackClassIdentification(15328), 8040200ul);
}

// Base constructors run first, so a class that calls ClassIdentification in its own constructor
// body replaces the number its base has stored. A base number therefore shows only where the
// derived class sets none.
TEST(ClassIdentification, TheMostDerivedConstructorWins)
{
    struct Derived : CObj {
        Derived() : CObj(20030100) { ClassIdentification(26030100); }
    };
    EXPECT_EQ(Derived().GetClassIdentification(), 26030100ul);
}

// ShowError gives 0, so a caller can return its result directly as a failure. Without a caption
// the error box is headed "ERRORE" and the information box "Info".
TEST(ErrorBoxes, CaptionsAndResult)
{
    MessageCapture messages;
    EXPECT_EQ(CObj::ShowError("testo"), 0);
    EXPECT_EQ(CObj::ShowError("testo", "TITOLO"), 0);
    CObj::Info(CString("Avviso"), "%d pezzi", 3);
    // The text is longer than the formatting limit: 2000 characters go in and 1023 come out, cut
    // without failing.
    CObj::Info("%s", std::string(2000, 'x').c_str());
    const auto shown = messages.messages();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].caption, "ERRORE");
    EXPECT_EQ(shown[1].caption, "TITOLO");
    EXPECT_EQ(shown[2].kind, kvr::MessageInfo);
    EXPECT_EQ(shown[2].caption, "Avviso");
    EXPECT_EQ(shown[2].text, "3 pezzi");
    EXPECT_EQ(shown[3].caption, "Info");
    EXPECT_EQ(shown[3].text.size(), 1023u);
}

// A box's text reaches the sink as UTF-8, whether the library holds it as a UTF-8 literal or
// as Windows-1252 bytes (a file name, a control's text): an accented letter is shown as
// itself, never as a replacement character.
TEST(ErrorBoxes, TextsReachTheSinkAsUtf8WhateverTheirBytes)
{
    // In the first row the byte E0 is followed by a space, which can't be valid UTF-8, so the
    // whole text is read as Windows-1252: E0 becomes C3 A0 and 80, the euro sign, becomes E2 82
    // AC. The second row is already valid UTF-8 and must not be converted a second time.
    struct Caso {
        const char* testo;
        const char* atteso;
    } casi[] = {
        {"Propriet\xE0 \x80 5", "Propriet\xC3\xA0 \xE2\x82\xAC 5"},  // Windows-1252 bytes
        {"Propriet\xC3\xA0", "Propriet\xC3\xA0"},                      // UTF-8 kept as it is
        {"ASCII", "ASCII"},
    };
    for (const Caso& c : casi) {
        MessageCapture messages;
        // The caption ends in a lone E8, so it's converted in every row, independently of what the
        // text needs.
        CObj::ShowError(c.testo, "FILE \xE8");
        const auto shown = messages.messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.atteso) << c.testo;
        EXPECT_EQ(shown[0].caption, "FILE \xC3\xA8");
    }
}

// Add returns the new count and makes the added item current. Storage grows before it is full:
// four items fit in a capacity of five, and the fifth takes it to ten because one slot must stay
// spare.
TEST(CObjArray, AddGrowsKeepingASpareSlot)
{
    CObjArray array;
    int deaths = 0;
    std::vector<Counted*> items;
    for (int i = 0; i < 5; ++i) {
        items.push_back(new Counted(&deaths));
        EXPECT_EQ(array.Add(items.back()), i + 1);
        EXPECT_EQ(array.GetCurrentIndex(), i);
        EXPECT_LE(array.GetCount(), array.GetCapacity() - 1);
    }
    EXPECT_EQ(array.GetCapacity(), 10);
    array.RemoveAll();  // not owning: nothing deleted
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(array.GetCapacity(), 0);
    // An array without OwnsItems leaves its items to the caller, so they are freed here after the
    // array has forgotten them.
    for (Counted* c : items)
        delete c;
}

// RemoveAt gives 1 when it removed an item and 0 for an empty array or an index outside it. An
// owning array deletes the removed item, and the later ones move down by one, so second is found
// at index 0 after first has gone.
TEST(CObjArray, RemoveAtRulesAndCurrentIndex)
{
    int deaths = 0;
    CObjArray owning(CObjArray::OwnsItems);
    EXPECT_EQ(owning.RemoveAt(0), 0);  // empty
    CObj* first = new Counted(&deaths);
    CObj* second = new Counted(&deaths);
    CObj* third = new Counted(&deaths);
    owning.Add(first);
    owning.Add(second);
    owning.Add(third);
    EXPECT_EQ(owning.RemoveAt(3), 0);
    EXPECT_EQ(owning.RemoveAt(-1), 0);
    EXPECT_EQ(owning.GetCurrentIndex(), 2);
    EXPECT_EQ(owning.RemoveAt(2), 1);  // the current item: the index follows the new last
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(owning.GetCurrentIndex(), 1);
    EXPECT_EQ(owning.RemoveAt(0), 1);
    EXPECT_EQ(owning.GetAt(0), second);
    EXPECT_EQ(owning.RemoveAt(0), 1);
    // -1 is the current index of an array that has become empty.
    EXPECT_EQ(owning.GetCurrentIndex(), -1);
    EXPECT_EQ(deaths, 3);  // each exactly once
}

// DeleteAll deletes the items even when the array was not built as owning, which sets it apart
// from RemoveAll. It gives 0 when there is no storage and 1 otherwise, and a null item is passed
// over.
TEST(CObjArray, DeleteAllDeletesEachItemOnceWhateverTheFlags)
{
    int deaths = 0;
    {
        CObjArray owning(CObjArray::OwnsItems);
        EXPECT_EQ(owning.DeleteAll(), 0);  // no storage yet
        owning.Add(new Counted(&deaths));
        owning.Add(nullptr);
        owning.Add(new Counted(&deaths));
        EXPECT_EQ(owning.DeleteAll(), 1);
        EXPECT_EQ(owning.GetCount(), 0);
    }
    // Checked after the array's own destructor has run: still two, so the destructor doesn't
    // delete again what DeleteAll has already deleted.
    EXPECT_EQ(deaths, 2);
    CObjArray plain;
    plain.Add(new Counted(&deaths));
    EXPECT_EQ(plain.DeleteAll(), 1);
    EXPECT_EQ(deaths, 3);
}

TEST(CObjArray, ShrinkingArrayDropsWholeSteps)
{
    int deaths = 0;
    std::vector<Counted> items;
    // Without the reservation the vector would move its elements as it grows, leaving the array
    // with dangling pointers and adding destructions to the count.
    items.reserve(5);
    CObjArray array(CObjArray::Shrinks);
    for (int i = 0; i < 5; ++i) {
        items.emplace_back(&deaths);
        array.Add(&items.back());
    }
    EXPECT_EQ(array.Reserve(15), 1);
    // A smaller request than the present capacity is refused with 0 and changes nothing; only a
    // removal shrinks this array.
    EXPECT_EQ(array.Reserve(3), 0);
    EXPECT_EQ(array.GetCapacity(), 15);
    EXPECT_EQ(array.RemoveAt(1), 1);
    // Four items and the spare slot need five places, so the capacity falls from 15 to 5 in one
    // removal and not by a single step.
    EXPECT_EQ(array.GetCapacity(), 5);
    EXPECT_EQ(array.GetCount(), 4);
    EXPECT_EQ(array.GetAt(1), &items[2]);
    EXPECT_EQ(deaths, 0);
    array.RemoveAll();
}

// Pop hands the item to the caller, who must delete it; what is still on the stack belongs to the
// stack and is deleted with it. An empty stack pops null.
TEST(CObjStack, PopAndDestruction)
{
    int deaths = 0;
    {
        CObjStack stack;
        EXPECT_EQ(stack.Pop(), nullptr);
        CObj* a = new Counted(&deaths);
        CObj* b = new Counted(&deaths);
        CObj* c = new Counted(&deaths);
        stack.Add(a);
        stack.Add(b);
        stack.Add(c);
        CObj* popped = stack.Pop();
        EXPECT_EQ(popped, c);
        EXPECT_EQ(stack.GetCount(), 2);
        EXPECT_EQ(deaths, 0);
        delete popped;
        EXPECT_EQ(deaths, 1);
    }
    EXPECT_EQ(deaths, 3);  // the two still pushed die with the stack
}

// With 1 as its second argument the list deletes its items when destroyed. GetAt gives the item's
// own type, so deaths_ is reached without a cast, while the class number stays that of CObjArray.
TEST(CmArray, OwningListDeletesItsItems)
{
    int deaths = 0;
    {
        CmArray<Counted, 1> list;
        list.Add(new Counted(&deaths));
        list.Add(new Counted(&deaths));
        EXPECT_EQ(list.GetAt(1)->deaths_, &deaths);
        EXPECT_EQ(list.GetClassIdentification(), 20030100ul);
    }
    EXPECT_EQ(deaths, 2);
}
