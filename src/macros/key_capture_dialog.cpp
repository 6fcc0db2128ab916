/*
 * Runs two faces of one dialog, shortcut and repeated key, on a working copy of a function record.
 * run() copies the record into dialogRecord_, builds the page, fills the fields, turns the key
 * capture on and enters the modal loop. Meanwhile onKeyEvent() receives the key transitions and
 * keeps the accepted key in capturedKey_. confirm() turns the fields into event words in
 * dialogRecord_, and run() copies that back only on Ok. mode_ selects the click and confirm code,
 * so it is set before the page exists.
 */
#include "macros/key_capture_dialog.h"

#include <QApplication>
#include <QRegularExpressionValidator>

#include "i18n/language_rows.h"
#include "keys/function_catalogue.h"
#include "macros/key_name_table.h"
#include "skin/caption_colours.h"
#include "skin/centred_edit.h"
#include "i18n/language_tables.h"

namespace varkel {
namespace {

// The virtual keys that lead out of the key field once it holds a key.
constexpr int kVkTab = 0x09;
constexpr int kVkEscape = 0x1B;

}  // namespace


namespace {

// The shortcut dialog's switches; their states live in header bytes 0 to 4
// of the record it edits.
constexpr std::array<std::string_view, 5> kSwitches = {"None", "Ctrl", "Shift", "Alt", "Win+"};
// kSwitches without "None", in the same order: kModifiers[j] has its state in byte j + 1 and its
// event word in slot j. Reordering either list changes what stored records mean.
constexpr std::array<std::string_view, 4> kModifiers = {"Ctrl", "Shift", "Alt", "Win+"};

// Four modifier slots, then the key word. The setup code also uses this count to recognise a block
// it can read back.
constexpr int kShortcutEvents = 5;
// Press, pause, release, pause.
constexpr int kRepeatedKeyEvents = 4;
constexpr int kDefaultRepeatSpeed = 10;

// Gives a reference into the header, so callers write the state in place. index is a position in
// kSwitches and must be 0 to 4.
uint8_t& SwitchState(FunctionRecord& record, int index) {
    return reinterpret_cast<uint8_t*>(&record.header)[index];
}

void CaptionOkCancel(SkinPage& page, const QString& ok, const QString& cancel) {
    for (const char* name : {"OK", "BUTTON_OK", "Ok"})
        page.SetControlText(name, ok, {10, kFontBold, kWhite}, {.align = TextAlign::Centre});
    // "Exit" and "BUTTON_EXIT" cancel the form too, but get no caption here.
    for (const char* name : {"Cancel", "BUTTON_CANCEL", "Cancle"})
        page.SetControlText(name, cancel, {10, kFontBold, kWhite}, {.align = TextAlign::Centre});
}

// Goes through keyCode() because the name table spells consumer keys differently from the event
// word: word 0x1023 is looked up as 0x8023.
QString KeyNameText(uint16_t word) {
    const auto name = KeyNameOfCode(EventWord{word}.keyCode());
    return name ? QString::fromLatin1(name->data(), static_cast<qsizetype>(name->size())) : QString();
}

}  // namespace

KeyCaptureDialog::KeyCaptureDialog(const QString& skinFolder, const Localisation& texts, QWidget* mainWindow)
    : CaptureForm(skinFolder, texts, mainWindow) {
    mode_ = MacroWindowMode::Shortcut;
    // The pattern also matches empty text, so a field can be cleared while typing; valueInRange()
    // then puts the minimum back.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    repeatEdit_ = makeField("CenterEditRepeat", 3);
    repeatEdit_->setValidator(digits);
    speedEdit_ = makeField("CenterEditSpeed", 3);
    speedEdit_->setValidator(digits);
    keyField_ = makeField("CenterEditKeyboard", 32);
    keyField_->setReadOnly(true);
    connect(repeatEdit_, &QLineEdit::textChanged, this, [this] { valueInRange(*repeatEdit_, 0, 255); });
    connect(speedEdit_, &QLineEdit::textChanged, this, [this] { valueInRange(*speedEdit_, 1, 255); });

    // The second function must give the same answer as `swallow` in onKeyEvent(). If it said no
    // for a key that is then swallowed, a shortcut on that key could fire first.
    capture_.setHandler([this](const KeyTransition& t, bool autoRepeat) { return onKeyEvent(t, autoRepeat); },
                        [this] {
                            return QApplication::activeWindow() == this && keyField_->isVisible() &&
                                   keyField_->hasFocus();
                        });
    hideParts();
}

KeyCaptureDialog::~KeyCaptureDialog() = default;

void KeyCaptureDialog::hideParts() {
    // An explicit hide() keeps a child from appearing together with the dialog. The shortcut face
    // lays over only keyField_, so the speed and repeat fields of an earlier repeated-key run stay
    // out of sight.
    for (QWidget* part : std::initializer_list<QWidget*>{repeatEdit_, keyField_, speedEdit_}) {
        part->hide();
        part->setToolTip(QString());  // each face gives its own
    }
}

DialogResult KeyCaptureDialog::runShortcut(FunctionRecord& record) {
    return run(MacroWindowMode::Shortcut, kShortcutSkin, record);
}

DialogResult KeyCaptureDialog::runRepeatedKey(FunctionRecord& record) {
    return run(MacroWindowMode::RepeatedKey, kRepeatedKeySkin, record);
}

DialogResult KeyCaptureDialog::run(MacroWindowMode mode, const char* skinFile, FunctionRecord& record) {
    hideParts();
    mode_ = mode;
    dialogRecord_ = record;
    // The capture is still off and the caller's record untouched at this point, so there is
    // nothing to undo.
    if (!createPage(skinFile)) return DialogResult::Cancel;
    if (mode == MacroWindowMode::Shortcut)
        setUpShortcut();
    else
        setUpRepeatedKey();
    // A key filled in from the record does not count as taken here. On a slot that already has a
    // key, the first Escape is therefore offered to the field as its new key, and once that is
    // accepted the next Escape closes the dialog.
    keyTakenHere_ = false;
    keyField_->setFocus();
    capture_.setKeyCapture(true, true);
    const DialogResult result = runModal();
    // Runs however the loop ended. Clearing the remembered wish matters as much as removing the
    // filter, since the next activation of the program would otherwise install it again.
    capture_.setKeyCapture(false, true);
    if (result == DialogResult::Ok) record = dialogRecord_;
    return result;
}

void KeyCaptureDialog::cancel() {
    capture_.setKeyCapture(false, true);
    EndDialog(*this, DialogResult::Cancel);
}

void KeyCaptureDialog::confirm() {
    if (mode_ == MacroWindowMode::Shortcut)
        confirmShortcut();
    else
        confirmRepeatedKey();
}

bool KeyCaptureDialog::onKeyEvent(const KeyTransition& transition, bool autoRepeat) {
    const bool capture = keyField_->isVisible() && keyField_->hasFocus();
    const bool swallow = QApplication::activeWindow() == this && capture;
    // Repeats of a held key never reach the recorder, but are still swallowed so that they do not
    // act on the dialog.
    if (autoRepeat) return swallow;
    // Every key is taken as the field's key, Escape and Tab too; once the
    // field holds a key taken here, Escape closes the dialog and Tab leaves
    // the field, so that the keyboard alone gets out again.
    const bool press = (transition.flags & kKeyUp) == 0;
    // Tested before the recorder sees the key; otherwise Escape or Tab would replace the captured
    // key instead of leading out.
    if (swallow && press && keyTakenHere_ && (transition.virtualKey == kVkEscape || transition.virtualKey == kVkTab)) {
        if (transition.virtualKey == kVkEscape) {
            cancel();
        } else {
            // Asks the window system for the modifiers held now. With Shift held the focus moves
            // to the previous widget, otherwise to the next.
            const bool back = (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
            focusNextPrevChild(!back);
        }
        return true;
    }
    // Releases, and keys pressed while the focus is elsewhere, go to the recorder as well; only an
    // accepted press with the field in focus changes the captured key.
    const auto accepted = capture_.recorder().accept(transition);
    if (accepted && capture && accepted->down) showCapturedKey(accepted->word.value, accepted->name);
    return swallow;
}

void KeyCaptureDialog::showCapturedKey(uint16_t word, std::string_view name) {
    capturedKey_ = word;
    capturedKeySet_ = true;
    keyTakenHere_ = true;
    keyField_->setText(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

// --- Shortcut dialog ---------------------------------------------------------

void KeyCaptureDialog::setUpShortcut() {
    SkinPage& page = *page_;
    page.SetControlText("Title Msg Caption", text(text::kSingleKey), {12, kFontBold, kWhite}, {.label = true});
    page.SetControlText("Single Key Hint", text(text::kSingleKeyNote), {10, kFontBold, kWhite}, {.label = true});
    CaptionOkCancel(page, text(text::kOk), text(text::kCancel));
    // "None" in the current language; the modifiers by their key names.
    const SkinFontRecord normal{10, kFontBold, kLightGrey};
    for (std::string_view name : kSwitches) {
        const QString caption = name == "None" ? text(text::kNoModifier)
                                               : QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        page.SetControlTextStates(name, caption, normal, {10, kFontBold, kWhite}, {10, kFontBold, kButtonDown}, {.align = TextAlign::Centre});
        if (SkinControl* c = page.FindSkinControl(name)) c->fonts[kFontDisable] = {10, kFontBold, kGrey};
    }
    page.MakeCheckControls(kSwitches, -1);
    // The switch states share their bytes with a macro's name: only a slot
    // that holds a shortcut has them. Any other starts with none set.
    const FunctionBlock& block = dialogRecord_.block;
    const bool heldShortcut = block.type() == kTypeShortcut && block.eventCount == kShortcutEvents;
    if (!heldShortcut)
        for (int i = 0; i < static_cast<int>(kSwitches.size()); ++i) SwitchState(dialogRecord_, i) = 0;
    const bool none = SwitchState(dialogRecord_, 0) != 0;
    page.SetControlChecked("None", none);
    for (int j = 0; j < 4; ++j) {
        // While None is set the modifiers show as off, but their bytes keep the earlier choice for
        // when None is switched off again.
        page.SetControlChecked(kModifiers[j], !none && SwitchState(dialogRecord_, j + 1) != 0);
        page.SetControlEnabled(kModifiers[j], !none);
    }
    // A slot that holds a shortcut shows its key.
    capturedKey_ = 0;
    capturedKeySet_ = false;
    keyField_->clear();
    if (heldShortcut) {
        // A shortcut of modifiers alone has 0 here, and the field then stays empty.
        const uint16_t key = block.events[4].get();
        if (key != 0) {
            capturedKey_ = key;
            capturedKeySet_ = true;
            keyField_->setText(KeyNameText(key));
        }
    }
    layOver(keyField_, "Single Key");
}

void KeyCaptureDialog::onControlClick(std::string_view name) {
    // On the repeated-key face the header bytes are not switch states and must not be written.
    if (mode_ != MacroWindowMode::Shortcut) return;
    const int index = IndexOfControlName(kSwitches, name);
    if (index < 0) return;
    const bool checked = page_->IsControlChecked(name);
    SwitchState(dialogRecord_, index) = checked ? 1 : 0;
    if (index != 0) return;
    // Example: with Ctrl on, clicking None shows Ctrl unchecked and disabled while byte 1 stays 1;
    // clicking None again checks Ctrl from that byte.
    for (int j = 0; j < 4; ++j) {
        page_->SetControlChecked(kModifiers[j], !checked && SwitchState(dialogRecord_, j + 1) != 0);
        page_->SetControlEnabled(kModifiers[j], !checked);
    }
}

void KeyCaptureDialog::confirmShortcut() {
    capture_.setKeyCapture(false, true);
    // Reads the checks on the page, not the header bytes, because those may still hold modifiers
    // that None has overruled.
    const bool none = page_->IsControlChecked("None");
    uint16_t words[kShortcutEvents] = {};
    bool anyModifier = false;
    for (int j = 0; j < 4; ++j) {
        if (!none && page_->IsControlChecked(kModifiers[j])) {
            // Ctrl gives 0x0100, Shift 0x0200, Alt 0x0400 and Win+ 0x0800, each in its own slot,
            // with 0 for one not chosen. Ctrl and Alt with key word 0x0006 give 0x0100, 0, 0x0400,
            // 0, 0x0006.
            words[j] = static_cast<uint16_t>(0x0100 << j);
            anyModifier = true;
        }
    }
    const bool hasKey = capturedKeySet_ && capturedKey_ != 0;
    // OK with nothing chosen ends as Cancel, so the slot keeps the function it had instead of
    // receiving an empty shortcut.
    if (!hasKey && !anyModifier) {
        EndDialog(*this, DialogResult::Cancel);
        return;
    }
    words[4] = hasKey ? capturedKey_ : 0;
    FunctionBlock& block = dialogRecord_.block;
    for (int i = 0; i < kShortcutEvents; ++i) block.events[i].set(words[i]);
    // The count stays 5 even when slots are 0, since setUpShortcut() accepts no other count and
    // finds the key by its position.
    block.eventCount = kShortcutEvents;
    block.repeat = 0;
    EndDialog(*this, DialogResult::Ok);
}

// --- Repeated-key dialog -----------------------------------------------------

void KeyCaptureDialog::setUpRepeatedKey() {
    SkinPage& page = *page_;
    page.SetControlText("Title Msg Caption", text(text::kKeyboardKeys), {12, kFontBold, kWhite}, {.label = true});
    CaptionOkCancel(page, text(text::kOk), text(text::kCancel));
    capturedKey_ = 0;
    capturedKeySet_ = false;
    keyField_->clear();
    // A slot that holds a repeated key shows its key, speed and times.
    const FunctionBlock& block = dialogRecord_.block;
    int speed = kDefaultRepeatSpeed;
    // Type and count must both match before the events are read as key and pause; any other block
    // starts with no key and the default speed.
    if (block.type() == kTypeKeyRepeat && block.eventCount == kRepeatedKeyEvents) {
        capturedKey_ = block.events[0].get();
        capturedKeySet_ = capturedKey_ != 0;
        keyField_->setText(KeyNameText(capturedKey_));
        // The speed is the delay of the first pause word: 0xC00A gives 10.
        speed = EventWord{block.events[1].get()}.delayMs();
    }
    // Changing the text runs valueInRange(), so a stored speed outside 1 to 255 is corrected on
    // display, 0 to 1 for example.
    speedEdit_->setText(QString::number(speed));
    repeatEdit_->setText(QString::number(block.repeat));
    layOver(keyField_, "btn");
    layOver(speedEdit_, "speed");
    layOver(repeatEdit_, "times");
    labelRepeatedKeyFields();
}

// Each field has a label, and a tooltip on the label and the field that
// says what it takes.
void KeyCaptureDialog::labelRepeatedKeyFields() {
    struct Field {
        const char* label;
        QWidget* field;
        int labelRow;
        int tipRow;
    };
    const Field fields[] = {{"Key Caption", keyField_, text::kRepeatedKeyLabel, text::kRepeatedKeyTip},
                            {"Speed Caption", speedEdit_, text::kFireSpeed, text::kFireSpeedHint},
                            {"Times Caption", repeatEdit_, text::kRepeatTimesLabel, text::kRepeatTimesTip}};
    for (const Field& f : fields) {
        page_->SetControlText(f.label, text(f.labelRow), {12, kFontBold, kWhite});
        page_->SetControlToolTip(f.label, text(f.tipRow));
        f.field->setToolTip(text(f.tipRow));
    }
}

void KeyCaptureDialog::confirmRepeatedKey() {
    capture_.setKeyCapture(false, true);
    // Without a key there is nothing to repeat, so OK leaves the caller's record as it was.
    if (!capturedKeySet_ || capturedKey_ == 0) {
        EndDialog(*this, DialogResult::Cancel);
        return;
    }
    // The limits are applied again so that the words do not depend on the edits having been
    // corrected: an unreadable speed becomes 1, an unreadable count 0. The upper limit of 255 lets
    // the count fit its one byte below.
    bool ok = false;
    int speed = speedEdit_->text().toInt(&ok);
    if (!ok || speed < 1) speed = 1;
    if (speed > 255) speed = 255;
    int times = repeatEdit_->text().toInt(&ok);
    if (!ok || times < 0) times = 0;
    if (times > 255) times = 255;
    const uint16_t key = capturedKey_;
    const uint16_t pause = static_cast<uint16_t>(0xC000 | speed);
    // The mask clears the two kind bits and keeps class and key, then 0x4000 marks a release:
    // 0x1023 becomes 0x5023. Key 0x0004 at speed 10 gives 0x0004, 0xC00A, 0x4004, 0xC00A; the
    // second pause separates the release from the next press when the block repeats.
    const uint16_t words[kRepeatedKeyEvents] = {key, pause, static_cast<uint16_t>((key & 0x3FFF) | 0x4000), pause};
    FunctionBlock& block = dialogRecord_.block;
    for (int i = 0; i < kRepeatedKeyEvents; ++i) block.events[i].set(words[i]);
    block.eventCount = kRepeatedKeyEvents;
    block.repeat = static_cast<uint8_t>(times);
    EndDialog(*this, DialogResult::Ok);
}

}  // namespace varkel
