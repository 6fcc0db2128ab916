/*
 * Runs the macro manager: a dialog where macros are created, named, copied, deleted and recorded,
 * and one is handed back to the caller. The Qt lists and edit boxes are built once and laid over a
 * skin page that each run creates anew. Edits go to the table's working record, which selectMacro
 * reloads whenever another row is chosen, while the name list must mirror the table row for row.
 * Naming and recording are modes that disable most controls, and enableControls restores them to
 * suit the selection. Ending the dialog first leaves both modes, and only a confirmed run copies
 * the working record back.
 */
#include "macros/macro_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>

#include "i18n/language_rows.h"
#include "i18n/language_tables.h"
#include "pages/skin_menu.h"
#include "pages/text_box_limit.h"
#include "skin/caption_colours.h"
#include "skin/centred_edit.h"
#include "skin/skin_message.h"

namespace varkel {

namespace {

constexpr char kMessageSkin[] = "skin_message.ini";

constexpr std::array<std::string_view, 3> kDelayRadios = {"BUTTON_Delay_ON", "BUTTON_Delay_OFF",
                                                          "BUTTON_Delay_ON_FIXED"};
// The order matters: onControlClick passes the index found here to setLoopMode, where 0 is a
// number of repeats, 1 until a press and 2 until a release.
constexpr std::array<std::string_view, 3> kLoopRadios = {"BUTTON_LoopTimes", "BUTTON_LoopTimes_Until_Press",
                                                         "BUTTON_LoopTimes_Until_Release"};
constexpr std::array<std::string_view, 3> kLoopMarks = {"repeat1", "repeat2", "repeat3"};
// Disabled while a name is edited or a macro recorded.
constexpr std::array<std::string_view, 14> kBusyControls = {
    "BUTTON_New",       "BUTTON_Delete",    "BUTTON_Copy",      "BUTTON_Delay_ON_OFF",
    "repeat2",          "BUTTON_Delay_ON",  "BUTTON_Delay_OFF", "BUTTON_Delay_ON_FIXED",
    "BUTTON_LoopTimes", "BUTTON_LoopTimes_Until_Press",         "BUTTON_LoopTimes_Until_Release",
    "OK",               "BUTTON_OK",        "Ok"};

// The pictures of the event rows: key press, key release, delay, mouse
// press, mouse release.
QIcon StateImage(EventImage image) {
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const bool mouse = image == EventImage::MousePress || image == EventImage::MouseRelease;
    const bool press = image == EventImage::KeyPress || image == EventImage::MousePress;
    if (image == EventImage::Delay) {
        p.setPen(QPen(QColor(0xE0, 0xB0, 0x30), 1.6));
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(8, 8), QPointF(8, 4.5));
        p.drawLine(QPointF(8, 8), QPointF(11, 8));
        return QIcon(pixmap);
    }
    const QColor colour = press ? QColor(0x40, 0xC0, 0x60) : QColor(0x50, 0x90, 0xE0);
    if (mouse) {
        p.setPen(QPen(colour, 1.4));
        p.drawRoundedRect(QRectF(1.5, 1.5, 7, 12), 3.5, 3.5);
    }
    QPainterPath arrow;
    // A key arrow is centred in the 16-pixel picture. A mouse arrow moves to x = 12 and spans 8 to
    // 16, leaving the left half to the mouse outline, which ends at 8.5.
    const qreal x = mouse ? 12 : 8;
    if (press) {  // pointing down
        arrow.moveTo(x - 4, 7);
        arrow.lineTo(x + 4, 7);
        arrow.lineTo(x, 13);
    } else {  // pointing up
        arrow.moveTo(x - 4, 9);
        arrow.lineTo(x + 4, 9);
        arrow.lineTo(x, 3);
    }
    arrow.closeSubpath();
    p.fillPath(arrow, colour);
    // Only key arrows get a stem, on the side away from the tip: y 2 to 7 above a press arrow
    // whose head starts at 7, and y 9 to 14 below a release arrow whose head starts at 9.
    if (!mouse) p.fillRect(QRectF(x - 1, press ? 2 : 9, 2, 5), colour);
    return QIcon(pixmap);
}

}  // namespace

// Builds the child widgets, the event menu and their connections once for the life of the window.
// The menu entries and labels get no text here; setUpMacroManager fills them in on each run.
// Everything stays hidden until a run places it.
MacroWindow::MacroWindow(const QString& skinFolder, MacroTable& table, const Localisation& texts,
                         SkinMessageBox& messages, QWidget* mainWindow)
    : CaptureForm(skinFolder, texts, mainWindow), table_(table), messages_(messages) {
    nameList_ = new QListWidget(this);
    nameList_->setObjectName(QStringLiteral("TntListBoxMacro"));
    nameList_->setUniformItemSizes(true);
    nameList_->setFrameShape(QFrame::NoFrame);
    nameList_->setContextMenuPolicy(Qt::PreventContextMenu);
    pages::styleSkinScrollBars(*nameList_);
    // A macro is chosen when a row becomes selected (a click, the arrow
    // keys), not when the list only moves its current row: it does that by
    // itself when it takes the focus, and the key would then get the first
    // macro although the user chose none.
    connect(nameList_, &QListWidget::itemSelectionChanged, this, [this] {
        // Set while the program itself changes the list. Without this test each such change would
        // come back here and call selectMacro in the middle of the update.
        if (fillingList_) return;
        const QList<QListWidgetItem*> chosen = nameList_->selectedItems();
        if (!chosen.isEmpty()) selectMacro(nameList_->row(chosen.front()));
    });
    connect(nameList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const int row = nameList_->row(item);
        // The row must be selected before the editor opens, because closeNameEditor renames the
        // selected macro, not the row that was double-clicked.
        selectMacro(row);
        openNameEditor(row, false);
    });

    eventList_ = new QListWidget(this);
    eventList_->setObjectName(QStringLiteral("TntListViewMacroData"));
    eventList_->setFrameShape(QFrame::NoFrame);
    eventList_->setUniformItemSizes(true);
    eventList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    eventList_->setContextMenuPolicy(Qt::CustomContextMenu);
    pages::styleSkinScrollBars(*eventList_);
    // An item view receives its mouse events on the viewport, so a filter on the list itself would
    // not see them.
    eventList_->viewport()->installEventFilter(this);
    connect(eventList_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (prepareEventMenu()) {
            if (QAction* chosen = eventMenu_->exec(eventList_->viewport()->mapToGlobal(pos))) {
                // The position of the chosen action is its EventMenuEntry value. An action that is
                // not found gives the array's size and is ignored, and a menu closed without a
                // choice returns null before this point.
                const auto index = static_cast<std::size_t>(
                    std::find(menuActions_.begin(), menuActions_.end(), chosen) - menuActions_.begin());
                if (index < menuActions_.size()) runEventMenuEntry(static_cast<EventMenuEntry>(index));
            }
        }
    });
    // The delegate sends closeEditor after a cancelled edit as well as a committed one, so both
    // end in finishDelayEdit. editableDelayRow_ is -1 while no delay row is being edited.
    connect(eventList_->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (editableDelayRow_ >= 0) finishDelayEdit(eventList_->item(editableDelayRow_));
    });

    nameEditor_ = new QLineEdit(this);
    nameEditor_->setObjectName(QStringLiteral("TntEditMacroName"));
    pages::limitTextBox(*nameEditor_, kMacroNameLength);
    nameEditor_->setContextMenuPolicy(Qt::PreventContextMenu);
    nameEditor_->installEventFilter(this);

    // The pattern also accepts an empty text, so a box can be cleared while a new number is typed.
    // It checks digits only; the ranges are left to valueInRange.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    repeatEdit_ = makeField("CenterEditRepeat", 3);
    repeatEdit_->setValidator(digits);
    fixedDelayEdit_ = makeField("CenterEditFixedDelay", 4);
    fixedDelayEdit_->setValidator(digits);
    // The result is not used here: a change of the repeat count is checked but not put into the
    // working record. The fixed delay below is stored at once whenever valueInRange returns a
    // value for 1 to 1000.
    connect(repeatEdit_, &QLineEdit::textChanged, this, [this] { valueInRange(*repeatEdit_, 1, 255); });
    connect(fixedDelayEdit_, &QLineEdit::textChanged, this, [this] {
        if (const auto delay = valueInRange(*fixedDelayEdit_, 1, 1000))
            table_.workingRecord.header.fixedDelay.set(*delay);
    });

    eventMenu_ = new QMenu(this);
    eventMenu_->setObjectName(QStringLiteral("TntPopupMenuMacroEdit"));
    pages::styleSkinMenu(*eventMenu_, 0);
    // These names must stand in the order of EventMenuEntry, since the menu handler turns an
    // action's index straight into an entry.
    const char* menuNames[] = {"StartRecordBefore", "StartRecordAfter", "InsertDelay", "EditDelay", "Delete"};
    for (std::size_t i = 0; i < menuActions_.size(); ++i) {
        menuActions_[i] = eventMenu_->addAction(QString());
        menuActions_[i]->setObjectName(QLatin1String(menuNames[i]));
    }
    for (std::size_t i = 0; i < stateImages_.size(); ++i) stateImages_[i] = StateImage(static_cast<EventImage>(i));

    // The second callback is true only while this window is the active one and a recording runs.
    capture_.setHandler([this](const KeyTransition& t, bool autoRepeat) { return onKeyEvent(t, autoRepeat); },
                        [this] { return QApplication::activeWindow() == this && recording_; });
    hideParts();
}

MacroWindow::~MacroWindow() = default;

// Puts the reused widgets out of sight before a page is laid out. Hiding the name editor also
// makes naming() false, because its visibility is the naming state.
void MacroWindow::hideParts() {
    for (QWidget* part :
         std::initializer_list<QWidget*>{nameList_, eventList_, nameEditor_, repeatEdit_, fixedDelayEdit_}) {
        part->hide();
        part->setToolTip(QString());  // each face gives its own
    }
}

void MacroWindow::reject() {
    // Esc and closing the window are Cancel.
    if (naming()) {
        // While a name is being edited this ends only the editing and the window stays open; the
        // next Esc or close cancels the dialog.
        closeNameEditor(false);
        return;
    }
    cancel();
}

void MacroWindow::cancel() { closeMacroManager(false); }

void MacroWindow::confirm() { closeMacroManager(true); }

// Routes a click by the control's name in the skin; a name that matches no branch does nothing.
// The separate start and stop buttons test recording_ first, so pressing start during a recording
// or stop without one has no effect.
void MacroWindow::onControlClick(std::string_view name) {
    if (name == "BUTTON_New") newMacro();
    else if (name == "BUTTON_Delete") deleteSelectedMacro();
    else if (name == "BUTTON_Copy") copyMacro();
    else if (name == "BUTTON_Start_Record") onRecordButton();
    else if (name == "BUTTON_Record_Start") {
        if (!recording_) onRecordButton();
    } else if (name == "BUTTON_Record_Stop") {
        if (recording_) stopRecording();
    } else if (name == "BUTTON_Delay_ON") setDelayMode(kDelaysRecorded);
    else if (name == "BUTTON_Delay_OFF") setDelayMode(0);
    else if (name == "BUTTON_Delay_ON_FIXED") setDelayMode(kDelaysRecorded | kFixedDelay);
    else if (name == "BUTTON_Delay_ON_OFF") {
        uint8_t& mode = table_.workingRecord.header.delayMode;
        // Only the recording bit changes and the fixed-delay bit stays: mode 0x03 switched off
        // becomes 0x02, and switching it on again restores 0x03.
        mode = static_cast<uint8_t>(page_->IsControlChecked(name) ? (mode | kDelaysRecorded)
                                                                  : (mode & ~kDelaysRecorded));
    } else if (const int loop = IndexOfControlName(kLoopRadios, name); loop >= 0) setLoopMode(loop);
}

// Shows the window modally and edits a copy of `record`. The caller's record is overwritten only
// when the dialog ends with Ok; if the skin page cannot be created the answer is Cancel and
// nothing changes.
DialogResult MacroWindow::runMacroManager(FunctionRecord& record) {
    hideParts();
    table_.workingRecord = record;
    recording_ = false;
    insertPosition_ = -1;
    editableDelayRow_ = -1;
    if (!createPage(kMacroManagerSkin)) return DialogResult::Cancel;
    setUpMacroManager();
    capture_.setKeyCapture(false, true);
    table_.loadMacroFile(true);
    fillNameList();
    // The caller's macro is found again by name, so this must come after the table is loaded and
    // before selectMacro overwrites the working record. On a match the events come from the table
    // row, while the loop flags of the caller's record are kept.
    const int row = table_.findMacroByName(table_.workingRecord.header.name.text());
    if (row < 0) {
        // The default record's loop mode is "Repeat".
        table_.selectWorkingRecord(-1);
    }
    selectMacro(row);
    // selectMacro does not touch the New button, so its state is set here: it is off once the
    // table holds 100 macros.
    page_->SetControlEnabled("BUTTON_New", table_.count() < kMaxMacros);
    showMacro(true);
    const DialogResult result = runModal();
    if (result == DialogResult::Ok) record = table_.workingRecord;
    return result;
}

// Gives the freshly created page its texts, tooltips, radio groups and spoken names, then lays the
// Qt widgets over their skin controls. It needs page_ to exist and runs again on each run because
// the page is new each time.
void MacroWindow::setUpMacroManager() {
    const std::pair<EventMenuEntry, int> menuRows[] = {{EventMenuEntry::StartRecordBefore, text::kStartRecordBefore},
                                                       {EventMenuEntry::StartRecordAfter, text::kStartRecordAfter},
                                                       {EventMenuEntry::InsertDelay, text::kInsertDelay},
                                                       {EventMenuEntry::EditDelay, text::kEditDelay},
                                                       {EventMenuEntry::Delete, text::kDelete}};
    for (const auto& [entry, row] : menuRows) menuActions_[static_cast<std::size_t>(entry)]->setText(text(row));

    SkinPage& page = *page_;
    page.SetControlText("Title Msg Caption", text(text::kMacroManager), {12, kFontBold, kWhite}, {.label = true});
    page.SetControlText("Macro Name Caption", text(text::kAssignMacroButton), {10, kFontBold, kWhite}, {.align = TextAlign::Centre, .label = true, .wrap = true});
    page.SetControlText("Macro Data Caption", text(text::kKeyCombination), {10, kFontBold, kWhite}, {.align = TextAlign::Centre, .label = true, .wrap = true});
    const std::pair<const char*, int> labels[] = {{"Delay On Caption", text::kRecordDelay},
                                                  {"Delay Off Caption", text::kWithoutDelay},
                                                  {"Delay On Fixed Caption", text::kDelay},
                                                  {"Loop Times Caption", text::kRepeat},
                                                  {"Loop Times Until Press Caption", text::kRepeatUntilKeyPress},
                                                  {"Loop Times Until Release Caption", text::kRepeatUntilKeyRelease}};
    for (const auto& [name, row] : labels)
        page.SetControlText(name, text(row), {10, kFontBold, kGrey}, {.label = true});
    const SkinFontRecord live{10, kFontBold, kWhite};
    const std::pair<const char*, int> buttons[] = {{"BUTTON_New", text::kNewMacro},
                                                   {"BUTTON_Delete", text::kDeleteMacro},
                                                   {"BUTTON_Copy", text::kCopy},
                                                   {"OK", text::kSaveButton}};
    for (const auto& [name, row] : buttons) {
        page.SetControlTextStates(name, text(row), live, live, live, {.align = TextAlign::Centre});
        // The disabled font is set apart from the three live states, after them, so that a
        // disabled button turns grey. A skin without the control is allowed for by the null test.
        if (SkinControl* c = page.FindSkinControl(name)) c->fonts[kFontDisable] = {10, kFontBold, kGrey};
    }
    page.SetControlText("Cancel", text(text::kCancel), {10, kFontBold, kWhite}, {.align = TextAlign::Centre});

    // The record buttons and the delay switch show a picture only.
    const std::pair<const char*, int> tips[] = {{"BUTTON_Start_Record", text::kTipStartOrStopRecording},
                                                {"BUTTON_Record_Start", text::kTipStartRecording},
                                                {"BUTTON_Record_Stop", text::kTipStopRecording},
                                                {"BUTTON_Delay_ON_OFF", text::kTipRecordDelays}};
    for (const auto& [name, row] : tips) page.SetControlToolTip(name, text(row));

    page.MakeCheckControls(kDelayRadios, 0);
    page.MakeCheckControls(kLoopRadios, 1);
    page.MakeCheckControl("BUTTON_Delay_ON_OFF", -1);
    page.MakeCheckControl("BUTTON_LoopTimes_ON_OFF", -1);
    // This switch is shown checked and disabled, so it only marks the repeat section;
    // onControlClick has no branch for it.
    page.SetControlChecked("BUTTON_LoopTimes_ON_OFF", true);
    page.SetControlEnabled("BUTTON_LoopTimes_ON_OFF", false);

    // What a screen reader calls the window, the radio buttons beside their
    // labels, the switch that has no tooltip, the boxes and the lists.
    setAccessibleName(text(text::kMacroManager));
    const std::pair<const char*, int> spoken[] = {{"BUTTON_Delay_ON", text::kRecordDelay},
                                                  {"BUTTON_Delay_OFF", text::kWithoutDelay},
                                                  {"BUTTON_Delay_ON_FIXED", text::kDelay},
                                                  {"BUTTON_LoopTimes", text::kRepeat},
                                                  {"BUTTON_LoopTimes_Until_Press", text::kRepeatUntilKeyPress},
                                                  {"BUTTON_LoopTimes_Until_Release", text::kRepeatUntilKeyRelease},
                                                  {"BUTTON_LoopTimes_ON_OFF", text::kRepeat}};
    for (const auto& [name, row] : spoken) page.SetControlAccessibleName(name, text(row));
    repeatEdit_->setAccessibleName(text(text::kRepeat));
    fixedDelayEdit_->setAccessibleName(text(text::kDelay));
    nameList_->setAccessibleName(text(text::kAssignMacroButton));
    nameEditor_->setAccessibleName(text(text::kAssignMacroButton));
    eventList_->setAccessibleName(text(text::kKeyCombination));

    // The name editor is missing from these calls because openNameEditor places it over the row
    // being named.
    layOver(repeatEdit_, "Edit_Times");
    layOver(fixedDelayEdit_, "Edit_Fixed_Delay");
    layOver(nameList_, "BUTTON_List_MacroName");
    layOver(eventList_, "BUTTON_List_key_sequence");
    nameList_->setEnabled(true);
    showRecordState(false);
}

// Rebuilds the list in table order, so that a list row can be used directly as a table row. The
// guard keeps clear() from reporting a selection change, and the list ends with no current row.
void MacroWindow::fillNameList() {
    fillingList_ = true;
    nameList_->clear();
    for (const std::u16string& name : table_.names()) nameList_->addItem(QString::fromStdU16String(name));
    nameList_->setCurrentRow(-1);
    fillingList_ = false;
}

// A current row counts only when it is also selected, since the list can make a row current just
// by taking the focus. Gives -1 when nothing is chosen or the row lies beyond the table.
int MacroWindow::selectedMacro() const {
    const int row = nameList_->currentRow();
    return row >= 0 && row < table_.count() && nameList_->currentItem() && nameList_->currentItem()->isSelected()
               ? row
               : -1;
}

// Makes `row` the chosen macro in the list, the working record and the controls together. A row
// outside the table, such as -1, clears the selection, loads the default record and disables the
// controls that need a macro. Unsaved changes in the working record are replaced, apart from the
// loop flags.
void MacroWindow::selectMacro(int row) {
    const bool valid = row >= 0 && row < table_.count();
    fillingList_ = true;
    if (valid) {
        nameList_->setCurrentRow(row);
    } else {
        nameList_->setCurrentRow(-1);
        nameList_->clearSelection();
    }
    fillingList_ = false;
    table_.selectWorkingRecord(valid ? row : -1);
    nameEditor_->setText(QString::fromStdU16String(table_.workingRecord.header.name.text()));
    showMacro(true);
    if (!page_) return;
    page_->SetControlEnabled("BUTTON_Delete", valid);
    page_->SetControlEnabled("BUTTON_Copy", valid && table_.count() < kMaxMacros);
    repeatEdit_->setEnabled(valid);
    fixedDelayEdit_->setEnabled(valid);
    page_->SetControlEnabled("BUTTON_Delay_ON_OFF", valid);
    page_->SetControlsEnabled(kDelayRadios, valid);
    page_->SetControlsEnabled(kLoopRadios, valid);
}

// The record buttons and Cancel are not in kBusyControls, so a recording can still be stopped and
// the window cancelled while the rest is disabled.
void MacroWindow::setNamingOrRecordingControls(bool enabled) {
    nameList_->setEnabled(enabled);
    repeatEdit_->setEnabled(enabled);
    fixedDelayEdit_->setEnabled(enabled);
    if (page_) page_->SetControlsEnabled(kBusyControls, enabled);
}

// The idle state: everything enabled as the selection allows.
void MacroWindow::enableControls() {
    // This enables everything, including controls that need a selection or a free row, so the
    // narrower settings below must follow it. With 100 macros and one selected, for example,
    // Delete ends enabled while New and Copy end disabled.
    setNamingOrRecordingControls(true);
    const bool valid = selectedMacro() >= 0;
    if (!page_) return;
    page_->SetControlEnabled("BUTTON_New", table_.count() < kMaxMacros);
    page_->SetControlEnabled("BUTTON_Delete", valid);
    page_->SetControlEnabled("BUTTON_Copy", valid && table_.count() < kMaxMacros);
    repeatEdit_->setEnabled(valid);
    fixedDelayEdit_->setEnabled(valid);
    page_->SetControlEnabled("BUTTON_Delay_ON_OFF", valid);
    page_->SetControlsEnabled(kDelayRadios, valid);
    page_->SetControlsEnabled(kLoopRadios, valid);
}

// Adds the row to the table and an empty item to the list, then asks for the name. The macro has
// no name until the editor is accepted, and closeNameEditor removes it again if none is given.
void MacroWindow::newMacro() {
    const int row = table_.addMacro();
    if (row < 0) return;
    fillingList_ = true;
    nameList_->addItem(QString());
    fillingList_ = false;
    selectMacro(row);
    openNameEditor(row, true);
}

bool MacroWindow::naming() const { return nameEditor_->isVisible(); }

void MacroWindow::openNameEditor(int row, bool newMacro) {
    QListWidgetItem* item = nameList_->item(row);
    if (!item) return;
    setNamingOrRecordingControls(false);
    // -1 marks a macro that exists only provisionally and is removed if it stays unnamed.
    // Otherwise the tag is the row, and giving up leaves that macro as it was.
    nameTag_ = newMacro ? -1 : row;
    nameEditorRow_ = row;
    const QRect rect = nameList_->visualItemRect(item);
    // visualItemRect gives viewport coordinates, but the editor is a child of the window, so the
    // corner has to be mapped before it is used.
    const QPoint topLeft = nameList_->viewport()->mapTo(this, rect.topLeft());
    nameEditor_->setGeometry(topLeft.x(), topLeft.y(), nameList_->viewport()->width(),
                             std::max(rect.height(), nameEditor_->sizeHint().height()));
    nameEditor_->setFont(nameList_->font());
    nameEditor_->setPalette(QApplication::palette());
    nameEditor_->setText(newMacro ? QString() : item->text());
    nameEditor_->show();
    nameEditor_->raise();
    nameEditor_->setFocus();
    nameEditor_->selectAll();
    // A left click anywhere else in the program ends the editing as Enter.
    qApp->installEventFilter(this);
}

// Ends the naming, taking the text only when `accept` is true and it is not empty. A name that
// another macro already has is not stored; that macro is selected instead. Does nothing when no
// name is being edited.
void MacroWindow::closeNameEditor(bool accept) {
    if (!naming()) return;
    qApp->removeEventFilter(this);
    nameEditor_->hide();
    const int openedOn = nameEditorRow_;
    // The text is read before any selectMacro call, because selectMacro puts the name of the newly
    // chosen macro into this editor.
    const QString name = nameEditor_->text();
    bool named = false;
    if (accept && !name.isEmpty()) {
        const std::u16string wanted = name.toStdU16String();
        const int existing = table_.findMacroByName(wanted);
        if (existing < 0) {
            const int row = selectedMacro();
            if (table_.renameMacro(row, wanted)) {
                nameList_->item(row)->setText(QString::fromStdU16String(table_.name(row)));
                named = true;
            }
        } else {
            selectMacro(existing);
        }
    }
    // A new macro left without a name of its own goes from both table and list. If new row 3 was
    // given the name of row 1, row 1 is already selected and stays so; if row 3 was given up with
    // Esc, the new last row 2 is selected.
    if (nameTag_ == -1 && !named) {
        const int select = table_.deleteMacro(openedOn, selectedMacro());
        fillingList_ = true;
        delete nameList_->takeItem(openedOn);
        fillingList_ = false;
        selectMacro(select);
    }
    nameTag_ = -1;
    enableControls();
}

// Asks first, then removes the row from the table and the list. With three macros, deleting row 1
// selects row 1 again, now the former row 2, while deleting row 2 selects row 1.
void MacroWindow::deleteSelectedMacro() {
    const int row = selectedMacro();
    if (row < 0) return;
    if (messages_.ShowSkinMessage(QString::fromLatin1(kMessageSkin), text(text::kConfirmDeleteMacro), QString(),
                                  QString()) != DialogResult::Ok)
        return;
    const int select = table_.deleteMacro(row, row);
    fillingList_ = true;
    // takeItem hands the item over to the caller, so it must be deleted here. The guard around it
    // holds back selection changes until selectMacro sets the final row.
    delete nameList_->takeItem(row);
    fillingList_ = false;
    selectMacro(select);
    if (page_) page_->SetControlEnabled("BUTTON_New", table_.count() < kMaxMacros);
}

void MacroWindow::copyMacro() {
    // Kept aside because addMacro resets the working record to the default. It is put back before
    // renameMacro, which stores it at the new row under the free name, so the copy includes edits
    // not yet stored in the original row.
    const FunctionRecord kept = table_.workingRecord;
    const auto name = table_.firstFreeName("Copy-%05d");
    if (!name) return;
    const int row = table_.addMacro();
    if (row < 0) return;
    table_.workingRecord = kept;
    table_.renameMacro(row, *name);
    fillingList_ = true;
    nameList_->addItem(QString::fromStdU16String(table_.name(row)));
    fillingList_ = false;
    selectMacro(row);
    // Opened as an existing macro, so Esc keeps the copy under its generated name, such as
    // Copy-00000.
    openNameEditor(row, false);
}

void MacroWindow::setDelayMode(uint8_t bits) {
    uint8_t& mode = table_.workingRecord.header.delayMode;
    // Both delay bits are cleared before the new ones go in, so 0x03 set to plain recording
    // becomes 0x01; other bits of the mode stay.
    mode = static_cast<uint8_t>((mode & ~(kDelaysRecorded | kFixedDelay)) | bits);
}

// Sets one of the three flags and clears the other two, so a working record has a single loop mode
// for `which` 0 to 2.
void MacroWindow::setLoopMode(int which) {
    FunctionHeader& h = table_.workingRecord.header;
    h.loopTimes = which == 0 ? 1 : 0;
    h.loopUntilPress = which == 1 ? 1 : 0;
    h.loopUntilRelease = which == 2 ? 1 : 0;
}

void MacroWindow::closeMacroManager(bool confirmed) {
    // An open editor must be closed before the dialog is hidden: naming() depends on its
    // visibility, and this is also what takes the filter off the application. Closing without
    // accepting drops a new macro that has no name yet.
    if (naming()) closeNameEditor(false);
    capture_.setKeyCapture(false, true);
    if (recording_) stopRecording();
    enableControls();
    if (!confirmed) {
        EndDialog(*this, DialogResult::Cancel);
        return;
    }
    // Recording has stopped by now, so buildMacro works on a finished event list. If it returns
    // false the dialog ends as Cancel and the caller's record stays unchanged.
    EndDialog(*this, buildMacro(true) ? DialogResult::Ok : DialogResult::Cancel);
}

// Serves three sources: the name editor, the viewport of the event list and, while a name is
// edited, the whole application. Returning true swallows an event and false lets it go on to its
// target.
bool MacroWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == nameEditor_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            closeNameEditor(key != Qt::Key_Escape);
            // The key is swallowed because QDialog would otherwise take Enter for its default
            // button and Esc for closing the window.
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress && naming() && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && widget != nameEditor_ && !nameEditor_->isAncestorOf(widget) &&
            QApplication::activeWindow() == this) {
            closeNameEditor(true);
            // The click still reaches its target, so pressing a button while naming both accepts
            // the name and works the button. The application filter also sees objects that are not
            // widgets, hence the isWidgetType test before the cast.
            return false;
        }
    }
    if (watched == eventList_->viewport()) {
        // The selection stays where the program puts it while a name is
        // edited or a recording inserts at a position.
        const bool locked = naming() || (recording_ && insertPosition_ >= 0);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // Only mouse events are held back, and only in these two states; a recording with
            // insertPosition_ below 0 leaves the list free to the mouse.
            if (locked) return true;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace varkel
