#include "skin/skin_message.h"

#include <array>

#include "i18n/language_tables.h"
#include "skin/caption_colours.h"
#include "skin/dialog_area.h"
#include "skin/dialog_tool_tips.h"
#include "skin/row_text.h"

namespace varkel {
namespace {

constexpr std::array<std::string_view, 8> kHandlerNames = {"BUTTON_OK1", "BUTTON_OK", "BUTTON_CANCEL",
                                                           "BUTTON_EXIT", "Ok",        "Cancle",
                                                           "Exit",       "Cancel"};
// Paired with kHandlerNames by index, so both tables must keep the same order: "Cancle" is entry 5
// in both and answers Cancel.
constexpr std::array<DialogResult, 8> kHandlerAnswers = {
    DialogResult::Ok, DialogResult::Ok,     DialogResult::Cancel, DialogResult::Cancel,
    DialogResult::Ok, DialogResult::Cancel, DialogResult::Cancel, DialogResult::Cancel};

// The smallest size a text is made to fit its place with: still readable.
constexpr int kSmallestFitSize = 8;

// Sets a wrapped caption in `font`, made smaller step by step while the
// block overflows its place (a long text, a skin with a small place): a
// text is shown whole rather than cut off.
void SetFittingText(SkinPage& page, std::string_view name, const QString& text, SkinFontRecord font,
                    TextStyle style) {
    style.wrap = true;
    page.SetControlText(name, text, font, style);
    const SkinControl* control = page.FindSkinControl(name);
    while (control && font.size > kSmallestFitSize && page.CaptionCutOff(*control)) {
        --font.size;
        page.SetControlText(name, text, font, style);
    }
}

}  // namespace

std::optional<DialogResult> MessageAnswerOf(std::string_view controlName) {
    const int index = IndexOfControlName(kHandlerNames, controlName);
    if (index < 0) return std::nullopt;
    return kHandlerAnswers[static_cast<size_t>(index)];
}

SkinMessageBox::SkinMessageBox(const QString& skinFolder, const Localisation& texts, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::FramelessWindowHint),
      skinFolder_(skinFolder),
      texts_(texts),
      mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("TFormHint"));
    setWindowModality(Qt::ApplicationModal);
    // Only a starting size: FitOwnerToSkin fixes the window to the picture's size once a page has
    // loaded.
    resize(215, 188);
}

SkinMessageBox::~SkinMessageBox() { page_.reset(); }

void SkinMessageBox::OnPageClick(SkinControl* control) {
    // The page passes null when a rubber-band selection ends.
    if (!control) return;
    if (const auto answer = MessageAnswerOf(control->name)) EndDialog(*this, *answer);
}

DialogResult SkinMessageBox::ShowSkinMessage(const QString& descriptionFile, const QString& message,
                                             const QString& title, const QString& note) {
    page_.reset();
    SkinPageFont font;
    if (mainWindow_) font.name = mainWindow_->font().family();
    page_ = SkinPage::CreateSkinPage(
        skinFolder_, descriptionFile, this, [this](SkinPage&, SkinControl* control) { OnPageClick(control); }, 0, 0,
        font);
    if (!page_) return DialogResult::Cancel;
    if (pointer_) page_->setPointerState(*pointer_);

    page_->FitOwnerToSkin(DialogCentreArea(mainWindow_), kWhite);

    const QString shownTitle = title.isEmpty() ? RowText(texts_, 136) : title;
    page_->SetControlText("Caption Title", shownTitle, {12, kFontBold, kWhite}, {.label = true});
    // Message and note wrap, and shrink where they would still overflow.
    SetFittingText(*page_, "Caption Message", message, {12, kFontBold, kWhite}, {.label = true});
    SetFittingText(*page_, "Caption Message1", note, {10, kFontBold, kWhite}, {.align = TextAlign::Centre, .label = true});
    page_->SetControlText("BUTTON_OK1", RowText(texts_, 80), {10, kFontBold, kWhite}, {.align = TextAlign::Centre});
    page_->SetControlText("BUTTON_OK", RowText(texts_, 80), {10, kFontBold, kWhite}, {.align = TextAlign::Centre});
    page_->SetControlText("BUTTON_CANCEL", RowText(texts_, 82), {10, kFontBold, kWhite}, {.align = TextAlign::Centre});
    SetDialogToolTips(*page_, texts_);
    // A screen reader reads the title as the dialog's name and the message
    // as what it says.
    setAccessibleName(shownTitle);
    setAccessibleDescription(note.isEmpty() ? message : message + QLatin1Char('\n') + note);
    page_->RedrawSkinPage();

    Q_EMIT pageShown(page_.get());
    const DialogResult result = DialogResultOf(exec());
    page_.reset();
    return result;
}

}  // namespace varkel
