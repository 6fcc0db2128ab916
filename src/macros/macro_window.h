// The macro window, the macro manager: where the user creates, names, copies
// and deletes macros, records them, edits their events and sets their delay
// and loop modes. Every opening builds the skin page again and writes the
// captions of the current language.
#pragma once

#include <QIcon>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

#include "macros/capture_form.h"
#include "macros/macro_table.h"

class QListWidget;
class QListWidgetItem;
class QLineEdit;
class QMenu;
class QAction;

namespace varkel {

class SkinMessageBox;

// Entries of the event list's popup menu.
enum class EventMenuEntry { StartRecordBefore, StartRecordAfter, InsertDelay, EditDelay, Delete };

class MacroWindow : public CaptureForm {
    Q_OBJECT
public:
    // `mainWindow` is the window it is centred over (may be null); `messages`
    // shows the confirmations and warnings.
    MacroWindow(const QString& skinFolder, MacroTable& table, const Localisation& texts, SkinMessageBox& messages,
                QWidget* mainWindow);
    ~MacroWindow() override;

    // Runs the window modally; on OK `record` receives the working record
    // whole. A missing skin page answers Cancel without showing anything.
    DialogResult runMacroManager(FunctionRecord& record);

    void selectMacro(int row);
    int selectedMacro() const;
    // Fills the event list from the working record; `full` also the fields
    // and the delay and loop controls.
    void showMacro(bool full);
    // Turns the event list and settings into the working record's block and
    // stores it in the table; `save` also writes the macro file.
    bool buildMacro(bool save);
    // A key transition during a recording (the handler of the key capture);
    // true swallows the key.
    bool onKeyEvent(const KeyTransition& transition, bool autoRepeat);
    bool recording() const { return recording_; }
    int insertPosition() const { return insertPosition_; }
    // Starts a recording that inserts at `insertPosition` (-1: from scratch),
    // after checking that a macro is selected and no name is being edited.
    void startRecording(int insertPosition);
    void stopRecording();
    // The name editor over `row`; `newMacro` when the macro was just added.
    void openNameEditor(int row, bool newMacro);
    // Closes it as Enter (`accept`) or Esc.
    void closeNameEditor(bool accept);
    bool naming() const;
    // Prepares the event popup menu for the selected row: false when it
    // would not open; otherwise its entries are shown as they apply.
    bool prepareEventMenu();
    bool eventMenuEntryVisible(EventMenuEntry entry) const;
    void runEventMenuEntry(EventMenuEntry entry);
    // The end of an edit of a delay caption.
    void finishDelayEdit(QListWidgetItem* item);

    void confirm() override;
    // Ends the window as Cancel, a name edit with it.
    void cancel() override;

    // --- Parts, for the page code and tests ------------------------------
    QListWidget* nameList() const { return nameList_; }
    QListWidget* eventList() const { return eventList_; }
    QLineEdit* nameEditor() const { return nameEditor_; }
    CentredEdit* repeatEdit() const { return repeatEdit_; }
    CentredEdit* fixedDelayEdit() const { return fixedDelayEdit_; }
    QMenu* eventMenu() const { return eventMenu_; }
    // The word an event row stands for.
    static EventWord RowWord(const QListWidgetItem& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void onControlClick(std::string_view name) override;

private:
    void hideParts();
    void setUpMacroManager();
    void fillNameList();
    void setNamingOrRecordingControls(bool enabled);
    void enableControls();
    void showRecordState(bool recordingNow);
    void onRecordButton();
    void newMacro();
    void deleteSelectedMacro();
    void copyMacro();
    void setDelayMode(uint8_t bits);
    void setLoopMode(int which);
    QListWidgetItem* makeEventRow(EventWord word, const QString& caption, EventImage image) const;
    void insertRecordedRow(QListWidgetItem* item);
    void closeMacroManager(bool confirmed);

    MacroTable& table_;
    SkinMessageBox& messages_;

    QListWidget* nameList_;
    QListWidget* eventList_;
    QLineEdit* nameEditor_;
    CentredEdit* repeatEdit_;
    CentredEdit* fixedDelayEdit_;
    QMenu* eventMenu_;
    std::array<QAction*, 5> menuActions_{};
    std::array<QIcon, 5> stateImages_;

    bool recording_ = false;
    int insertPosition_ = -1;
    int nameTag_ = -1;        // row being renamed, or -1 for a new macro
    int nameEditorRow_ = -1;  // row selected when the editor opened
    int editableDelayRow_ = -1;
    bool fillingList_ = false;
};

// The value typed into a delay caption: the whole text as a number, else the
// number after a leading run of other characters ("x25"); nullopt otherwise.
std::optional<int> ParseDelayCaption(const QString& text);

}  // namespace varkel
