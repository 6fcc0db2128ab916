// Text boxes that take no more UTF-16 units than their record field holds,
// and never half of a surrogate pair.
#include "pages/text_box_limit.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "support/qt_app.h"

namespace varkel::pages {
namespace {

const QString kFace = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two units

TEST(TextBoxLimit, KeepsWholeCharactersWithinTheUnits) {
    testing::WidgetApp();
    struct Case {
        const char* what;
        QString before;
        int cursor;  // where the insertion goes; -1: setText of `inserted`
        QString inserted;
        QString after;
        int cursorAfter;
    };
    const QString four = QStringLiteral("abcd");
    // The limit is 5 units. "abcd" and the face make 6, and a cut at 5 would halve the pair, so
    // both its units go and 4 remain. In the middle of "abc" there is room for 2: "XYZ" loses its
    // Z, the "bc" behind the cursor stays, and the cursor ends at 1 + 2 = 3.
    const Case cases[] = {
        {"set, too long", {}, -1, QStringLiteral("abcdefg"), QStringLiteral("abcde"), 5},
        {"set, a pair across the end", {}, -1, four + kFace, four, 4},
        {"set, fits exactly", {}, -1, QStringLiteral("abc") + kFace, QStringLiteral("abc") + kFace, 5},
        {"typed at the end, a pair that does not fit", four, 4, kFace, four, 4},
        {"pasted in the middle, its tail goes", QStringLiteral("abc"), 1, QStringLiteral("XYZ"),
         QStringLiteral("aXYbc"), 3},
        {"pasted in the middle, a pair across the cut", QStringLiteral("abc"), 1, QStringLiteral("X") + kFace,
         QStringLiteral("aXbc"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit box;
        limitTextBox(box, 5);
        if (c.cursor < 0) {
            box.setText(c.inserted);
        } else {
            // setText leaves the cursor at the end, so the position is set after it. These
            // starting texts are at most 4 units and pass the limit whole.
            box.setText(c.before);
            box.setCursorPosition(c.cursor);
            box.insert(c.inserted);
        }
        EXPECT_EQ(box.text(), c.after);
        EXPECT_EQ(box.cursorPosition(), c.cursorAfter);
    }
}

TEST(TextBoxLimit, ALongPasteFillsTheBoxToItsLastUnit) {
    testing::WidgetApp();
    QLineEdit box;
    limitTextBox(box, 520);
    // 519 units and the pair make 521, one too many. The text is cut there: the "t" of "tail"
    // would fit the last unit but must not move up into it.
    box.insert(QString(519, QLatin1Char('p')) + kFace + QStringLiteral("tail"));
    EXPECT_EQ(box.text(), QString(519, QLatin1Char('p')));
    box.clear();
    box.insert(QString(600, QLatin1Char('p')));
    EXPECT_EQ(box.text().size(), 520);
}

}  // namespace
}  // namespace varkel::pages
