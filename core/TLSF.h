// TLSF: two-level segregated-fit pools; constant-time allocate and free inside one block of memory.
#pragma once

#include <cstddef>

// A pool lives at the start of the memory it was created over; the handle is that address.
// The functions hold no lock: the user serialises access to a pool.
struct TlsfPoolTag;
using TlsfPool = TlsfPoolTag*;

// (block address, block size in bytes, used, user data)
using TlsfWalker = void (*)(void* pointer, size_t size, int used, void* user);

// Control structure plus the first block's size word and the end sentinel.
constexpr size_t kTlsfPoolOverheadBytes = 6552;
constexpr size_t kTlsfMinBlockBytes = 24;
constexpr size_t kTlsfMinPoolBytes = kTlsfPoolOverheadBytes + kTlsfMinBlockBytes;

// memory must be 8-byte aligned; null (with a message on standard output) when bytes is too small.
TlsfPool TlsfCreate(void* memory, size_t bytes);
void TlsfDestroy(TlsfPool pool);
void* TlsfMalloc(TlsfPool pool, size_t size);
void TlsfFree(TlsfPool pool, void* pointer);
void* TlsfRealloc(TlsfPool pool, void* pointer, size_t size);
// 0 for a consistent pool; each failed test lowers the result by one.
int TlsfCheck(TlsfPool pool);
// Visits every block in address order; a null walker prints each block.
void TlsfWalkPool(TlsfPool pool, TlsfWalker walker, void* user);
// Usable bytes of a block handed out by TlsfMalloc.
size_t TlsfBlockSize(const void* pointer);
