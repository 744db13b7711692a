// Global memory blocks: contents, lock counts, reallocation, freeing, the
// allocation-failure hook and the count of live blocks.
#include <cstring>

#include "kernel_test.h"

namespace kernel_test {
namespace {

TEST_F(KernelTest, BlocksStartZeroedAndKeepTheirContentsWhenResized) {
    size_t before = plat::LiveGlobalBlocks();
    HGLOBAL h = GlobalAlloc(GHND, 140);
    ASSERT_TRUE(h);
    EXPECT_EQ(plat::LiveGlobalBlocks(), before + 1);
    EXPECT_EQ(GlobalSize(h), 140u);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 140; ++i) ASSERT_EQ(p[i], 0) << i;
    for (int i = 0; i < 140; ++i) p[i] = static_cast<uint8_t>(i + 1);
    GlobalUnlock(h);

    // Grown by 10 entries, as the library list grows: the old bytes stay,
    // the new ones are zero, the handle is the same.
    ASSERT_EQ(GlobalReAlloc(h, 280, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 280u);
    p = static_cast<uint8_t*>(GlobalLock(h));
    for (int i = 0; i < 140; ++i) ASSERT_EQ(p[i], i + 1) << i;
    for (int i = 140; i < 280; ++i) ASSERT_EQ(p[i], 0) << i;
    GlobalUnlock(h);

    ASSERT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 10u);
    ASSERT_EQ(GlobalReAlloc(h, 20, GMEM_MOVEABLE), h);  // grown again: what came back is zero
    p = static_cast<uint8_t*>(GlobalLock(h));
    EXPECT_EQ(p[9], 10);
    EXPECT_EQ(p[10], 0);
    GlobalUnlock(h);

    EXPECT_FALSE(GlobalFree(h));
    EXPECT_EQ(plat::LiveGlobalBlocks(), before);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), h);  // freed twice: refused
}

TEST_F(KernelTest, LocksAreCountedAndALockedBlockStaysPut) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 64);
    ASSERT_TRUE(h);
    void* first = GlobalLock(h);
    void* second = GlobalLock(h);
    EXPECT_EQ(first, second);
    EXPECT_EQ(GlobalFlags(h) & 0xFF, 2u);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DDESHARE);
    EXPECT_EQ(GlobalFree(h), h);  // locked: not freed
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), HGLOBAL());  // cannot move while locked
    EXPECT_EQ(GlobalSize(h), 64u);
    EXPECT_EQ(GlobalReAlloc(h, 32, GMEM_MOVEABLE), h);  // shrinking stays in place
    EXPECT_EQ(GlobalLock(h), first);
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));  // never below zero
    EXPECT_EQ(GlobalFlags(h) & 0xFF, 0u);
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalHandle(h.v), h);
    EXPECT_FALSE(GlobalFree(h));

    // Fixed blocks need no lock and count none.
    HGLOBAL f = GlobalAlloc(GPTR, 8);
    EXPECT_NE(GlobalLock(f), nullptr);
    EXPECT_EQ(GlobalFlags(f) & 0xFF, 0u);
    EXPECT_FALSE(GlobalFree(f));
    EXPECT_EQ(GlobalAlloc(GHND, 64u * 1024 * 1024), HGLOBAL());  // beyond the interface's limit
}

TEST_F(KernelTest, TheFailHookMakesChosenAllocationsFail) {
    int calls = 0;
    plat::SetAllocFailHook([&](DWORD bytes, UINT) { return ++calls == 2 || bytes == 200; });
    size_t before = plat::LiveGlobalBlocks();
    HGLOBAL a = GlobalAlloc(GHND, 59 * 12);
    HGLOBAL b = GlobalAlloc(GHND, 200);  // the second call fails
    HGLOBAL c = GlobalAlloc(GHND, 100);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c);
    EXPECT_EQ(GlobalReAlloc(c, 200, GMEM_MOVEABLE), HGLOBAL());  // a reallocation asks too
    EXPECT_EQ(GlobalSize(c), 100u);
    EXPECT_EQ(plat::LiveGlobalBlocks(), before + 2);
    plat::SetAllocFailHook(nullptr);
    EXPECT_EQ(GlobalReAlloc(c, 200, GMEM_MOVEABLE), c);
    GlobalFree(a);
    GlobalFree(c);
    EXPECT_EQ(plat::LiveGlobalBlocks(), before);
}

}  // namespace
}  // namespace kernel_test
