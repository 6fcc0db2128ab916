// The length limit of a text box whose text goes into a fixed UTF-16 field
// of a record: the box takes no more units than the field holds, so nothing
// is cut afterwards, and never half of a surrogate pair.
#pragma once

#include <QValidator>

class QLineEdit;

namespace varkel::pages {

// Keeps a line edit's text at most `units` UTF-16 units long. Typed or pasted
// text that does not fit loses its tail (the part before the cursor that
// overflows), a character outside the Basic Multilingual Plane whole;
// texts given to setText lose their end the same way.
class Utf16LengthLimit : public QValidator {
public:
    Utf16LengthLimit(int units, QObject* parent);

    State validate(QString& input, int& pos) const override;
    int units() const { return units_; }

private:
    int units_;
};

// Gives `box` a Utf16LengthLimit of `units` and lifts the box's own
// maximum length, which cuts by units and may split a pair.
void limitTextBox(QLineEdit& box, int units);

}  // namespace varkel::pages
