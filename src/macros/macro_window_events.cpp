// The macro window's event list: showing a macro's events, building the
// macro from the list, recording keys into it, and the popup menu's edits.
#include "macros/macro_window.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>

#include "i18n/language_rows.h"
#include "skin/centred_edit.h"
#include "skin/skin_message.h"

namespace varkel {

namespace {

// Each row of the event list carries its event word and image number under these roles. The list
// is the working copy while editing: showMacro fills it from the block, and buildMacro reads the
// words back. Captions are for display only.
constexpr int kWordRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kInsertedDelayMs = 10;

QString DelayCaption(int ms) { return QStringLiteral("%1 ms").arg(ms); }

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// "25" gives 25 and "x25ms" gives 25. A text that starts with a digit but is not a whole number,
// such as "10 ms", gives nullopt, as does one without digits. The range is left to the caller, so
// "-5" comes back as -5.
std::optional<int> ParseDelayCaption(const QString& text) {
    bool ok = false;
    const int whole = text.toInt(&ok);
    if (ok) return whole;
    // Otherwise a number after a leading run of characters that are no digits.
    qsizetype i = 0;
    while (i < text.size() && !text[i].isDigit()) ++i;
    if (i == 0 || i == text.size()) return std::nullopt;
    qsizetype end = i;
    while (end < text.size() && text[end].isDigit()) ++end;
    // The leading run is skipped whole, a minus sign with it: "x-25" is 25.
    const int value = text.mid(i, end - i).toInt(&ok);
    // Reached with digits in hand, so this fails on a number too large for an int, such as
    // "x99999999999".
    if (!ok) return std::nullopt;
    return value;
}

// A row without a stored word would read as word 0, so rows should be made by makeEventRow.
EventWord MacroWindow::RowWord(const QListWidgetItem& item) {
    return EventWord{static_cast<uint16_t>(item.data(kWordRole).toUInt())};
}

// The row belongs to the caller until it is put into the list. The image value indexes
// stateImages_ directly, so the icons must be in the order of EventImage.
QListWidgetItem* MacroWindow::makeEventRow(EventWord word, const QString& caption, EventImage image) const {
    auto* item = new QListWidgetItem(stateImages_[static_cast<std::size_t>(image)], caption);
    item->setData(kWordRole, word.value);
    item->setData(kImageRole, static_cast<int>(image));
    return item;
}

void MacroWindow::showMacro(bool full) {
    FunctionRecord& working = table_.workingRecord;
    eventList_->clear();
    for (const U16LE& stored : MacroEvents(working.block)) {
        const EventWord word{stored.get()};
        const auto row = DescribeEvent(word);
        // A word without a description gets no row. As buildMacro writes back just the rows, such
        // a word drops out of the macro at the next build.
        if (!row) continue;
        // One delay among the events is enough to mark the macro as having recorded delays,
        // whatever the header said before. This happens on a partial refresh too.
        if (word.isDelay()) working.header.delayMode |= kDelaysRecorded;
        eventList_->addItem(makeEventRow(word, QString::fromUtf8(row->caption.c_str()), row->image));
    }
    // A macro is read from its first event; only a recording follows the end.
    eventList_->scrollToTop();
    if (!full || !page_) {
        if (page_) page_->FlushSkinPage(false);
        return;
    }
    const FunctionHeader& h = working.header;
    // A stored count of 0 is shown as 1, the same value buildMacro falls back to when the field
    // holds no number.
    repeatEdit_->setText(QString::number(h.repeatCount == 0 ? 1 : h.repeatCount));
    fixedDelayEdit_->setText(QString::number(h.fixedDelay.get()));
    const bool recorded = (h.delayMode & kDelaysRecorded) != 0;
    const bool fixed = (h.delayMode & kFixedDelay) != 0;
    page_->SetControlChecked("BUTTON_Delay_ON_OFF", recorded);
    // Checking one control of a radio group unchecks the others, so each
    // group is cleared first and then gets its checked control.
    const bool delayStates[] = {recorded && !fixed, !recorded && !fixed, fixed};
    const std::string_view delayRadios[] = {"BUTTON_Delay_ON", "BUTTON_Delay_OFF", "BUTTON_Delay_ON_FIXED"};
    const bool loopStates[] = {h.loopTimes != 0, h.loopUntilPress != 0, h.loopUntilRelease != 0};
    const std::string_view loopRadios[] = {"BUTTON_LoopTimes", "BUTTON_LoopTimes_Until_Press",
                                           "BUTTON_LoopTimes_Until_Release"};
    const std::string_view marks[] = {"repeat1", "repeat2", "repeat3"};
    for (int i = 0; i < 3; ++i) {
        page_->SetControlChecked(delayRadios[i], false);
        page_->SetControlChecked(loopRadios[i], false);
    }
    for (int i = 0; i < 3; ++i) {
        if (delayStates[i]) page_->SetControlChecked(delayRadios[i], true);
        if (loopStates[i]) page_->SetControlChecked(loopRadios[i], true);
        // The marks need no clearing pass, since each is set on or off here to match its loop
        // mode.
        page_->SetControlChecked(marks[i], loopStates[i]);
    }
    page_->FlushSkinPage(false);
}

// Returns false and leaves the block alone when there are too many rows or no macro is selected.
// With `save` the file is written even then, so changes already in the table still reach it.
bool MacroWindow::buildMacro(bool save) {
    const int row = selectedMacro();
    const int rows = eventList_->count();
    if (rows > kMaxEvents || row < 0) {
        if (save) table_.saveMacroFile();
        return false;
    }
    FunctionRecord& working = table_.workingRecord;
    FunctionBlock& block = working.block;
    for (int i = 0; i < rows; ++i) block.events[i].set(RowWord(*eventList_->item(i)).value);
    // Entries past the last row keep their old words, and this count is what marks the end of the
    // macro.
    block.eventCount = static_cast<uint8_t>(rows);
    // Cleared first and set again only in the until-press branch, so that a change to another loop
    // mode does not leave the bit behind.
    block.functionType &= static_cast<uint8_t>(~kLoopUntilPressBit);
    bool ok = false;
    const int repeat = repeatEdit_->text().toInt(&ok);
    working.header.repeatCount = static_cast<uint8_t>(ok ? repeat : 1);
    // The header holds the chosen mode and the block gets its encoding. Loop times is tested first
    // and takes the count; with neither mode set the repeat is 0.
    if (working.header.loopTimes) {
        block.repeat = working.header.repeatCount;
    } else if (working.header.loopUntilPress) {
        block.functionType |= kLoopUntilPressBit;
    } else {
        block.repeat = 0;
    }
    // The table is given only the row number, so the working record must be complete before this
    // call.
    table_.storeMacro(row);
    if (save) table_.saveMacroFile();
    return true;
}

// --- Recording -------------------------------------------------------------

void MacroWindow::showRecordState(bool recordingNow) {
    if (!page_) return;
    const QString prefix = recordingNow ? QStringLiteral("stop_record_") : QStringLiteral("start_record_");
    page_->ReplaceControlImages("BUTTON_Start_Record", skinFolder_, prefix + QStringLiteral("normal.jpg"),
                                prefix + QStringLiteral("over.jpg"), prefix + QStringLiteral("down.jpg"), QString(),
                                false);
    page_->SetControlEnabled("BUTTON_Record_Start", !recordingNow);
    page_->SetControlEnabled("BUTTON_Record_Stop", recordingNow);
}

void MacroWindow::onRecordButton() {
    if (recording_) stopRecording();
    else startRecording(-1);
}

void MacroWindow::startRecording(int insertPosition) {
    if (recording_) return;
    // A recording is stored under the selected row when it stops, so one must be selected before
    // it starts.
    if (selectedMacro() < 0 || naming()) {
        messages_.ShowSkinMessage(QStringLiteral("skin_message.ini"), text(text::kSelectMacroFirst), QString(),
                                  QString());
        return;
    }
    insertPosition_ = insertPosition;
    recording_ = true;
    showRecordState(true);
    if (insertPosition_ == -1) {
        // Only the block is reset. The header keeps its delay and loop settings, and onKeyEvent
        // reads the delay mode from it for each key.
        table_.workingRecord.block = MacroTemplate();
        showMacro(false);
    }
    setNamingOrRecordingControls(false);
    // Capture is switched on last, when the flag, the position and the list are ready for the
    // first key.
    capture_.setKeyCapture(true, true);
}

void MacroWindow::stopRecording() {
    if (!recording_) return;
    recording_ = false;
    showRecordState(false);
    capture_.setKeyCapture(false, true);
    enableControls();
    // With no rows nothing is stored, so the reselection below brings back the macro as it was
    // before the recording. Otherwise the macro goes into the table, but not yet to the file.
    if (eventList_->count() > 0) buildMacro(false);
    // The list is filled again from the stored macro; the rows just
    // recorded stay in view.
    const int scrolled = eventList_->verticalScrollBar()->value();
    selectMacro(selectedMacro());
    eventList_->verticalScrollBar()->setValue(scrolled);
}

// Hands the row over to the list. Moving the position on keeps the recorded rows in the order they
// were typed.
void MacroWindow::insertRecordedRow(QListWidgetItem* item) {
    if (insertPosition_ < 0) {
        eventList_->addItem(item);
        return;
    }
    eventList_->insertItem(insertPosition_, item);
    ++insertPosition_;
}

bool MacroWindow::onKeyEvent(const KeyTransition& transition, bool autoRepeat) {
    // Worked out before anything else, because the key that fills the macro ends the recording
    // below and must still be swallowed.
    const bool swallow = QApplication::activeWindow() == this && recording_;
    if (autoRepeat) return swallow;
    // The recorder is also given transitions that arrive outside a recording, but never
    // auto-repeats.
    const auto accepted = capture_.recorder().accept(transition);
    if (!accepted || !recording_) return swallow;

    const FunctionHeader& h = table_.workingRecord.header;
    if (const auto delay = RecordedDelay(accepted->delay, h.delayMode, h.fixedDelay.get()))
        insertRecordedRow(makeEventRow(*delay, DelayCaption(delay->delayMs()), EventImage::Delay));
    // Taken after the delay row went in. With position 3 and a delay, the delay lands on row 3,
    // the key on row 4, and the next insert goes to 5.
    const int keyRow = insertPosition_ < 0 ? eventList_->count() : insertPosition_;
    QListWidgetItem* item = makeEventRow(accepted->word, Latin1(accepted->name),
                                         accepted->down ? EventImage::KeyPress : EventImage::KeyRelease);
    insertRecordedRow(item);
    if (insertPosition_ >= 0) {
        eventList_->setCurrentRow(keyRow);
        eventList_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    } else {
        eventList_->scrollToBottom();
        eventList_->horizontalScrollBar()->setValue(0);
    }
    // Checked once the delay and its key are both in, so the pair is not split by the stop.
    if (eventList_->count() >= RecordingLimit(h.delayMode)) stopRecording();
    return swallow;
}

// --- The popup menu and delay editing ---------------------------------------

bool MacroWindow::prepareEventMenu() {
    const int row = eventList_->currentRow();
    // The list can have a current row that is not selected, so both are tested; the row test comes
    // first because currentItem() is null without one.
    if (naming() || recording_ || row < 0 || !eventList_->currentItem()->isSelected()) return false;
    const bool isDelay = RowWord(*eventList_->item(row)).isDelay();
    // A delay is inserted above the selected row, so the row before counts too: the entry is
    // hidden where two delays would end up side by side.
    const bool afterDelay = row > 0 && RowWord(*eventList_->item(row - 1)).isDelay();
    // A full list hides the entries that add rows; editing and deleting remain.
    const bool full = eventList_->count() >= 124;
    auto show = [this](EventMenuEntry e, bool visible) {
        menuActions_[static_cast<std::size_t>(e)]->setVisible(visible);
    };
    show(EventMenuEntry::InsertDelay, !isDelay && !afterDelay && !full);
    show(EventMenuEntry::EditDelay, isDelay);
    show(EventMenuEntry::Delete, true);
    show(EventMenuEntry::StartRecordBefore, !full);
    show(EventMenuEntry::StartRecordAfter, !full);
    return true;
}

bool MacroWindow::eventMenuEntryVisible(EventMenuEntry entry) const {
    return menuActions_[static_cast<std::size_t>(entry)]->isVisible();
}

void MacroWindow::runEventMenuEntry(EventMenuEntry entry) {
    const int row = eventList_->currentRow();
    if (row < 0) return;
    switch (entry) {
    case EventMenuEntry::Delete: {
        // takeItem gives the row up to the caller, hence the delete. The following row moves up,
        // so the same index now finds the next event.
        delete eventList_->takeItem(row);
        // A key event goes together with the delay after it.
        if (QListWidgetItem* next = eventList_->item(row); next && RowWord(*next).isDelay())
            delete eventList_->takeItem(row);
        break;
    }
    case EventMenuEntry::InsertDelay: {
        eventList_->insertItem(row, makeEventRow(EventWord::Delay(kInsertedDelayMs),
                                                 DelayCaption(kInsertedDelayMs), EventImage::Delay));
        eventList_->setCurrentRow(row);
        editableDelayRow_ = row;
        QListWidgetItem* item = eventList_->item(row);
        // Rows are not left editable; the flag is given just for this edit and finishDelayEdit
        // takes it away again.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        eventList_->editItem(item);
        break;
    }
    case EventMenuEntry::EditDelay: {
        editableDelayRow_ = row;
        QListWidgetItem* item = eventList_->item(row);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        eventList_->editItem(item);
        break;
    }
    case EventMenuEntry::StartRecordBefore:
        startRecording(row);
        break;
    case EventMenuEntry::StartRecordAfter:
        startRecording(row + 1);
        break;
    }
    // editItem returns while the editor is still open, so an inserted delay is stored here with
    // its starting 10 ms, and finishDelayEdit builds again with the typed value.
    buildMacro(false);
}

void MacroWindow::finishDelayEdit(QListWidgetItem* item) {
    if (!item || eventList_->row(item) != editableDelayRow_) return;
    // Only one edit per Insert Delay or Edit Delay.
    editableDelayRow_ = -1;
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    // The old delay stands unless the text gives a value from 1 to kMaxDelayMs. Typing "0" over
    // "10 ms" puts "10 ms" back; "x25" becomes "25 ms".
    int kept = RowWord(*item).delayMs();
    if (const auto value = ParseDelayCaption(item->text()); value && *value >= 1 && *value <= kMaxDelayMs) {
        kept = *value;
        item->setData(kWordRole, EventWord::Delay(kept).value);
    }
    item->setText(DelayCaption(kept));
    buildMacro(false);
}

}  // namespace varkel
