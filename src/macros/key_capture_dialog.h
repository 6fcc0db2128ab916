// The key-capture dialog: the form of the shortcut function (modifier
// switches plus one key) and of the repeated-key function (one key pressed
// and released at a speed, a number of times). Its key field captures one
// key through the key capture.
#pragma once

#include "macros/capture_form.h"
#include "profiles/profile_record.h"

namespace varkel {

class KeyCaptureDialog : public CaptureForm {
    Q_OBJECT
public:
    // `mainWindow` is the window it is centred over (may be null).
    KeyCaptureDialog(const QString& skinFolder, const Localisation& texts, QWidget* mainWindow);
    ~KeyCaptureDialog() override;

    // Each runs the dialog modally; on OK `record` receives the working
    // record whole. A missing skin page answers Cancel without showing
    // anything.
    DialogResult runShortcut(FunctionRecord& record);
    DialogResult runRepeatedKey(FunctionRecord& record);

    void confirm() override;
    void cancel() override;

    // The key the key field holds (0: none).
    uint16_t capturedKey() const { return capturedKey_; }
    // A key transition (the handler of the key capture); true swallows it.
    bool onKeyEvent(const KeyTransition& transition, bool autoRepeat);

    CentredEdit* keyField() const { return keyField_; }
    CentredEdit* speedEdit() const { return speedEdit_; }
    CentredEdit* repeatEdit() const { return repeatEdit_; }

protected:
    void onControlClick(std::string_view name) override;

private:
    DialogResult run(MacroWindowMode mode, const char* skinFile, FunctionRecord& record);
    void hideParts();
    void setUpShortcut();
    void setUpRepeatedKey();
    void labelRepeatedKeyFields();
    void confirmShortcut();
    void confirmRepeatedKey();
    void showCapturedKey(uint16_t word, std::string_view name);

    CentredEdit* keyField_;
    CentredEdit* speedEdit_;
    CentredEdit* repeatEdit_;

    // The record the dialog edits, and the key its field holds.
    FunctionRecord dialogRecord_{};
    uint16_t capturedKey_ = 0;
    bool capturedKeySet_ = false;
    bool keyTakenHere_ = false;  // the field took a key since the dialog opened
};

}  // namespace varkel
