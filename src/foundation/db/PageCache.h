#pragma once

namespace qel::db {

// The page size this program creates its databases with; the cache's memory is reckoned with it.
inline constexpr int kPageSize = 8192;
// The fewest pages the engine runs a cache with.
inline constexpr int kMinPageBuffers = 50;

// The pages a database's cache may take on this machine: `requested` (0 = the engine's own
// default, kept as 0), at least kMinPageBuffers, at most a sixteenth of the physical memory,
// so that the few databases one process opens leave the machine room for everything else.
int BoundedPageBuffers(int requested);
// The same against a given amount of physical memory (bytes).
int BoundedPageBuffers(int requested, long long physicalMemory);

} // namespace qel::db
