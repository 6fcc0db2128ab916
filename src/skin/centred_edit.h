// A single-line edit whose text is centred horizontally; the windows use it
// without a border for short numeric fields laid over a skin page.
#pragma once

#include <QLineEdit>

namespace varkel {

class CentredEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool borderless READ isBorderless WRITE setBorderless)
public:
    explicit CentredEdit(QWidget* parent = nullptr);

    bool isBorderless() const { return !hasFrame(); }
    void setBorderless(bool borderless) { setFrame(!borderless); }
};

}  // namespace varkel
