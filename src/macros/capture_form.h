// The borderless form that the macro window and the key-capture dialog share:
// a skin page built again at every opening (so it carries the current
// language's captions) and centred over the main window, the parts laid over
// its controls, the OK and Cancel controls, and the key capture with its
// recorder, which both use to read keys.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>

#include "macros/key_capture.h"
#include "skin/dialog_result.h"
#include "skin/skin_page.h"

namespace varkel {

class CentredEdit;
class Localisation;

enum class MacroWindowMode { MacroManager, Shortcut, RepeatedKey };

inline constexpr char kMacroManagerSkin[] = "skin_macro_manager.ini";
inline constexpr char kShortcutSkin[] = "skin_shortcut.ini";
inline constexpr char kRepeatedKeySkin[] = "skin_fire_click.ini";

class CaptureForm : public QDialog {
    Q_OBJECT
public:
    ~CaptureForm() override;

    // What the form shows now.
    MacroWindowMode mode() const { return mode_; }
    KeyCapture& keyCapture() { return capture_; }
    SkinPage* page() const { return page_.get(); }

    // Ends the form as the OK and Cancel controls do.
    virtual void confirm() = 0;
    virtual void cancel() = 0;

    // Replaces what the skin pages read from the devices (tests).
    void setPointerState(SkinPointerState state) { pointer_ = std::move(state); }

Q_SIGNALS:
    // The page is drawn and the form is about to run its modal loop.
    void windowShown();

protected:
    // `mainWindow` is the window it is centred over (may be null).
    CaptureForm(const QString& skinFolder, const Localisation& texts, QWidget* mainWindow);

    // A click on a control other than OK and Cancel.
    virtual void onControlClick(std::string_view name) = 0;
    void reject() override;

    // Builds the page of `skinFile`; false when it is missing.
    bool createPage(const char* skinFile);
    // Lays `part` over the skin control `controlName`, which stays as its place.
    bool layOver(QWidget* part, std::string_view controlName);
    // A text field of the form, without frame or menu.
    CentredEdit* makeField(const char* objectName, int maxLength);
    // Keeps `field` to its range as the user types: below the minimum (or
    // empty) it shows the minimum, above the maximum the maximum. The value
    // when it is in range; nullopt when the field was corrected (the
    // correction comes back as another change).
    static std::optional<int> valueInRange(CentredEdit& field, int min, int max);
    DialogResult runModal();
    QString text(int row) const;

    QString skinFolder_;
    const Localisation& texts_;
    QWidget* mainWindow_;
    std::unique_ptr<SkinPage> page_;
    std::optional<SkinPointerState> pointer_;
    KeyCapture capture_;
    MacroWindowMode mode_ = MacroWindowMode::MacroManager;

private:
    void onPageClick(SkinControl* control);
};

}  // namespace varkel
