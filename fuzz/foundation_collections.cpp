// Runs byte-chosen sequences of operations on an MArray and an MSortedArray, with indices
// near and beyond the ends and growth failures, and checks what must always hold: no object
// above highest, a sorted array sorted and without holes, nothing leaked or freed twice.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/marray.h"
#include "foundation/mints.h"
#include "foundation/msorted_array.h"
#include "foundation/mstring.h"
#include "platform/user/dialogs/message_box.h"

namespace {

// Reads the input as small numbers, 0 to 255. Past the end Next gives 0, so an operation cut short
// still gets its operands; AtEnd is asked only between operations.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return pos_ >= size_; }
    int Next() { return pos_ < size_ ? data_[pos_++] : 0; }
    // An index from −4 to 251: around both ends of small arrays and beyond the slot limit.
    int Index() { return Next() - 4; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Holes below the highest object are allowed, so the count may be smaller than highest + 1: with
// objects in slots 0 and 3 only, highest is 3 and Count 2. An empty collection has highest −1.
void CheckCollection(const MCollection& c)
{
    Check(c.GetHighest() >= -1 && c.GetHighest() <= c.GetLastIndex());
    for (int i = c.GetHighest() + 1; i <= c.GetLastIndex(); ++i)
        Check(c.At(i) == nullptr);
    Check(c.Count() <= c.GetHighest() + 1);
}

// Equal neighbours pass, as duplicates are allowed. The casts hold because the loop below adds
// nothing but MString objects to the sorted array.
void CheckSorted(const MSortedArray& a)
{
    CheckCollection(a);
    for (int i = 0; i <= a.GetHighest(); ++i) {
        Check(a.At(i) != nullptr);
        if (i > 0)
            Check(static_cast<const MString*>(a.At(i - 1))->View() <= static_cast<const MString*>(a.At(i))->View());
    }
}

// One of 21 texts: 8 gives "bbb" (1 + 8 % 3 letters, 'a' + 8 % 7), and 0 and 21 both give "a". So
// few texts make duplicates and successful searches common.
std::string TextOf(int b) { return std::string(1 + b % 3, static_cast<char>('a' + b % 7)); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ScopedMessageBoxHandler answer([](const MessageBoxRequest&) { return IDOK; });
    // Below the largest index a byte can give (251), so that refused growth is within reach of the
    // input.
    MCollection::SetSlotLimit(200);
    Bytes in(data, size);
    // Modes 0, 2 and 3; in mode 3 the objects belong to this pool.
    const int modes[] = {MCollection::kCloneAndDelete, MCollection::kTakeAndDelete, MCollection::kBorrow};
    const int mode = modes[in.Next() % 3];
    // Declared before the arrays and so destroyed after them: borrowed pointers stay valid until
    // both arrays are gone.
    std::vector<std::unique_ptr<MObject>> pool;
    // Only the taking mode hands ownership to the collection. In the other two the pool keeps the
    // object, whether the collection stores a clone or the pointer itself.
    auto object = [&](bool sortable, int b) -> MObject* {
        std::unique_ptr<MObject> made;
        if (sortable)
            made = std::make_unique<MString>(TextOf(b));
        else
            made = std::make_unique<MInts>(static_cast<std::int16_t>(b));
        if (mode == MCollection::kTakeAndDelete)
            return made.release();
        pool.push_back(std::move(made));
        return pool.back().get();
    };

    MArray array(in.Next() % 8, mode);
    MSortedArray sorted(in.Next() % 8, mode);
    // Each round takes two bytes, and a third where Index is called: 7, 5, 9 is MoveTo from slot 1
    // to slot 5.
    while (!in.AtEnd()) {
        const int op = in.Next() % 20;
        const int b = in.Next();
        switch (op) {
        case 0: array.Add(object(b % 2 == 0, b)); break;
        case 1: array.PutAt(object(b % 2 == 0, b), in.Index()); break;
        case 2: array.InsertAt(object(true, b), in.Index()); break;
        case 3: array.DeleteAt(b - 4); break;
        case 4: array.CloseGap(b - 4); break;
        case 5: array.RemoveAt(b - 4); break;
        case 6: array.Pack(); break;
        case 7: array.MoveTo(b - 4, in.Index()); break;
        case 8: array.MoveBefore(b - 4, in.Index()); break;
        case 9: {
            // A clone stored by CopyTo is the array's in the owning modes only.
            if (mode != MCollection::kBorrow)
                array.CopyTo(b - 4, in.Index());
            break;
        }
        case 10: array.InsertGap(b - 4); break;
        case 11: {
            MObject* o = b % 4 == 0   ? array.First()
                         : b % 4 == 1 ? array.Next()
                         : b % 4 == 2 ? array.Prev()
                                      : array.Last();
            Check(o == nullptr || o == array.At(array.GetCurrent()));
            break;
        }
        case 12: sorted.Add(object(true, b)); break;
        case 13: {
            MString probe(TextOf(b));
            sorted.Remove(&probe);
            break;
        }
        case 14: sorted.RemoveAt(b - 4); break;
        case 15: {
            // The probe itself is never in the array, so a hit must come from equal text, not from
            // the same pointer. Among duplicates any index will do.
            MString probe(TextOf(b));
            const int index = sorted.IndexOf(&probe);
            Check(index == -1 || static_cast<MString*>(sorted.At(index))->View() == probe.View());
            break;
        }
        case 16: {
            // An object of another type must never be found among strings.
            MInts probe(static_cast<std::int16_t>(b));
            Check(sorted.IndexOf(&probe) == -1);
            break;
        }
        case 17: {
            // DeleteAll frees the objects in borrow mode too, and the pool would then free them a
            // second time.
            if (mode != MCollection::kBorrow)
                array.DeleteAll();
            break;
        }
        // From −8 to 247, so zero and negative growth are tried as well.
        case 18: array.Grow(b - 8); break;
        case 19: {
            MArray copy(array);
            CheckCollection(copy);
            Check(copy.Count() == array.Count());
            if (mode == MCollection::kBorrow)
                copy.DeleteAll(); // its clones are nobody else's
            break;
        }
        }
        // Both arrays are checked after every operation, so a broken rule shows at the step that
        // broke it.
        CheckCollection(array);
        CheckSorted(sorted);
    }
    return 0;
}
