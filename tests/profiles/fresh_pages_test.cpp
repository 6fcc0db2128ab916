// Mapping a buffer's pages ahead of its filling leaves what it holds as it
// was, whatever the buffer's size and alignment.
#include "profiles/fresh_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <vector>

namespace varkel {
namespace {

TEST(PrefaultPages, LeavesFilledAndFreshMemoryAsItWas) {
    for (const std::size_t size : {std::size_t{100}, std::size_t{64 * 1024}, std::size_t{3 * 1024 * 1024 + 7}}) {
        for (const std::size_t offset : {std::size_t{0}, std::size_t{1}, std::size_t{4095}}) {
            SCOPED_TRACE(testing::Message() << size << " bytes at offset " << offset);
            std::vector<uint8_t> filled(size + offset);
            std::iota(filled.begin(), filled.end(), uint8_t{7});
            const std::vector<uint8_t> before = filled;
            PrefaultPages(filled.data() + offset, size);
            EXPECT_EQ(filled, before);

            // Never written: still all zero afterwards.
            auto fresh = std::make_unique<uint8_t[]>(size + offset);
            PrefaultPages(fresh.get() + offset, size);
            EXPECT_TRUE(std::all_of(fresh.get(), fresh.get() + size + offset, [](uint8_t b) { return b == 0; }));
        }
    }
    PrefaultPages(nullptr, 1 << 20);  // nothing to map, and no crash
}

}  // namespace
}  // namespace varkel
