// The macro window: where the user creates, names, copies and deletes
// macros, records them, edits their events and sets their delay and loop
// modes. The same borderless form, on other skin pages, is the shortcut
// dialog and the repeated-key dialog, whose key field captures one key.
// Every opening builds the skin page again and writes the captions of the
// current language.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "macros/key_capture.h"
#include "macros/macro_table.h"
#include "skin/skin_page.h"

class QListWidget;
class QListWidgetItem;
class QLineEdit;
class QMenu;
class QAction;

namespace varkel {

class CentredEdit;
class Localisation;
class SkinMessageBox;

enum class MacroWindowMode { MacroManager, Shortcut, RepeatedKey };

// Entries of the event list's popup menu.
enum class EventMenuEntry { StartRecordBefore, StartRecordAfter, InsertDelay, EditDelay, Delete };

inline constexpr char kMacroManagerSkin[] = "skin_macro_manager.ini";
inline constexpr char kShortcutSkin[] = "skin_shortcut.ini";
inline constexpr char kRepeatedKeySkin[] = "skin_fire_click.ini";

// Dialog results.
constexpr int kDialogOk = 1;
constexpr int kDialogCancel = 2;

class MacroWindow : public QDialog {
    Q_OBJECT
public:
    // `mainWindow` is the window it is centred over (may be null); `messages`
    // shows the confirmations and warnings.
    MacroWindow(const QString& skinFolder, MacroTable& table, const Localisation& texts, SkinMessageBox& messages,
                QWidget* mainWindow);
    ~MacroWindow() override;

    // Each runs the window modally and answers kDialogOk or kDialogCancel;
    // on OK `record` receives the working record whole. A missing skin page
    // answers Cancel without showing anything.
    int runMacroManager(FunctionRecord& record);
    int runShortcut(FunctionRecord& record);
    int runRepeatedKey(FunctionRecord& record);

    MacroWindowMode mode() const { return mode_; }
    KeyCapture& keyCapture() { return capture_; }
    SkinPage* page() const { return page_.get(); }

    // --- The macro manager -----------------------------------------------
    void selectMacro(int row);
    int selectedMacro() const;
    // Fills the event list from the working record; `full` also the fields
    // and the delay and loop controls.
    void showMacro(bool full);
    // Turns the event list and settings into the working record's block and
    // stores it in the table; `save` also writes the macro file.
    bool buildMacro(bool save);
    // The page's click handler.
    void onPageClick(SkinControl* control);
    // A key transition during a recording or a key capture (the handler of
    // the key capture); true swallows the key.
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

    // --- The dialogs ------------------------------------------------------
    // The key the key field holds (0: none).
    uint16_t capturedKey() const { return capturedKey_; }
    // Ends a dialog as the OK and Cancel controls do.
    void confirm();
    void cancel();

    // --- Parts, for the page code and tests ------------------------------
    QListWidget* nameList() const { return nameList_; }
    QListWidget* eventList() const { return eventList_; }
    QLineEdit* nameEditor() const { return nameEditor_; }
    CentredEdit* repeatEdit() const { return repeatEdit_; }
    CentredEdit* fixedDelayEdit() const { return fixedDelayEdit_; }
    CentredEdit* keyField() const { return keyField_; }
    CentredEdit* speedEdit() const { return speedEdit_; }
    QMenu* eventMenu() const { return eventMenu_; }
    // The word an event row stands for.
    static EventWord RowWord(const QListWidgetItem& item);

    // Replaces what the skin pages read from the devices (tests).
    void setPointerState(SkinPointerState state) { pointer_ = std::move(state); }

Q_SIGNALS:
    // The page is drawn and the window is about to run its modal loop.
    void windowShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    bool createPage(const char* skinFile);
    void hideParts();
    bool layOver(QWidget* part, std::string_view controlName);
    int runModal();
    QString text(int row) const;

    // Macro manager.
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
    void numberFieldChanged(CentredEdit* field, int min, int max);
    QListWidgetItem* makeEventRow(EventWord word, const QString& caption, EventImage image) const;
    void insertRecordedRow(QListWidgetItem* item);
    void closeMacroManager(bool confirmed);

    // Dialogs.
    void setUpShortcut();
    void setUpRepeatedKey();
    void labelRepeatedKeyFields();
    void onShortcutClick(std::string_view name);
    void confirmShortcut();
    void confirmRepeatedKey();
    void showCapturedKey(uint16_t word, std::string_view name);

    QString skinFolder_;
    MacroTable& table_;
    const Localisation& texts_;
    SkinMessageBox& messages_;
    QWidget* mainWindow_;
    std::unique_ptr<SkinPage> page_;
    std::optional<SkinPointerState> pointer_;
    KeyCapture capture_;
    MacroWindowMode mode_ = MacroWindowMode::MacroManager;

    QListWidget* nameList_;
    QListWidget* eventList_;
    QLineEdit* nameEditor_;
    CentredEdit* repeatEdit_;
    CentredEdit* fixedDelayEdit_;
    CentredEdit* keyField_;
    CentredEdit* speedEdit_;
    QMenu* eventMenu_;
    std::array<QAction*, 5> menuActions_{};
    std::array<QIcon, 5> stateImages_;

    bool recording_ = false;
    int insertPosition_ = -1;
    int nameTag_ = -1;        // row being renamed, or -1 for a new macro
    int nameEditorRow_ = -1;  // row selected when the editor opened
    int editableDelayRow_ = -1;
    bool fillingList_ = false;

    // The record the dialogs edit, and the key their field holds.
    FunctionRecord dialogRecord_{};
    uint16_t capturedKey_ = 0;
    bool capturedKeySet_ = false;
};

// The value typed into a delay caption: the whole text as a number, else the
// number after a leading run of other characters ("x25"); nullopt otherwise.
std::optional<int> ParseDelayCaption(const QString& text);

}  // namespace varkel
