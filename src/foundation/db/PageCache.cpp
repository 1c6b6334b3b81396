/*
 * Bounds a requested page-cache size by this machine's physical memory, read through sysconf.
 */
#include "foundation/db/PageCache.h"

#include <unistd.h>

#include <algorithm>

namespace qel::db {

int BoundedPageBuffers(int requested, long long physicalMemory)
{
    if (requested <= 0)
        return 0;
    // With 8 GiB the limit is 8589934592 / 16 / 8192 = 65536 pages, so a request of 100000 becomes
    // 65536 and one of 10 becomes 50.
    const long long limit = std::max<long long>(kMinPageBuffers, physicalMemory / 16 / kPageSize);
    return int(std::clamp<long long>(requested, kMinPageBuffers, limit));
}

int BoundedPageBuffers(int requested)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Unknown memory: trust the request.
    if (pages <= 0 || pageSize <= 0)
        return requested <= 0 ? 0 : std::max(requested, kMinPageBuffers);
    return BoundedPageBuffers(requested, (long long)pages * pageSize);
}

} // namespace qel::db
