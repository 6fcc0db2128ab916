// How a skinned dialog of the program ended. Esc, closing the window and a
// dialog whose skin page is missing all end as Cancel.
#pragma once

#include <QDialog>

namespace varkel {

enum class DialogResult { Ok = 1, Cancel = 2 };

// Ends the modal loop of `dialog` with `result`.
inline void EndDialog(QDialog& dialog, DialogResult result) { dialog.done(static_cast<int>(result)); }

// What the code a modal loop returned means: anything but OK is Cancel.
inline DialogResult DialogResultOf(int code) {
    return code == static_cast<int>(DialogResult::Ok) ? DialogResult::Ok : DialogResult::Cancel;
}

}  // namespace varkel
