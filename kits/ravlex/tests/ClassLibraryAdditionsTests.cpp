// StringBuilder, BitConverter, MD5 and SHA-1, Char classification, Interlocked and Monitor.
#include "kits/ravlex/BitConverter.h"
#include "kits/ravlex/CharInfo.h"
#include "kits/ravlex/HashAlgorithm.h"
#include "kits/ravlex/Interlocked.h"
#include "kits/ravlex/StringBuilder.h"
#include "kits/ravlex/tests/ScriptErrorText.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace ravlex;
using ravlex_test::BytesOf;
using ravlex_test::RaisedBy;

// One builder runs through the whole test, so each expected text rests on every edit before it.
// The edits chain because they hand the builder back. The raising calls come last, once Clear has
// emptied the text, so that even index 0 lies outside it.
TEST(StringBuilder, EditsTheTextInPlaceAndRaisesOutsideIt)
{
    StringBuilder* builder = New<StringBuilder>(StringNew("score"));
    // Append with a count repeats the character: ':' and ' ', then -42, three '!' and 1.5 turn
    // "score" into "score: -42!!!1.5".
    builder->Append(u':')->Append(u' ')->AppendInt32(-42)->Append(u'!', 3)->AppendSingle(1.5f);
    EXPECT_EQ(StringToUtf8(builder->ToString()), "score: -42!!!1.5");
    builder->Insert(0, StringNew("["))->Append(u']');
    // From "[score: -42!!!1.5]", Remove(1, 5) takes the five letters after the bracket. The text
    // replacement then shrinks "!!!" to "?", and the character replacement turns that into "#",
    // which leaves 11 characters.
    builder->Remove(1, 5)->Replace(StringNew("!!!"), StringNew("?"))->Replace(u'?', u'#');
    EXPECT_EQ(StringToUtf8(builder->ToString()), "[: -42#1.5]");
    EXPECT_EQ(builder->Length(), 11);
    EXPECT_EQ(builder->get_Chars(1), u':');
    // Shortening cuts the tail and leaves "[: ". AppendLine then adds "x" and a single line feed,
    // with no carriage return, so the length is 5 and the 100 appends below bring it to 105.
    builder->SetLength(3);
    builder->AppendLine(StringNew("x"));
    EXPECT_EQ(StringToUtf8(builder->ToString()), "[: x\n");
    for (int i = 0; i < 100; ++i)
        builder->Append(u'a'); // grows past its first capacity
    EXPECT_EQ(builder->Length(), 105);
    EXPECT_EQ(StringToUtf8(builder->Clear()->ToString()), "");

    EXPECT_EQ(RaisedBy([&] { builder->get_Chars(0); }), "IndexOutOfRangeException: Index was outside the bounds of the array.");
    EXPECT_EQ(RaisedBy([&] { builder->Remove(0, 1); }),
              "ArgumentOutOfRangeException: Index was out of range. Must be non-negative and less than the size of the collection.");
    // The builder is empty here, so position 1 already lies past its end.
    EXPECT_EQ(RaisedBy([&] { builder->Insert(1, StringNew("a")); }),
              "ArgumentOutOfRangeException: Index was out of range. Must be non-negative and less than the size of the collection.");
    // Empty search text is refused even though the builder holds nothing to search.
    EXPECT_EQ(RaisedBy([&] { builder->Replace(StringNew(""), StringNew("a")); }),
              "ArgumentException: String cannot be of zero length.\nParameter name: oldValue");
}

TEST(BitConverter, BytesInLittleEndianOrderAndHexText)
{
    EXPECT_EQ(StringToUtf8(BitConverter::ToString(BitConverter::GetBytesInt32(0x0A0B0C0D))), "0D-0C-0B-0A");
    // 1.0f has the bit pattern 0x3F800000 and -2.0 has 0xC000000000000000. With the lowest byte
    // first, the sign and exponent end up in the last bytes of the text.
    EXPECT_EQ(StringToUtf8(BitConverter::ToString(BitConverter::GetBytesSingle(1.0f))), "00-00-80-3F");
    EXPECT_EQ(StringToUtf8(BitConverter::ToString(BitConverter::GetBytesDouble(-2.0))), "00-00-00-00-00-00-00-C0");
    // -2 is 0xFFFE in 16 bits, so the low byte FE comes first.
    EXPECT_EQ(StringToUtf8(BitConverter::ToString(BitConverter::GetBytesInt16(-2))), "FE-FF");
    EXPECT_EQ(StringToUtf8(BitConverter::ToString(BitConverter::GetBytesBoolean(true))), "01");
    EXPECT_EQ(StringToUtf8(BitConverter::ToString(NewArray<uint8_t>(0))), "");
    // Byte i holds i + 1, so an expected value shows directly which offsets were read.
    ArrayOf<uint8_t>* bytes = BytesOf(std::string_view("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9));
    // Offset 1 covers the bytes 02 03 04 05. The first one read is the lowest, which gives
    // 0x05040302.
    EXPECT_EQ(BitConverter::ToInt32(bytes, 1), 0x05040302);
    // Offset 7 is the last one at which two bytes still fit into nine.
    EXPECT_EQ(BitConverter::ToUInt16(bytes, 7), 0x0908);
    EXPECT_EQ(BitConverter::ToInt64(bytes, 0), 0x0807060504030201);
    EXPECT_EQ(BitConverter::ToDouble(BitConverter::GetBytesDouble(3.25), 0), 3.25);
    EXPECT_EQ(BitConverter::Int64BitsToDouble(BitConverter::DoubleToInt64Bits(-0.5)), -0.5);
    // Start 2 and length 3 pick the third to the fifth byte.
    EXPECT_EQ(StringToUtf8(BitConverter::ToString(bytes, 2, 3)), "03-04-05");
    // Two different mistakes raise two different errors. Index 6 lies inside the nine bytes, but
    // an int there would need offsets 6 to 9. Index 9 equals the length, so the start itself is
    // out of range.
    EXPECT_EQ(RaisedBy([&] { BitConverter::ToInt32(bytes, 6); }),
              "ArgumentException: Destination array is not long enough to copy all the items in the collection. Check "
              "array index and length.");
    EXPECT_EQ(RaisedBy([&] { BitConverter::ToInt32(bytes, 9); }),
              "ArgumentOutOfRangeException: Index was out of range. Must be non-negative and less than the size of the "
              "collection.\nParameter name: startIndex");
    EXPECT_EQ(RaisedBy([] { BitConverter::ToInt32(nullptr, 0); }), "ArgumentNullException: Value cannot be null.\nParameter name: value");
}

// Both hash objects are reused for every input, so a right digest also shows that the input before
// it left no state behind.
TEST(HashAlgorithm, Md5AndSha1MatchTheirPublishedTestVectors)
{
    struct DigestCase {
        const char* input;
        const char* md5;
        const char* sha1;
    };
    const DigestCase cases[] = {
        {"", "D4-1D-8C-D9-8F-00-B2-04-E9-80-09-98-EC-F8-42-7E", "DA-39-A3-EE-5E-6B-4B-0D-32-55-BF-EF-95-60-18-90-AF-D8-07-09"},
        {"abc", "90-01-50-98-3C-D2-4F-B0-D6-96-3F-7D-28-E1-7F-72", "A9-99-3E-36-47-06-81-6A-BA-3E-25-71-78-50-C2-6C-9C-D0-D8-9D"},
        {"The quick brown fox jumps over the lazy dog", "9E-10-7D-9D-37-2B-B6-82-6B-D8-1D-35-42-A4-19-D6",
         "2F-D4-E1-C6-7A-2D-28-FC-ED-84-9E-E1-BB-76-E7-39-1B-93-EB-12"},
    };
    MD5* md5 = MD5::Create();
    SHA1* sha1 = SHA1::Create();
    for (const DigestCase& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(StringToUtf8(BitConverter::ToString(md5->ComputeHash(BytesOf(c.input)))), c.md5);
        EXPECT_EQ(StringToUtf8(BitConverter::ToString(sha1->ComputeHash(BytesOf(c.input)))), c.sha1);
    }
    // Offset 2 and count 3 pick "abc" out of the padding, so the digest must equal that of the
    // second case.
    EXPECT_EQ(StringToUtf8(BitConverter::ToString(md5->ComputeHash(BytesOf("xxabcxx"), 2, 3))), cases[1].md5);
    // The object keeps the digest of its latest ComputeHash, which was the partial one just above.
    EXPECT_EQ(StringToUtf8(BitConverter::ToString(md5->get_Hash())), cases[1].md5);
    // The sizes are in bits: 16 bytes for MD5 and 20 for SHA-1.
    EXPECT_EQ(md5->get_HashSize(), 128);
    EXPECT_EQ(sha1->get_HashSize(), 160);
    // Offset 2 is valid on its own, but 2 + 2 reaches past the three bytes.
    EXPECT_EQ(RaisedBy([&] { md5->ComputeHash(BytesOf("abc"), 2, 2); }),
              "ArgumentException: Offset and length were out of bounds for the array or count is greater than the number "
              "of elements from index to the end of the source collection.");
}

TEST(CharInfo, ClassifiesAsciiAndOtherScripts)
{
    struct CharCase {
        char16_t unit;
        // The rows below are positional, so the order of these flags must stay as it is or the
        // rows must change with it. Letter-or-digit has no column, since the loop derives it from
        // the first two.
        bool letter, digit, upper, lower, punctuation, whiteSpace;
    };
    // A letter need not have a case: the Hiragana row is neither upper nor lower. The surrogate
    // half is in none of the classes, because it is only part of a character.
    const CharCase cases[] = {
        {u'a', true, false, false, true, false, false},
        {u'Z', true, false, true, false, false, false},
        {u'7', false, true, false, false, false, false},
        {u' ', false, false, false, false, false, true},
        {u'\t', false, false, false, false, false, true},
        {u'!', false, false, false, false, true, false},
        {u'$', false, false, false, false, false, false}, // a symbol, no punctuation
        {u'\u00E9', true, false, false, true, false, false},  // é
        {u'\u0416', true, false, true, false, false, false},  // Cyrillic capital Zhe
        {u'\u0663', false, true, false, false, false, false}, // Arabic-Indic three
        {u'\u3042', true, false, false, false, false, false}, // Hiragana a
        {u'\u00A0', false, false, false, false, false, true}, // no-break space
        {u'\u1680', false, false, false, false, false, true}, // Ogham space mark
        {u'\u202F', false, false, false, false, false, true}, // narrow no-break space
        {u'\u205F', false, false, false, false, false, true}, // medium mathematical space
        {char16_t{0xD800}, false, false, false, false, false, false}, // a surrogate half
    };
    for (const CharCase& c : cases) {
        // The code is traced as a number, since spaces and a surrogate half would be unreadable in
        // a failure message.
        SCOPED_TRACE(static_cast<int>(c.unit));
        EXPECT_EQ(CharIsLetter(c.unit), c.letter);
        EXPECT_EQ(CharIsDigit(c.unit), c.digit);
        EXPECT_EQ(CharIsLetterOrDigit(c.unit), c.letter || c.digit);
        EXPECT_EQ(CharIsUpper(c.unit), c.upper);
        EXPECT_EQ(CharIsLower(c.unit), c.lower);
        EXPECT_EQ(CharIsPunctuation(c.unit), c.punctuation);
        EXPECT_EQ(CharIsWhiteSpace(c.unit), c.whiteSpace);
    }
    // The value comes from the character's numeric meaning and not from its distance to '0'. -1
    // stands for a character without one.
    EXPECT_EQ(CharGetNumericValue(u'\u0663'), 3);
    EXPECT_EQ(CharGetNumericValue(u'x'), -1);
    const std::u16string hexDigits = u"0123456789abcdefABCDEF";
    // Runs parallel to hexDigits: ten digits, six lower-case letters, then six upper-case letters
    // with the same values 10 to 15.
    const int32_t hexValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < hexDigits.size(); ++i)
        EXPECT_EQ(CharHexDigitValue(hexDigits[i]), hexValues[i]) << static_cast<int>(hexDigits[i]);
    // These are mostly the neighbours of the accepted ranges: '/' and ':' enclose the digits,
    // while '@' and '`' precede 'A' and 'a', and 'G' and 'g' follow 'F' and 'f'. U+FF10 is a
    // full-width zero, a digit but not a hex digit here.
    for (const char16_t other : {u'g', u'G', u'/', u':', u'@', u'`', u'x', u'\uFF10'})
        EXPECT_EQ(CharHexDigitValue(other), -1) << static_cast<int>(other);
    EXPECT_TRUE(CharIsSurrogate(char16_t{0xDC00}));
    EXPECT_EQ(RaisedBy([] { CharAt(StringNew("ab"), 2); }),
              "ArgumentOutOfRangeException: Index was out of range. Must be non-negative and less than the size of the "
              "collection.\nParameter name: index");
}

TEST(Interlocked, UpdatesFromManyThreadsAreNotLost)
{
    // Both totals are plain integers shared by reference. While the threads run, only the
    // interlocked calls may touch them.
    int32_t counter = 0;
    int64_t total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) {
                InterlockedIncrement(counter);
                InterlockedAdd(total, int64_t{3});
            }
        });
    // The joins must come before the plain reads below: they order every thread's updates ahead of
    // them. Four threads of 10000 rounds give 40000, and adding 3 each time gives 120000.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 40000);
    EXPECT_EQ(total, 120000);
    // Decrement answers the new value, whereas Exchange and CompareExchange answer the value that
    // was there before.
    EXPECT_EQ(InterlockedDecrement(counter), 39999);
    EXPECT_EQ(InterlockedExchange(counter, 5), 39999);
    // The new value comes before the one compared with: the counter holds 5, not 4, so 9 is not
    // stored. The next call compares with 5 and stores it.
    EXPECT_EQ(InterlockedCompareExchange(counter, 9, 4), 5); // no match: unchanged
    EXPECT_EQ(InterlockedCompareExchange(counter, 9, 5), 5);
    EXPECT_EQ(counter, 9);
    int32_t top = INT32_MAX;
    EXPECT_EQ(InterlockedAdd(top, 1), INT32_MIN); // wraps
}

TEST(Monitor, LockIsReentrantExclusiveAndCheckedOnExit)
{
    // The builder serves only as an object to lock on; its text plays no part.
    Object* guard = New<StringBuilder>();
    EXPECT_EQ(RaisedBy([&] { MonitorExit(guard); }),
              "SynchronizationLockException: Object synchronization method was called from an unsynchronized block of code.");
    EXPECT_EQ(RaisedBy([] { MonitorEnter(nullptr); }), "ArgumentNullException: Value cannot be null.\nParameter name: obj");
    {
        // The second lock on the same thread would block forever if the monitor were not
        // re-entrant.
        MonitorLock outer(guard);
        MonitorLock inner(guard);
        EXPECT_TRUE(MonitorIsEntered(guard));
        // Starts as true, so that the false expected below can only come from the failed attempt.
        bool otherGotIt = true;
        // The attempt needs a thread of its own, since the owner would simply re-enter. A timeout
        // of 0 asks once without waiting, so the join cannot hang while this thread keeps the
        // lock.
        std::thread other([&] { otherGotIt = MonitorTryEnter(guard, 0); });
        other.join();
        EXPECT_FALSE(otherGotIt);
    }
    // Holds only if both scoped locks gave back their level at the end of the block.
    EXPECT_FALSE(MonitorIsEntered(guard));

    // Unsynchronised read-modify-write under the lock from several threads.
    int32_t shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                // The lock has to span the read and the write. Otherwise two threads could both
                // see 5 and both store 6, and the total would fall short of 4 * 2000.
                MonitorLock lock(guard);
                const int32_t seen = shared;
                shared = seen + 1;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(shared, 8000);
}

TEST(Monitor, WaitGivesTheLockUpUntilPulsedAndTakesItBackAsHeld)
{
    Object* guard = New<StringBuilder>();
    const char* const notHeld =
        "SynchronizationLockException: Object synchronization method was called from an unsynchronized block of code.";
    // Even a wait of 0 milliseconds demands that the caller holds the lock.
    EXPECT_EQ(RaisedBy([&] { MonitorWait(guard, 0); }), notHeld);
    EXPECT_EQ(RaisedBy([&] { MonitorPulse(guard); }), notHeld);
    EXPECT_EQ(RaisedBy([&] { MonitorPulseAll(guard); }), notHeld);
    EXPECT_EQ(RaisedBy([] { MonitorWait(nullptr); }), "ArgumentNullException: Value cannot be null.\nParameter name: obj");
    // The lock is held here so that the bad timeout is the only thing to complain about. The
    // exception leaves through the scoped lock, which must release the monitor on the way, as the
    // check after it confirms.
    EXPECT_EQ(RaisedBy([&] {
                  MonitorLock lock(guard);
                  MonitorWait(guard, -2);
              }),
              "ArgumentOutOfRangeException: Argument must be -1, 0 or positive.\nParameter name: millisecondsTimeout");
    EXPECT_FALSE(MonitorIsEntered(guard));

    // Unpulsed, a timed wait answers false and holds the monitor again, re-entries included.
    MonitorEnter(guard);
    // Entered twice, so the wait has two levels to give up and restore. The two exits below must
    // both succeed and the third must raise, which proves that the depth came back as 2.
    MonitorEnter(guard);
    EXPECT_FALSE(MonitorWait(guard, 1));
    EXPECT_TRUE(MonitorIsEntered(guard));
    MonitorExit(guard);
    MonitorExit(guard);
    EXPECT_EQ(RaisedBy([&] { MonitorExit(guard); }), notHeld);

    // Three waiters, each queued before the next starts: Pulse wakes them longest-waiting first, PulseAll the
    // rest. A waiter is queued once it has said so under the lock, since Wait queues it before letting go.
    int32_t queued = 0;
    // Gets one letter for each waiter woken by a pulse, or '?' for a wait that ended without one.
    // It is read and written under the lock until the waiters have been joined.
    std::string wakeOrder;
    std::vector<std::thread> waiters;
    // Polls a condition on the shared state. The lock is dropped between two looks, because the
    // threads that are to make the condition true need it themselves.
    auto untilUnderLock = [&](auto condition) {
        for (;;) {
            {
                MonitorLock lock(guard);
                if (condition())
                    return;
            }
            std::this_thread::yield();
        }
    };
    for (char name : {'a', 'b', 'c'}) {
        // The name is captured by value, since the loop variable moves on while the thread still
        // runs.
        waiters.emplace_back([&, name] {
            MonitorLock lock(guard);
            ++queued;
            // Wait returns with the lock held again, so the append below needs no further
            // protection.
            const bool pulsed = MonitorWait(guard);
            wakeOrder += pulsed ? name : '?';
        });
        const int32_t expected = static_cast<int32_t>(waiters.size());
        // Seeing the count under the lock means that the new waiter has let go of it, and that
        // happens only inside Wait. The next thread therefore starts behind it in the queue.
        untilUnderLock([&] { return queued == expected; });
    }
    {
        MonitorLock lock(guard);
        // The woken waiter cannot go on until this block releases the lock.
        MonitorPulse(guard);
    }
    // Each woken waiter must have written its letter before the next pulse. With two of them awake
    // at once, the order in which they got the lock would not be settled.
    untilUnderLock([&] { return wakeOrder.size() == 1; });
    {
        MonitorLock lock(guard);
        MonitorPulse(guard);
    }
    untilUnderLock([&] { return wakeOrder.size() == 2; });
    {
        MonitorLock lock(guard);
        // Only the third waiter is left by now, so waking all of them still gives one definite
        // order.
        MonitorPulseAll(guard);
        MonitorPulse(guard); // nobody left: nothing happens
    }
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(wakeOrder, "abc");
    EXPECT_FALSE(MonitorIsEntered(guard));

    // A producer and a consumer handing items over one at a time.
    int32_t slot = 0;
    // A slot of 0 means empty, which is why the items handed over start at 1.
    int64_t consumed = 0;
    std::thread consumer([&] {
        for (int i = 0; i < 200; ++i) {
            MonitorLock lock(guard);
            // The condition is tested before the first wait, because a pulse sent while nobody
            // waits is lost, and again after each wake-up, because waking alone does not prove
            // that an item is there.
            while (slot == 0)
                MonitorWait(guard);
            consumed += slot;
            slot = 0;
            // One Pulse is enough: only the producer and the consumer use the guard now, so at
            // most one thread can be waiting.
            MonitorPulse(guard);
        }
    });
    for (int32_t i = 1; i <= 200; ++i) {
        MonitorLock lock(guard);
        while (slot != 0)
            MonitorWait(guard);
        slot = i;
        MonitorPulse(guard);
    }
    // The sum may be read without the lock only after the join. The items 1 to 200 add up to
    // 20100.
    consumer.join();
    EXPECT_EQ(consumed, 200 * 201 / 2);
}
