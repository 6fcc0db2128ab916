// Large new buffers, mapped in one call instead of one page fault at a time.
#pragma once

#include <cstddef>

namespace varkel {

// Maps the memory pages that lie wholly inside [data, data + bytes), ready
// for writing, before the caller fills them. A large buffer that is filled
// right away (a file being read, a picture being decoded) would otherwise
// take one page fault per 4 KiB, and on virtual machines each fault costs
// ten times what mapping the same page in a batch does. Buffers of a few
// pages, and systems without the call (Linux before 5.14), are left as they
// are; the contents never change.
void PrefaultPages(void* data, std::size_t bytes);

}  // namespace varkel
