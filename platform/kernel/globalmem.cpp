// Global memory: blocks named by 16-bit handles.
//
// Each block is a host allocation behind a HandleTable handle. Moveable
// blocks count their locks (GlobalLock / GlobalUnlock); fixed blocks need
// no lock and never count one. Decisions worth knowing:
//   - every byte of a new block, and every byte a reallocation adds, is
//     zero whether or not GMEM_ZEROINIT was asked for, so that runs of a
//     program are identical from one to the next;
//   - a locked block cannot move: growing it beyond its allocation fails
//     (0, the block unchanged), since the pointer the program holds must
//     stay valid; shrinking it is done in place;
//   - GlobalFree of a locked block fails and returns the handle, as the
//     interface documents;
//   - a block is at most 16 MB, the interface's limit.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "kernel/kernel.h"

namespace plat {
namespace {

constexpr DWORD kMaxBlock = 16u * 1024 * 1024;

struct Block {
    uint8_t* data = nullptr;
    DWORD size = 0;
    DWORD capacity = 0;
    UINT flags = 0;
    unsigned locks = 0;
};

struct Heap {
    HandleTable<Block> table;
    std::mutex mutex;  // guards the blocks' fields and the hook
    AllocFailHook hook;
    size_t live = 0;
};

Heap& TheHeap() {
    static Heap* heap = new Heap;  // never destroyed: blocks may outlive static destructors
    return *heap;
}

bool HookSaysFail(Heap& h, DWORD bytes, UINT flags) {
    AllocFailHook hook;
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        hook = h.hook;
    }
    return hook && hook(bytes, flags);
}

}  // namespace

void SetAllocFailHook(AllocFailHook hook) {
    Heap& h = TheHeap();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.hook = std::move(hook);
}

size_t LiveGlobalBlocks() {
    Heap& h = TheHeap();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.live;
}

}  // namespace plat

using plat::Block;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    plat::Heap& h = plat::TheHeap();
    if (bytes > plat::kMaxBlock) return HGLOBAL();
    if (plat::HookSaysFail(h, bytes, flags)) return HGLOBAL();
    auto* b = new Block;
    b->data = static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1));
    if (!b->data) {
        delete b;
        return HGLOBAL();
    }
    b->size = b->capacity = bytes;
    b->flags = flags & (GMEM_MOVEABLE | GMEM_DISCARDABLE | GMEM_DDESHARE | GMEM_NOTIFY);
    uint16_t handle = h.table.Add(b);
    if (!handle) {
        std::free(b->data);
        delete b;
        return HGLOBAL();
    }
    std::lock_guard<std::mutex> lock(h.mutex);
    ++h.live;
    return HGLOBAL(handle);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
    plat::Heap& h = plat::TheHeap();
    Block* b = h.table.Get(mem.v);
    if (!b) return HGLOBAL();
    if (flags & GMEM_MODIFY) {
        std::lock_guard<std::mutex> lock(h.mutex);
        b->flags = (b->flags & ~(GMEM_DISCARDABLE)) | (flags & GMEM_DISCARDABLE);
        return mem;
    }
    if (bytes > plat::kMaxBlock) return HGLOBAL();
    if (plat::HookSaysFail(h, bytes, flags)) return HGLOBAL();
    std::lock_guard<std::mutex> lock(h.mutex);
    if (bytes <= b->capacity) {
        if (bytes > b->size) std::memset(b->data + b->size, 0, bytes - b->size);
        b->size = bytes;
        return mem;
    }
    if (b->locks > 0) return HGLOBAL();
    auto* grown = static_cast<uint8_t*>(std::realloc(b->data, bytes));
    if (!grown) return HGLOBAL();
    std::memset(grown + b->size, 0, bytes - b->size);
    b->data = grown;
    b->size = b->capacity = bytes;
    return mem;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    plat::Heap& h = plat::TheHeap();
    {
        Block* b = h.table.Get(mem.v);
        if (!b) return mem;
        std::lock_guard<std::mutex> lock(h.mutex);
        if (b->locks > 0) return mem;
    }
    Block* b = h.table.Remove(mem.v);
    if (!b) return mem;
    std::free(b->data);
    delete b;
    std::lock_guard<std::mutex> lock(h.mutex);
    --h.live;
    return HGLOBAL();
}

void FAR* GlobalLock(HGLOBAL mem) {
    plat::Heap& h = plat::TheHeap();
    Block* b = h.table.Get(mem.v);
    if (!b) return nullptr;
    std::lock_guard<std::mutex> lock(h.mutex);
    if ((b->flags & GMEM_MOVEABLE) && b->locks < 0xFF) ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    plat::Heap& h = plat::TheHeap();
    Block* b = h.table.Get(mem.v);
    if (!b) return FALSE;
    std::lock_guard<std::mutex> lock(h.mutex);
    if (b->locks > 0) --b->locks;
    return b->locks > 0 ? TRUE : FALSE;
}

DWORD GlobalSize(HGLOBAL mem) {
    plat::Heap& h = plat::TheHeap();
    Block* b = h.table.Get(mem.v);
    if (!b) return 0;
    std::lock_guard<std::mutex> lock(h.mutex);
    return b->size;
}

UINT GlobalFlags(HGLOBAL mem) {
    plat::Heap& h = plat::TheHeap();
    Block* b = h.table.Get(mem.v);
    if (!b) return 0;
    std::lock_guard<std::mutex> lock(h.mutex);
    return static_cast<UINT>((b->flags & (GMEM_DISCARDABLE | GMEM_DDESHARE)) | (b->locks & 0xFF));
}

// Far pointers here carry no selector of a block, so a "selector" is taken
// to be the handle itself.
HGLOBAL GlobalHandle(UINT selector) {
    return plat::TheHeap().table.Get(selector) ? HGLOBAL(selector) : HGLOBAL();
}
