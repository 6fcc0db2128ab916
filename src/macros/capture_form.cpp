/*
 * Gives a derived dialog the steps of a skinned modal form: build the page, lay edits over its
 * controls, run the loop and sort the clicks. createPage() must succeed before runModal(), which
 * uses page_ without a check, and before layOver() can find a control. Clicks enter through the
 * callback handed to the page and end in the derived class's confirm(), cancel() or
 * onControlClick(); reject() leads to the same cancel(). The fields are children of the form and
 * stay, while each createPage() replaces the page.
 */
#include "macros/capture_form.h"

#include "i18n/language_tables.h"
#include "pages/overlay_controls.h"
#include "skin/caption_colours.h"
#include "skin/centred_edit.h"
#include "skin/dialog_area.h"
#include "skin/dialog_tool_tips.h"
#include "skin/row_text.h"

namespace varkel {

namespace {

constexpr std::array<std::string_view, 3> kOkNames = {"OK", "BUTTON_OK", "Ok"};
constexpr std::array<std::string_view, 5> kCancelNames = {"Cancel", "BUTTON_CANCEL", "Cancle", "Exit",
                                                          "BUTTON_EXIT"};

}  // namespace

CaptureForm::CaptureForm(const QString& skinFolder, const Localisation& texts, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint),
      skinFolder_(skinFolder),
      texts_(texts),
      mainWindow_(mainWindow),
      capture_(this) {
    setObjectName(QStringLiteral("TFormSetup"));
    setWindowModality(Qt::ApplicationModal);
}

// The skin page goes before the widgets it draws under.
CaptureForm::~CaptureForm() {
    // The derived part, which the key handler may refer to, is already destroyed here, so the
    // filter has to go first. Passing true also drops the remembered wish, so an activation of the
    // program cannot install it again.
    capture_.setKeyCapture(false, true);
    page_.reset();
}

QString CaptureForm::text(int row) const { return RowText(texts_, row); }

CentredEdit* CaptureForm::makeField(const char* objectName, int maxLength) {
    auto* field = new CentredEdit(this);
    field->setObjectName(QLatin1String(objectName));
    field->setBorderless(true);
    field->setMaxLength(maxLength);
    field->setContextMenuPolicy(Qt::PreventContextMenu);
    return field;
}

std::optional<int> CaptureForm::valueInRange(CentredEdit& field, int min, int max) {
    bool ok = false;
    int value = field.text().toInt(&ok);
    // Text that is not a number, the empty field included, counts as below the minimum. This works
    // only while min is 0 or more.
    if (!ok) value = -1;
    if (value < min) {
        field.setText(QString::number(min));
        return std::nullopt;
    }
    // With a maximum of 255, "300" becomes "255". If textChanged is connected to this check,
    // setText() runs it again inside this call: the inner run returns 255, this one nullopt.
    if (value > max) {
        field.setText(QString::number(max));
        return std::nullopt;
    }
    return value;
}

bool CaptureForm::createPage(const char* skinFile) {
    // The old page goes first, so after a failed build page_ is null and not the page of an
    // earlier opening.
    page_.reset();
    SkinPageFont font;
    if (mainWindow_) font.name = mainWindow_->font().family();
    page_ = SkinPage::CreateSkinPage(
        skinFolder_, QString::fromLatin1(skinFile), this,
        [this](SkinPage&, SkinControl* control) { onPageClick(control); }, 0, 0, font);
    if (!page_) return false;
    if (pointer_) page_->setPointerState(*pointer_);
    page_->FitOwnerToSkin(DialogCentreArea(mainWindow_), kWhite);
    SetDialogToolTips(*page_, texts_);
    return true;
}

// A skin that gives the place no text colour gets white text, as on every
// other part of the window.
bool CaptureForm::layOver(QWidget* part, std::string_view controlName) {
    const SkinControl* control = page_ ? page_->FindSkinControl(controlName) : nullptr;
    // Colour value 0 stands for "none given", also when the page or the control is not found.
    const PackedColour colour = control ? control->fonts[kFontNormal].colour : 0;
    return pages::placeOverlayControl(page_.get(), controlName, *part, false, colour == 0 ? kWhite : colour);
}

DialogResult CaptureForm::runModal() {
    page_->RedrawSkinPage();
    Q_EMIT windowShown();
    return DialogResultOf(exec());
}

// Esc and closing the window are Cancel.
void CaptureForm::reject() { cancel(); }

void CaptureForm::onPageClick(SkinControl* control) {
    if (!control) return;
    const std::string_view name = control->name;
    if (IndexOfControlName(kOkNames, name) >= 0)
        confirm();
    else if (IndexOfControlName(kCancelNames, name) >= 0)
        cancel();
    else
        onControlClick(name);
}

}  // namespace varkel
