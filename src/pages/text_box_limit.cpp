#include "pages/text_box_limit.h"

#include <QLineEdit>

#include <algorithm>

namespace varkel::pages {

namespace {

// True when a cut at `at` would part a surrogate pair.
bool InsidePair(const QString& text, qsizetype at) {
    return at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate();
}

}  // namespace

Utf16LengthLimit::Utf16LengthLimit(int units, QObject* parent) : QValidator(parent), units_(units) {}

QValidator::State Utf16LengthLimit::validate(QString& input, int& pos) const {
    const qsizetype excess = input.size() - units_;
    if (excess <= 0) return Acceptable;
    // What was just typed or pasted ends at the cursor: its overflowing tail
    // goes, widened to whole characters.
    qsizetype end = std::clamp<qsizetype>(pos, excess, input.size());
    qsizetype start = end - excess;
    if (InsidePair(input, start)) --start;
    if (InsidePair(input, end)) ++end;
    input.remove(start, end - start);
    pos = static_cast<int>(start);
    return Acceptable;
}

void limitTextBox(QLineEdit& box, int units) {
    // The box's own limit cuts by units: it stays above ours, which cuts first.
    box.setMaxLength(32767);
    box.setValidator(new Utf16LengthLimit(units, &box));
}

}  // namespace varkel::pages
