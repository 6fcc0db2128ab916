/*
 * Connects the key mode and repeat controls of a skin page to the edited profile. Set-up must run
 * first, since it stores the page pointer and creates the test box that the other methods rely on.
 * A refresh carries values from the profile to the controls; a click carries them back, then
 * rewrites the captions from the profile and hands the repeat pair to the callback.
 */
#include "pages/performance_page.h"

#include <QLineEdit>

#include <array>
#include <string_view>

#include "i18n/language_rows.h"
#include "i18n/language_tables.h"
#include "pages/overlay_controls.h"
#include "platform/repeat/key_repeat.h"
#include "skin/caption_colours.h"
#include "skin/row_text.h"
#include "skin/skin_page.h"

namespace varkel::pages {

namespace {

constexpr std::array<std::string_view, 2> kModeControls = {"Key Std Mode", "Key Game Mode"};
constexpr char kDelaySlider[] = "Repeat Delay";
constexpr char kSpeedSlider[] = "Repeat Speed";
constexpr char kTestPlace[] = "Repeat Delay Test";

}  // namespace

// Each step adds a quarter of a second to a base of 250 ms: 0 gives "...0.25 ", 1 gives "...0.50 "
// and 3 gives "...1.00 ".
QString repeatDelayCaption(const QString& heading, int repeatDelay, const QString& unit) {
    return heading + QString::asprintf("...%.2f ", (repeatDelay * 250 + 250) * 0.001) + unit;
}

// Maps 0 to 31 linearly onto 2.5 to 30 repeats: 0 gives "...2.50 ", 10 gives "...11.37 " and 31
// gives "...30.00 ".
QString repeatSpeedCaption(const QString& heading, int repeatSpeed, const QString& unit) {
    // Worked in single precision, as the value the label has always shown.
    const float rate = static_cast<float>(repeatSpeed) * 27.5f * (1.0f / 31.0f) + 2.5f;
    return heading + QString::asprintf("...%.2f ", static_cast<double>(rate)) + unit;
}

PerformancePage::PerformancePage(ProfileSet& profiles, const Localisation& texts,
                                 std::function<void(int, int)> applyKeyRepeat)
    : profiles_(profiles), texts_(texts), applyKeyRepeat_(std::move(applyKeyRepeat)) {}

// Defined here, where QLineEdit is complete: the header only declares it, and the unique_ptr needs
// the full type to delete the box.
PerformancePage::~PerformancePage() = default;

QString PerformancePage::text(int row) const { return RowText(texts_, row); }

void PerformancePage::setUpPerformancePage(SkinPage& page, QWidget& window) {
    page_ = &page;
    page.MakeCheckControls(kModeControls, 0);
    for (std::string_view name : kModeControls)
        page.SetControlText(name, {}, {10, kFontBold, kWhite}, {.align = TextAlign::Centre});
    page.MakeSlider(kDelaySlider, "Repeat Delay Ext Rect", 0, platform::kMaxRepeatDelay, 1, true, true);
    page.MakeSlider(kSpeedSlider, "Repeat Speed Ext Rect", 0, platform::kMaxRepeatSpeed,
                    platform::kMaxRepeatSpeed, false, true);
    for (std::string_view name : {"Key Mode Caption", "Repeat Delay Caption", "Repeat Speed Caption"})
        page.SetControlText(name, {}, {12, kFontBold, kWhite});
    page.SetControlText("Test Repeat Caption", {}, {10, 0, kGrey});

    // The box has two owners, testBox_ and its parent window. This object must therefore go before
    // the window: a deleted widget leaves its parent, but a window deleted first would take the
    // box with it and leave testBox_ dangling.
    testBox_ = std::make_unique<QLineEdit>(&window);
    testBox_->setObjectName(QStringLiteral("EditKeyboardRepeatTest"));
    testBox_->setFrame(false);
    testBox_->hide();
}

void PerformancePage::writeValueCaptions() {
    if (!page_) return;
    // The box is named by the text above it, in the current language.
    if (testBox_) testBox_->setAccessibleName(text(text::kTestRepeatDelaySpeed));
    const ProfileRecord& edited = profiles_.edited();
    page_->SetControlCaption("Repeat Delay Caption", repeatDelayCaption(text(text::kRepeatDelay), edited.repeatDelay.get(),
                                                                      text(text::kSecondsUnit)));
    page_->SetControlCaption("Repeat Speed Caption", repeatSpeedCaption(text(text::kRepeatSpeed), edited.repeatSpeed.get(),
                                                                      text(text::kTimesPerSecondUnit)));
}

// Does not call applyKeyRepeat_ itself; only a slider click does.
void PerformancePage::refreshPerformancePage() {
    if (!page_) return;
    const ProfileRecord& edited = profiles_.edited();
    // Any mode other than 0 shows as the game mode, while a click stores just 0 or 1.
    page_->SetControlChecked(edited.settings.block.rolloverMode == 0 ? "Key Std Mode" : "Key Game Mode", true);
    page_->SetSliderValue(kDelaySlider, edited.repeatDelay.get());
    page_->SetSliderValue(kSpeedSlider, edited.repeatSpeed.get());
    writeValueCaptions();
}

void PerformancePage::onPerformancePageClick(const SkinControl& control) {
    const ProfileRecord& edited = profiles_.edited();
    if (control.name == "Key Std Mode" || control.name == "Key Game Mode") {
        profiles_.EditEdited(
            [&](ProfileRecord& r) { r.settings.block.rolloverMode = control.name == "Key Game Mode" ? 1 : 0; });
    } else if (control.name == kDelaySlider || control.name == kSpeedSlider) {
        profiles_.EditEdited([&](ProfileRecord& r) {
            (control.name == kDelaySlider ? r.repeatDelay : r.repeatSpeed).set(control.currentValue());
        });
        // Must follow the edit, because the captions are built from the stored values and not from
        // the slider.
        writeValueCaptions();
        // The callback takes both values, so the one that did not move is passed along too.
        if (applyKeyRepeat_) applyKeyRepeat_(edited.repeatDelay.get(), edited.repeatSpeed.get());
    }
}

void PerformancePage::showPerformancePage() {
    // Set-up assigns page_ before it creates the box, so this one test covers both.
    if (!testBox_) return;
    testBox_->clear();
    placeOverlayControl(page_, kTestPlace, *testBox_, true);
}

}  // namespace varkel::pages
