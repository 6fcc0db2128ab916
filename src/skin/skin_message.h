// The skinned message box: a borderless modal window drawn from a skin
// description with a title, a message, a note and OK / Cancel controls.
#pragma once

#include "skin/dialog_result.h"
#include "skin/skin_page.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

namespace varkel {

class Localisation;

class SkinMessageBox : public QDialog {
    Q_OBJECT
public:
    // `mainWindow` is the window the box is centred over (may be null: the
    // box is then centred on the screen). `texts` gives rows 80 ("OK"),
    // 82 ("CANCEL") and 136 ("Warning!") of the current language.
    SkinMessageBox(const QString& skinFolder, const Localisation& texts, QWidget* mainWindow);
    ~SkinMessageBox() override;

    // Shows the box modally and answers OK or Cancel; Cancel also when the
    // description file is missing. An empty title shows row 136.
    DialogResult ShowSkinMessage(const QString& descriptionFile, const QString& message, const QString& title,
                        const QString& note);

    // The message page while the box is shown, else null.
    SkinPage* page() const { return page_.get(); }

    // Replaces what the message pages read from the devices (tests).
    void setPointerState(SkinPointerState state) { pointer_ = std::move(state); }

Q_SIGNALS:
    // The page is drawn and the box is about to run its modal loop.
    void pageShown(varkel::SkinPage* page);

private:
    void OnPageClick(SkinControl* control);

    QString skinFolder_;
    const Localisation& texts_;
    QWidget* mainWindow_;
    std::unique_ptr<SkinPage> page_;
    std::optional<SkinPointerState> pointer_;
};

// Answer of a click on a control of the message page; nullopt for a control
// that answers nothing.
std::optional<DialogResult> MessageAnswerOf(std::string_view controlName);

}  // namespace varkel
