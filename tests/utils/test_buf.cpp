/*
 * Tests the handle-based ring buffer of qvutils in both modes: 1 takes only what fits and 2 drops
 * the oldest bytes. Table cases run adds and discards and check each return, then the used and
 * free counts, a peek and a draining get. Separate tests cover repeated peeks, resizing a wrapped
 * buffer, rejected arguments and closing handles that are not open.
 */
#include "qvutils.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Inclusive at both ends: range(5, 12) is the 8 bytes 5..12.
Bytes range(uint8_t first, uint8_t last)
{
    Bytes b(last - first + 1);
    std::iota(b.begin(), b.end(), first);
    return b;
}

// Closes on scope exit and converts to QV_BUF, so it can be passed straight to the qv_buf calls.
struct Handle {
    QV_BUF buf;
    Handle(uint8_t mode, uint32_t size) : buf(qv_buf_open(mode, size)) {}
    ~Handle() { qv_buf_close(buf); }
    operator QV_BUF() const { return buf; }
};

Bytes peekAll(QV_BUF buf)
{
    // Four spare bytes: since get returns min(length, used), the resize trims to what was really
    // stored, and remove 0 leaves it in place.
    Bytes out(qv_buf_getused(buf) + 4);
    out.resize(qv_buf_get(buf, out.data(), static_cast<uint32_t>(out.size()), 0));
    return out;
}

// One step on a buffer: add bytes, or discard a count; with the result expected.
struct Step {
    Bytes add;
    uint32_t discard = 0;
    uint32_t result;
};

struct RingCase {
    const char *name;
    uint8_t mode;
    uint32_t size;
    std::vector<Step> steps;
    Bytes content;  // oldest first, after the steps
};

// Step picks the call by add being empty, so add builds only non-empty steps and drop builds
// discards.
Step add(Bytes b, uint32_t result) { return Step{std::move(b), 0, result}; }
Step drop(uint32_t count, uint32_t result) { return Step{{}, count, result}; }

class RingCases : public ::testing::TestWithParam<RingCase> {};

TEST_P(RingCases, StepsGiveResultsAndContent)
{
    const RingCase &c = GetParam();
    Handle buf(c.mode, c.size);
    ASSERT_NE(buf.buf, nullptr);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step &s = c.steps[i];
        // An empty add selects discard, so a zero-byte add cannot be written as a step.
        const uint32_t got = s.add.empty()
                                 ? qv_buf_discard(buf, s.discard)
                                 : qv_buf_add(buf, s.add.data(), static_cast<uint32_t>(s.add.size()));
        EXPECT_EQ(got, s.result) << "step " << i;
    }
    EXPECT_EQ(qv_buf_getused(buf), c.content.size());
    EXPECT_EQ(qv_buf_getfree(buf), c.size - c.content.size());
    // A peek leaves everything in place; a get with removal then returns the same and empties.
    EXPECT_EQ(peekAll(buf), c.content);
    // Two more bytes than capacity, so the count is limited by the content, not by the
    // destination.
    Bytes taken(c.size + 2);
    taken.resize(qv_buf_get(buf, taken.data(), static_cast<uint32_t>(taken.size()), 1));
    EXPECT_EQ(taken, c.content);
    EXPECT_EQ(qv_buf_getused(buf), 0u);
    EXPECT_EQ(qv_buf_getfree(buf), c.size);
}

// Traces: KeepTakesOnlyWhatFits offers 5 with 2 free, keeps 7 and 8 and returns 2.
// KeepWrapsInOrder drops 1..4, then 7..12 fill positions 6,7,0..3. OverwriteDropsOldest adds 4
// with 2 free, so the head moves 2 and the call still returns the full 4.
// OverwriteLargerThanBuffer keeps only the last 8 of 12. OverwriteWrapped holds 6 at position 5,
// fills the 7 free slots, then 14..16 overwrite 6,7,8 and the head wraps to 0, leaving 9..16.
INSTANTIATE_TEST_SUITE_P(
    Ring, RingCases,
    ::testing::Values(
        RingCase{"KeepTakesOnlyWhatFits", 1, 8, {add(range(1, 6), 6), add(range(7, 11), 2)}, range(1, 8)},
        RingCase{"KeepExactlyFull", 1, 8, {add(range(1, 8), 8), add({9}, 0)}, range(1, 8)},
        RingCase{"KeepWrapsInOrder", 1, 8, {add(range(1, 6), 6), drop(4, 4), add(range(7, 12), 6)},
                 range(5, 12)},
        RingCase{"KeepRefillAfterEmptying", 1, 4, {add(range(1, 3), 3), drop(3, 3), add(range(4, 7), 4)},
                 range(4, 7)},
        RingCase{"DiscardAllReturnsUsed", 1, 8, {add(range(1, 5), 5), drop(100, 5)}, {}},
        RingCase{"DiscardPartAndZero", 1, 8, {add(range(1, 5), 5), drop(0, 0), drop(2, 2)}, range(3, 5)},
        RingCase{"OverwriteDropsOldest", 2, 8, {add(range(1, 6), 6), add(range(7, 10), 4)}, range(3, 10)},
        RingCase{"OverwriteFullThenOne", 2, 8, {add(range(1, 8), 8), add({9}, 1)}, range(2, 9)},
        RingCase{"OverwriteLargerThanBuffer", 2, 8, {add(range(1, 3), 3), add(range(1, 12), 12)},
                 range(5, 12)},
        RingCase{"OverwriteExactSize", 2, 8, {add({42}, 1), add(range(1, 8), 8)}, range(1, 8)},
        RingCase{"OverwriteWrapped", 2, 8,
                 {add(range(1, 6), 6), drop(5, 5), add(range(7, 13), 7), add(range(14, 16), 3)},
                 range(9, 16)}),
    [](const ::testing::TestParamInfo<RingCase> &info) { return info.param.name; });

TEST(Ring, PeekTwiceGivesSameBytes)
{
    Handle buf(1, 8);
    const Bytes in = range(1, 5);
    qv_buf_add(buf, in.data(), 5);
    uint8_t a[3] = {}, b[3] = {};
    // A peek (remove 0) reads the oldest bytes again each time and leaves used at 5.
    EXPECT_EQ(qv_buf_get(buf, a, 3, 0), 3u);
    EXPECT_EQ(qv_buf_get(buf, b, 3, 0), 3u);
    EXPECT_EQ(Bytes(a, a + 3), range(1, 3));
    EXPECT_EQ(Bytes(b, b + 3), range(1, 3));
    EXPECT_EQ(qv_buf_getused(buf), 5u);
}

TEST(Ring, SetSizeKeepsOldestBytesInOrder)
{
    Handle buf(1, 8);
    const Bytes in = range(1, 12);
    qv_buf_add(buf, in.data(), 6);
    qv_buf_discard(buf, 4);
    // The buffer holds 5..12 with its head at position 4, so setsize has to copy across the wrap.
    qv_buf_add(buf, in.data() + 6, 6);  // 5..12, wrapped
    // The oldest 8 bytes are copied to the start of the new storage, leaving 8 free.
    EXPECT_EQ(qv_buf_setsize(buf, 16), 16u);
    EXPECT_EQ(peekAll(buf), range(5, 12));
    EXPECT_EQ(qv_buf_getfree(buf), 8u);
    // Shrinking keeps the oldest bytes, 5..7, and drops the newer ones.
    EXPECT_EQ(qv_buf_setsize(buf, 3), 3u);
    EXPECT_EQ(peekAll(buf), range(5, 7));
    // A size of 0 is refused with 0, and storage and content stay as they were.
    EXPECT_EQ(qv_buf_setsize(buf, 0), 0u);
    EXPECT_EQ(peekAll(buf), range(5, 7));
}

TEST(Ring, OpenRejectsBadModeAndSize)
{
    // Modes 0 and 3 and a size of 0 in either valid mode must all give a null handle.
    for (auto [mode, size] : {std::pair<uint8_t, uint32_t>{0, 8}, {3, 8}, {1, 0}, {2, 0}})
        EXPECT_EQ(qv_buf_open(mode, size), nullptr) << int(mode) << " " << size;
}

TEST(Ring, BadArgumentsReturnZeroAndChangeNothing)
{
    uint8_t byte = 7;
    EXPECT_EQ(qv_buf_setsize(nullptr, 8), 0u);
    EXPECT_EQ(qv_buf_getused(nullptr), 0u);
    EXPECT_EQ(qv_buf_getfree(nullptr), 0u);
    EXPECT_EQ(qv_buf_get(nullptr, &byte, 1, 1), 0u);
    EXPECT_EQ(qv_buf_discard(nullptr, 1), 0u);
    EXPECT_EQ(qv_buf_add(nullptr, &byte, 1), 0u);
    qv_buf_close(nullptr);

    Handle buf(1, 4);
    EXPECT_EQ(qv_buf_add(buf, nullptr, 1), 0u);
    EXPECT_EQ(qv_buf_add(buf, &byte, 0), 0u);
    EXPECT_EQ(qv_buf_getused(buf), 0u);
    // Nothing stored yet, so a get has nothing to return.
    EXPECT_EQ(qv_buf_get(buf, &byte, 1, 1), 0u);  // empty
    qv_buf_add(buf, &byte, 1);
    // The byte stays in place when the destination is null or the length is zero.
    EXPECT_EQ(qv_buf_get(buf, nullptr, 1, 1), 0u);
    EXPECT_EQ(qv_buf_get(buf, &byte, 0, 1), 0u);
    EXPECT_EQ(qv_buf_getused(buf), 1u);
}

TEST(Ring, CloseOfAHandleNotOpenDoesNothing)
{
    QV_BUF buf = qv_buf_open(1, 8);
    ASSERT_NE(buf, nullptr);
    qv_buf_close(buf);
    // The first close took the handle off the list, so the second finds nothing and frees nothing.
    qv_buf_close(buf);  // a second close must not free it again
    alignas(16) unsigned char foreign[64] = {};
    // Never read: close only compares the pointer against the list of open handles.
    qv_buf_close(reinterpret_cast<QV_BUF>(foreign));
    // The list still works for buffers opened afterwards.
    Handle other(1, 4);
    const uint8_t byte = 3;
    EXPECT_EQ(qv_buf_add(other, &byte, 1), 1u);
}

}  // namespace
