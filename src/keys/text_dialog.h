// The text dialog: a small skinned window with up to two text boxes. It asks
// for the program a key launches, the text a key types, and a profile's name
// with its game program. The boxes take no more than their record fields
// hold; the hint line says what the dialog wants, and turns red when OK is
// pressed on a path it warns about.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

#include "skin/dialog_result.h"
#include "skin/skin_page.h"

class QLineEdit;

namespace varkel {

class Localisation;

// Description file of the profile's name-and-program dialog.
inline constexpr char kProfileDialogSkin[] = "skin_profile.ini";

// The boxes' capacities, in UTF-16 units: a profile name and a path or text.
constexpr int kNameBoxLength = 20;
constexpr int kPathBoxLength = 520;

// What OK checks in the path box before the dialog ends.
enum class PathRule {
    Any,           // any text, a typed string
    ExistingFile,  // a path that names no file is warned about once
};

class TextDialog : public QDialog {
    Q_OBJECT
public:
    // `mainWindow` is the window the dialog is centred over.
    TextDialog(const QString& skinFolder, const Localisation& texts, QWidget* mainWindow);
    ~TextDialog() override;

    // Shows the dialog drawn by `descriptionFile` with the boxes filled from
    // `name` and `path` (empty when none); OK or Cancel, and Cancel at once
    // when the description file is missing. The caller reads the boxes
    // afterwards. With `pathRule` ExistingFile, the first OK on a path that
    // names no file keeps the dialog open with the hint in red; OK again
    // takes the path as it is.
    DialogResult runTextDialog(const QString& descriptionFile, const std::optional<QString>& name,
                               const std::optional<QString>& path, const QString& title, const QString& hint,
                               const QString& secondHint, PathRule pathRule = PathRule::Any);

    // The hint line: `text` in white, or in red when it is a `warning`.
    void showHint(const QString& text, bool warning);
    // Whether the hint line shows a warning.
    bool hintWarns() const { return hintWarns_; }

    QLineEdit& nameBox() const { return *nameBox_; }
    QLineEdit& pathBox() const { return *pathBox_; }
    // The dialog's page while it is shown, else null.
    SkinPage* page() const { return page_.get(); }

    // Asks for a program file starting at `initial`; empty when none was
    // chosen. Replaceable so that the dialog can be driven without a desktop.
    std::function<QString(QWidget* parent, const QString& initial)> chooseProgramFile;

Q_SIGNALS:
    // The page is drawn and the dialog is about to run its modal loop.
    void pageShown(varkel::SkinPage* page);

private:
    void onPageClick(SkinControl* control);
    void labelProfileBoxes();
    // The warning OK gives for the path box's text, or empty when none.
    QString pathWarning() const;
    void confirm();

    QString skinFolder_;
    const Localisation& texts_;
    QWidget* mainWindow_;
    std::unique_ptr<SkinPage> page_;
    std::unique_ptr<QLineEdit> nameBox_;
    std::unique_ptr<QLineEdit> pathBox_;
    QString hint_;  // the hint the caller gave
    bool hintWarns_ = false;
    std::optional<QString> warnedPath_;  // the path OK warned about, while the warning shows
    PathRule pathRule_ = PathRule::Any;
};

// The file chooser of the launch dialog: any existing file, with a filter
// that shows only executable files and one that shows all files, named in
// the current language.
QString ChooseProgramFile(QWidget* parent, const QString& initial, const Localisation& texts);

}  // namespace varkel
