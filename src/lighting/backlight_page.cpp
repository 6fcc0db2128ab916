/*
 * Shows and edits the light settings of the edited profile on a skin page: the active slot, its
 * effect, colour and speed, and the brightness. Clicks, menu choices, colour picks and typed
 * numbers change the record through EditEdited; the controls are then refreshed from the record
 * where needed, and ProfileSync is asked for a preview. The colour field, its bar and the number
 * boxes are separate widgets laid over places of the page. setUp must come before placeOverlays,
 * which needs the page, and applyCaptions before a refresh, which copies the effect's caption from
 * its menu entry.
 */
#include "lighting/backlight_page.h"

#include <QAction>
#include <QRegularExpressionValidator>
#include <QWidget>

#include "device/profile_sync.h"
#include "i18n/language_rows.h"
#include "i18n/language_tables.h"
#include "lighting/colour_field.h"
#include "lighting/effects.h"
#include "lighting/keyboard_page.h"
#include "pages/overlay_controls.h"
#include "pages/skin_menu.h"
#include "skin/caption_colours.h"
#include "skin/centred_edit.h"
#include "skin/row_text.h"
#include "skin/skin_page.h"

namespace varkel::lighting {

namespace {

// A text of a part that does not apply now: dimmer than the others, yet
// still readable (4.5:1) on the page's ground.
constexpr PackedColour kDarkGrey = 0x8A8A8A;
constexpr PackedColour kBlack = 0;

// Effect codes run from 0 to 10. The constructor reads effectInfo for each of them without a null
// check, so a higher count needs an entry there and a text row as well.
constexpr int kEffectCount = 11;

// The position in this list is the slot number stored in activeLightSlot, and kSlotBars runs
// parallel to it, so the order must stay.
constexpr std::array<std::string_view, 4> kSlotControls = {"LightEffect1", "LightEffect2", "LightEffect3",
                                                           "LightEffect4"};
constexpr std::array<std::string_view, 4> kSlotBars = {"LightEffectExtRect1", "LightEffectExtRect2",
                                                       "LightEffectExtRect3", "LightEffectExtRect4"};
// The position of a cell is the colour index stored for the effect; a click on "Basic Color3"
// stores 2.
constexpr std::array<std::string_view, 7> kPaletteCells = {"Basic Color1", "Basic Color2", "Basic Color3",
                                                           "Basic Color4", "Basic Color5", "Basic Color6",
                                                           "Basic Color7"};
constexpr std::array<std::string_view, 2> kTwoColourCells = {"Basic Color A1", "Basic Color A2"};
constexpr std::array<std::string_view, 2> kTwoColourCaptions = {"Basic Color A1 Caption", "Basic Color A2 Caption"};
// The position is the channel number used by WithChannel and ChannelOf. The captions, the number
// box places and the box names follow the same order.
constexpr std::array<std::string_view, 3> kChannelControls = {"Color Preview R", "Color Preview G",
                                                              "Color Preview B"};
constexpr std::array<std::string_view, 3> kChannelCaptions = {"Color Preview R Caption", "Color Preview G Caption",
                                                              "Color Preview B Caption"};
constexpr std::array<std::string_view, 3> kNumberBoxPlaces = {"Color Preview Edit R", "Color Preview Edit G",
                                                              "Color Preview Edit B"};
constexpr std::array<const char*, 3> kNumberBoxNames = {"CenterEditColorPreviewR", "CenterEditColorPreviewG",
                                                        "CenterEditColorPreviewB"};
constexpr std::array<std::string_view, 4> kHeadings = {"Backlight Effect Caption", "Basic Color Caption",
                                                       "Brightness Caption", "Speed Caption"};

// Placed marks.
enum Overlay { kField = 0, kBar = 1, kFirstBox = 2 };

// Clears the channel's byte and puts the new value in. Channel 0, red, is the lowest byte:
// 0x112233 with channel 1 set to 0x80 becomes 0x110033 | 0x8000 = 0x118033.
PackedColour WithChannel(PackedColour colour, int channel, int value) {
    const int shift = 8 * channel;
    return (colour & ~(0xFFu << shift)) | (static_cast<PackedColour>(value & 0xFF) << shift);
}

// The reverse of WithChannel: channel 2 of 0x112233 is 0x11.
int ChannelOf(PackedColour colour, int channel) { return static_cast<int>((colour >> (8 * channel)) & 0xFF); }

}  // namespace

// The colour field, the bar and the number boxes are children of the window, which deletes them.
// They start hidden, and only a refresh shows them, once they have been placed.
BacklightPage::BacklightPage(QWidget& window, ProfileSet& profiles, device::ProfileSync& sync,
                             const Localisation& texts, KeyboardPage& keys, QString skinFolder)
    : window_(window),
      profiles_(profiles),
      sync_(sync),
      texts_(texts),
      keys_(keys),
      skinFolder_(std::move(skinFolder)),
      effectMenu_(std::make_unique<QMenu>(&window)),
      field_(new ColourField(&window)),
      bar_(new ColourBar(&window)) {
    effectMenu_->setObjectName(QStringLiteral("TntPopupMenuBacklightEffect"));
    for (int effect = 0; effect < kEffectCount; ++effect) {
        QAction* entry = effectMenu_->addAction(QString());
        entry->setObjectName(QString::fromLatin1(effectInfo(effect)->menuEntry));
        entry->setData(effect);  // the entry's tag is the effect code
        // The effect the active slot shows is the checked entry.
        entry->setCheckable(true);
        connect(entry, &QAction::triggered, this, [this, effect] { onEffectMenuEntry(effect); });
    }
    field_->hide();
    bar_->hide();
    connect(field_, &ColourAxesWidget::colourPicked, this, [this] { onColourFieldPick(false); });
    connect(bar_, &ColourAxesWidget::colourPicked, this, [this] { onColourFieldPick(true); });
    // Lets through up to three digits or none, so an empty box and numbers up to 999 can still be
    // typed; onNumberBoxChange brings them into 0 to 255.
    const QRegularExpression digits(QStringLiteral("[0-9]{0,3}"));
    for (int channel = 0; channel < 3; ++channel) {
        auto* box = new CentredEdit(&window);
        box->setObjectName(QString::fromLatin1(kNumberBoxNames[static_cast<std::size_t>(channel)]));
        box->setBorderless(true);
        box->setMaxLength(3);
        // Only digits get in; editing keys pass as ever.
        box->setValidator(new QRegularExpressionValidator(digits, box));
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->hide();
        // textEdited reports the user's typing but not setText, so filling the boxes from the
        // record does not come back as an edit.
        connect(box, &QLineEdit::textEdited, this, [this, channel] { onNumberBoxChange(channel); });
        boxes_[static_cast<std::size_t>(channel)] = box;
    }
}

BacklightPage::~BacklightPage() = default;

void BacklightPage::setUp(SkinPage* page) {
    page_ = page;
    // No picture set has this value, so the first refresh of a new page loads its pictures even
    // when the effect is the same as before.
    pictureEffect_ = -1;
    if (page_) setUpControls();
}

void BacklightPage::setUpControls() {
    SkinPage& page = *page_;
    page.MakeCheckControls(kSlotControls, 0);
    for (std::size_t i = 0; i < kSlotControls.size(); ++i) {
        page.AttachControlLabel(kSlotControls[i], kSlotBars[i], false);
        page.SetControlTextStates(kSlotControls[i], {}, {12, kFontBold, kWhite}, {12, kFontBold, kWhite}, {12, kFontBold, kWhite}, {.align = TextAlign::Centre});
    }
    page.SetControlTextStates("Backlight Effect", {}, {10, kFontBold, kGrey}, {10, kFontBold, kLightGrey}, {10, kFontBold, kButtonDown});
    for (std::string_view name : kPaletteCells) {
        // Unlike the two-colour cells below, these must not act as a radio group: the refresh sets
        // them in order, and unchecking a later cell would otherwise clear the selected one.
        page.MakeCheckControl(name, -1);
        page.MakeColourCell(name, true);
    }
    page.MakeCheckControls(kTwoColourCells, 1);
    for (std::string_view name : kTwoColourCells) page.MakeColourCell(name, true);
    for (std::string_view name : kTwoColourCaptions)
        page.SetControlText(name, {}, {10, 0, kGrey}, {.align = TextAlign::Right, .label = true});
    page.MakeColourCell("Color Preview", false);
    page.SetControlEnabled("Color Preview", false);
    for (std::string_view name : kChannelControls) page.MakeSpinControl(name, 0, 255, 0, false);
    // The colour field and bar lie over these two places and report picks by their own signal, so
    // the places themselves need no clicks.
    page.SetControlEnabled("Color Select Panel", false);
    page.SetControlEnabled("Color Select Panel1", false);
    page.MakeSlider("Brightness", "Brightness Ext Rect", kMinBrightness, kMaxBrightness, kMaxBrightness, false, true);
    page.MakeSlider("Speed", "Speed Ext Rect", 0, kMaxSpeed, kMaxSpeed, true, true);
    page.SetControlVisible("Color Change", false);
    // Labels take no clicks: they are made disabled, in the same colours.
    for (std::string_view name : kHeadings) page.SetControlText(name, {}, {12, kFontBold, kWhite}, {.label = true});
    // The ends of each slider sit under the ends of its track.
    page.SetControlText("Brightness Dark Caption", {}, {9, 0, kGrey}, {.label = true});
    page.SetControlText("Brightness Light Caption", {}, {9, 0, kGrey}, {.align = TextAlign::Right, .label = true});
    page.SetControlText("Speed Slow Caption", {}, {9, 0, kGrey}, {.label = true});
    page.SetControlText("Speed Fast Caption", {}, {9, 0, kGrey}, {.align = TextAlign::Right, .label = true});
    const char* channelNames[] = {"R", "G", "B"};
    for (std::size_t k = 0; k < kChannelCaptions.size(); ++k)
        page.SetControlText(kChannelCaptions[k], QString::fromLatin1(channelNames[k]), {10, kFontBold, kGrey}, {.align = TextAlign::Centre, .label = true});
    page.SetControlText("Color Preview Caption", {}, {10, kFontBold, kGrey}, {.label = true});
}

void BacklightPage::applyCaptions() {
    for (QAction* entry : effectMenu_->actions()) {
        // The text rows of the effects must follow each other in the order of the effect codes:
        // the entry with tag 3 takes row kLightTrails + 3.
        entry->setText(RowText(texts_, text::kLightTrails + entry->data().toInt()));
    }
    // What a screen reader calls the colour field, its bar and the
    // channel boxes, which the page names only by their places.
    const QString colour = RowText(texts_, text::kBasicColor);
    field_->setAccessibleName(colour);
    bar_->setAccessibleName(colour + QStringLiteral(": ") + RowText(texts_, text::kDim) + QStringLiteral(" - ") +
                            RowText(texts_, text::kBright));
    for (std::size_t k = 0; k < boxes_.size(); ++k) boxes_[k]->setAccessibleName(QString(QLatin1Char("RGB"[k])));
}

void BacklightPage::placeOverlays() {
    // The results are kept because the refresh at the end shows an overlay only if it was placed;
    // refreshing before placing would work with old answers.
    placed_[kField] = pages::placeOverlayOnPixel(page_, "Color Select Panel", *field_, 0, 0, false);
    placed_[kBar] = pages::placeOverlayOnPixel(page_, "Color Select Panel1", *bar_, 0, 0, false);
    for (std::size_t k = 0; k < boxes_.size(); ++k)
        placed_[kFirstBox + k] = pages::placeOverlayControl(page_, kNumberBoxPlaces[k], *boxes_[k], false);
    refreshBacklightPage();
}

// Reduces the effect to one of two picture sets, kEffectTwoColour or 0, and returns early when
// that set is already loaded. Changing between two effects that both use the ordinary set
// therefore loads no files. It needs a page, which its caller has checked.
void BacklightPage::exchangeColourPictures(int effect) {
    // The exchange is permanent for the page: it is only done again when the
    // two-colour pictures come or go.
    const int pictures = effect == kEffectTwoColour ? kEffectTwoColour : 0;
    if (pictureEffect_ == pictures) return;
    pictureEffect_ = pictures;
    SkinPage& page = *page_;
    page.SetControlVisible("Color Change", true);
    if (pictures == kEffectTwoColour) {
        page.ReplaceControlImages("Color Change", skinFolder_, QStringLiteral("Backlight_1_color1_normal.bmp"),
                                  QStringLiteral("Backlight_1_color1_over.bmp"),
                                  QStringLiteral("Backlight_1_color1_down.bmp"), QString(), false);
    } else {
        page.ReplaceControlImages("Color Change", skinFolder_, QStringLiteral("Backlight_color_normal.bmp"),
                                  QStringLiteral("Backlight_color_over.bmp"),
                                  QStringLiteral("Backlight_color_down.bmp"),
                                  QStringLiteral("Backlight_color_disable.bmp"), false);
    }
    page.SetControlVisible("Color Change", false);
}

// Brings the menu, the page's controls and the overlays in line with the edited record, without
// changing the record. Without a page, or with no valid active effect, only the menu checks and
// the state of the keys are updated.
void BacklightPage::refreshBacklightPage() {
    const ProfileRecord& record = profiles_.edited();
    const ActiveEffect active = activeEffect(record);
    for (QAction* entry : effectMenu_->actions())
        entry->setChecked(active.valid() && entry->data().toInt() == active.effect);
    if (page_ && active.valid()) {
        SkinPage& page = *page_;
        const int e = active.effect;
        exchangeColourPictures(e);
        page.SetControlChecked(kSlotControls[static_cast<std::size_t>(active.slot)], true);

        // Relies on the loop above having just checked the active effect's entry; the name is in
        // whatever language applyCaptions last used.
        QString effectName;
        for (QAction* entry : effectMenu_->actions())
            if (entry->isChecked()) effectName = entry->text();
        page.SetControlCaption("Backlight Effect", effectName);

        const int speed = speedOf(record, e);
        // A negative speed means that the effect has none: the slider then goes to 0 and is
        // disabled, and its captions are dimmed.
        const bool hasSpeed = speed >= 0;
        page.SetControlTextColour("Speed Caption", hasSpeed ? kWhite : kDarkGrey, false);
        page.SetControlTextColour("Speed Slow Caption", hasSpeed ? kGrey : kDarkGrey, false);
        page.SetControlTextColour("Speed Fast Caption", hasSpeed ? kGrey : kDarkGrey, false);
        page.SetSliderValue("Speed", hasSpeed ? speed : 0);
        page.SetControlEnabled("Speed", hasSpeed);

        const int index = colourIndexOf(record, e);
        // A negative index means that the effect has no colour to choose, which dims, disables or
        // hides the colour controls below.
        const bool available = index >= 0;
        page.SetControlTextColour("Basic Color Caption", available ? kWhite : kDarkGrey, false);
        for (std::string_view name : kChannelCaptions) page.SetControlTextColour(name, available ? kGrey : kDarkGrey, false);
        page.SetControlTextColour("Color Preview Caption", available ? kGrey : kDarkGrey, false);
        // The overlays are not part of the page's drawing, so they are hidden here one by one.
        // Both conditions count: a box without a place stays hidden even when the effect has a
        // colour.
        field_->setVisible(available && placed_[kField]);
        bar_->setVisible(available && placed_[kBar]);
        for (std::size_t k = 0; k < boxes_.size(); ++k) boxes_[k]->setVisible(available && placed_[kFirstBox + k]);
        for (std::string_view name : kChannelControls) {
            page.SetControlEnabled(name, available);
            page.SetControlTextColour(name, available ? kGrey : kDarkGrey, false);
        }
        if (!available) page.SetControlColour("Color Preview", kBlack, 0);

        if (e == kEffectTwoColour) {
            for (std::string_view name : kPaletteCells) page.SetControlVisible(name, false);
            for (std::size_t j = 0; j < kTwoColourCells.size(); ++j) {
                page.SetControlVisible(kTwoColourCells[j], true);
                page.SetControlVisible(kTwoColourCaptions[j], true);
                page.SetControlColour(kTwoColourCells[j], paletteColour(record, e, static_cast<int>(j)), 0);
                page.SetControlEnabled(kTwoColourCells[j], true);
            }
            // Unchecking a member of the radio group unchecks the whole
            // group, so the selected cell is checked last.
            for (std::size_t j = 0; j < kTwoColourCells.size(); ++j)
                if (static_cast<int>(j) != index) page.SetControlChecked(kTwoColourCells[j], false);
            if (index >= 0 && index < static_cast<int>(kTwoColourCells.size()))
                page.SetControlChecked(kTwoColourCells[static_cast<std::size_t>(index)], true);
        } else {
            // Both cell sets are switched in each branch, because the page may still show the set
            // of the effect before.
            for (std::size_t j = 0; j < kTwoColourCells.size(); ++j) {
                page.SetControlVisible(kTwoColourCells[j], false);
                page.SetControlVisible(kTwoColourCaptions[j], false);
            }
            for (std::size_t j = 0; j < kPaletteCells.size(); ++j) {
                page.SetControlVisible(kPaletteCells[j], true);
                page.SetControlColour(kPaletteCells[j], available ? paletteColour(record, e, static_cast<int>(j)) : 0,
                                      0);
                // Without a selectable colour the cells stay in view, but black, unchecked and
                // disabled.
                page.SetControlChecked(kPaletteCells[j], available && static_cast<int>(j) == index);
                page.SetControlEnabled(kPaletteCells[j], available);
            }
        }
        // Comes after the cells have been coloured and passes true, so the field and bar also move
        // to the record's colour.
        refreshColourPreview(true);
        page.RedrawSkinPage();
    }
    // Stands outside the page check, so the keys follow the effect even when no page is set.
    keys_.setKeysEnabled(active.valid() && active.effect == kEffectCustomize);
}

// Writes the selected colour into its cell, the preview, the spin controls and the number boxes.
// With withField false the field and bar are left alone, as a pick made on them requires.
void BacklightPage::refreshColourPreview(bool withField) {
    const ProfileRecord& record = profiles_.edited();
    const ActiveEffect active = activeEffect(record);
    if (!page_ || !active.valid()) return;
    const int index = colourIndexOf(record, active.effect);
    if (index < 0) return;
    SkinPage& page = *page_;
    // Without a cell index, paletteColour gives the colour of the selected cell; the refresh
    // passes an index to read the others.
    const PackedColour colour = paletteColour(record, active.effect);
    if (active.effect == kEffectTwoColour) {
        if (index < static_cast<int>(kTwoColourCells.size()))
            page.SetControlColour(kTwoColourCells[static_cast<std::size_t>(index)], colour, 0);
    } else if (index < static_cast<int>(kPaletteCells.size())) {
        page.SetControlColour(kPaletteCells[static_cast<std::size_t>(index)], colour, 0);
    }
    page.SetControlColour("Color Preview", colour, 0);
    for (int channel = 0; channel < 3; ++channel)
        page.SetSpinValue(kChannelControls[static_cast<std::size_t>(channel)], ChannelOf(colour, channel), QString());
    // While this is set, onNumberBoxChange returns at once, so numbers written by the program are
    // not taken for the user's.
    writingNumbers_ = true;
    for (int channel = 0; channel < 3; ++channel)
        boxes_[static_cast<std::size_t>(channel)]->setText(QString::number(ChannelOf(colour, channel)));
    writingNumbers_ = false;
    if (withField) {
        const HsvColour hsv = hsvOfPacked(colour);
        field_->setColour(hsv);
        bar_->setColour(hsv);
    }
}

// Reads page_ without a check, so it may be called only while a page is set. If the page gives no
// function for the key state, Ctrl counts as not pressed.
bool BacklightPage::ctrlDown() const {
    const SkinPointerState& pointer = page_->pointerState();
    return pointer.ctrlDown && pointer.ctrlDown();
}

void BacklightPage::previewSettings() { sync_.PreviewChange(device::PreviewArea::Settings); }

// Finds the control by name; IndexOfControlName is negative for a name outside its list, so the
// branches exclude each other. Each one edits the record first and asks for the preview last, so
// that the preview finds the new values.
void BacklightPage::onBacklightPageClick(SkinControl* control) {
    if (!page_ || !control) return;
    const ProfileRecord& record = profiles_.edited();
    const ActiveEffect active = activeEffect(record);
    const std::string_view name = control->name;
    if (const int channel = IndexOfControlName(kChannelControls, name); channel >= 0) {
        // Only the changed channel comes from the control; the other two are kept from the
        // selected colour in the record.
        const PackedColour colour = WithChannel(paletteColour(record, active.effect), channel, control->currentValue());
        profiles_.EditEdited([&](ProfileRecord& r) { setSelectedColour(r, active.effect, colour); });
        refreshBacklightPage();
        previewSettings();
    } else if (name == "Backlight Effect") {
        // onEffectMenuEntry stores the chosen effect but asks for no preview itself; that is done
        // here after the menu call returns.
        pages::popUpSkinMenu(*effectMenu_, *page_, name);
        if (resetAllPagesMouse_) resetAllPagesMouse_();
        previewSettings();
    } else if (name == "Brightness") {
        // No refresh is needed for the sliders: the control already shows the value that is being
        // stored.
        profiles_.EditEdited([&](ProfileRecord& r) { setBrightness(r, control->currentValue()); });
        previewSettings();
    } else if (name == "Speed") {
        profiles_.EditEdited([&](ProfileRecord& r) { setSpeed(r, active.effect, control->currentValue()); });
        previewSettings();
    } else if (const int slot = IndexOfControlName(kSlotControls, name); slot >= 0) {
        // Another slot may have another effect, so the whole page is refreshed, not just the
        // slot's button.
        profiles_.EditEdited([&](ProfileRecord& r) { r.settings.block.activeLightSlot = static_cast<uint8_t>(slot); });
        refreshBacklightPage();
        previewSettings();
    } else if (const int cell = IndexOfControlName(kPaletteCells, name); cell >= 0) {
        profiles_.EditEdited([&](ProfileRecord& r) { setColourIndex(r, active.effect, cell); });
        refreshBacklightPage();
        if (active.effect == kEffectCustomize) {
            // record is a reference, so after the edit above paletteColour reads the newly
            // selected cell; this relies on EditEdited changing that same record. With Ctrl held
            // the keys are painted black, while the cell keeps its colour.
            const PackedColour paint = ctrlDown() ? kBlack : paletteColour(record, active.effect);
            // For this effect the preview covers the key colours of the slot rather than the
            // settings, and is asked for only if the painting reports true.
            if (keys_.paintSelectedKeys(active.slot, paint)) sync_.PreviewChange(device::KeyColourArea(active.slot));
        } else {
            previewSettings();
        }
    } else if (const int twoColour = IndexOfControlName(kTwoColourCells, name); twoColour >= 0) {
        profiles_.EditEdited([&](ProfileRecord& r) { setColourIndex(r, active.effect, twoColour); });
        refreshBacklightPage();
        previewSettings();
    }
}

// Replaces the effect of the active slot and leaves the other slots as they are. Without a valid
// active effect there is no slot to write to, so nothing happens.
void BacklightPage::onEffectMenuEntry(int effect) {
    const ActiveEffect active = activeEffect(profiles_.edited());
    if (!active.valid()) return;
    profiles_.EditEdited([&](ProfileRecord& r) {
        r.settings.block.slotEffect[static_cast<std::size_t>(active.slot)] = static_cast<uint8_t>(effect);
    });
    refreshBacklightPage();
}

// Joins the two widgets' parts into one colour, stores it if it differs, and schedules a preview
// of either the slot's key colours or the settings.
void BacklightPage::onColourFieldPick(bool fromBar) {
    const ProfileRecord& record = profiles_.edited();
    const ActiveEffect active = activeEffect(record);
    if (!page_ || !active.valid() || colourIndexOf(record, active.effect) < 0) return;
    // The field gives hue and saturation, the bar the value.
    HsvColour picked = fromBar ? bar_->colour() : field_->colour();
    if (fromBar) {
        picked.hue = field_->colour().hue;
        picked.saturation = field_->colour().saturation;
    } else {
        picked.value = bar_->colour().value;
    }
    // Both widgets get the joined colour, so the next pick on either one starts from the same hue,
    // saturation and value.
    field_->setColour(picked);
    bar_->setColour(picked);
    const PackedColour packed = packedOfHsv(picked);
    // Different positions can round to the same packed colour; then there is nothing to store or
    // preview.
    if (packed == paletteColour(record, active.effect)) return;
    profiles_.EditEdited([&](ProfileRecord& r) { setSelectedColour(r, active.effect, packed); });
    // The field must not be set again from the packed colour: black has no hue or saturation left,
    // so dragging the bar to its dark end would lose the place picked in the field.
    refreshColourPreview(false);
    if (active.effect == kEffectCustomize) {
        if (!keys_.paintSelectedKeys(active.slot, packed)) return;
        sync_.schedulePreview(device::KeyColourArea(active.slot));
    } else {
        sync_.schedulePreview(device::PreviewArea::Settings);
    }
}

// Brings the typed number into range and passes it on as a click on the channel's spin control, so
// typed and clicked values are stored by the same code.
void BacklightPage::onNumberBoxChange(int channel) {
    if (writingNumbers_ || !page_ || channel < 0 || channel >= 3) return;
    CentredEdit& box = *boxes_[static_cast<std::size_t>(channel)];
    bool ok = false;
    int value = box.text().toInt(&ok);
    // An empty box does not convert, so it takes the path of values below zero and shows 0; 300
    // becomes 255 in the same way.
    if (!ok) value = -1;
    writingNumbers_ = true;
    if (value < 0) {
        box.setText(QStringLiteral("0"));
        value = 0;
    } else if (value > 255) {
        box.setText(QStringLiteral("255"));
        value = 255;
    }
    writingNumbers_ = false;
    const std::string_view control = kChannelControls[static_cast<std::size_t>(channel)];
    // The value must be in the spin control before the click is fired, because the click's
    // handling reads it from there.
    page_->SetSpinValue(control, value, QString());
    page_->FireControlClick(control);
}

}  // namespace varkel::lighting
