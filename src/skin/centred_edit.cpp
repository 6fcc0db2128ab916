/*
 * Builds a centred line edit whose object name, TCenterEdit, differs from its class name.
 */
#include "skin/centred_edit.h"

namespace varkel {

CentredEdit::CentredEdit(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("TCenterEdit"));
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

}  // namespace varkel
