// Rectangles in page pixels as the skin format counts them: left and top
// inclusive, right and bottom exclusive for drawing.
#pragma once

#include <algorithm>

namespace varkel {

struct SkinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const SkinRect&, const SkinRect&) = default;
};

inline SkinRect Intersected(const SkinRect& a, const SkinRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

}  // namespace varkel
