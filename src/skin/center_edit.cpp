/*
 * A single-line edit that centres its text both ways.
 */
#include "skin/center_edit.h"

namespace varkel {

TCenterEdit::TCenterEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("TCenterEdit"));
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

}  // namespace varkel
