#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHideEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QStringList>
#include <QUrl>

#include <algorithm>

#include "app/game_path_hint.h"
#include "app/language_menu.h"
#include "app/program_core.h"
#include "app/program_folder.h"
#include "app/tray_icon.h"
#include "i18n/error_reasons.h"
#include "lighting/live_key_colours.h"
#include "i18n/language_rows.h"
#include "i18n/language_tables.h"
#include "lighting/lighting_pages.h"
#include "keys/assignment_menu.h"
#include "keys/text_dialog.h"
#include "pages/assignment_page.h"
#include "pages/performance_page.h"
#include "keys/function_catalogue.h"
#include "macros/key_capture_dialog.h"
#include "macros/macro_window.h"
#include "macros/slot_dialogs.h"
#include "skin/window_fit.h"
#include "skin/skin_message.h"
#include "skin/window_placement.h"
#include "profiles/background_file_writer.h"
#include "profiles/profile_files.h"
#include "skin/row_text.h"

namespace varkel::app {

namespace {

constexpr char kMessageSkin[] = "skin_message.ini";


std::filesystem::path PathOf(const QString& file) { return std::filesystem::path(file.toStdString()); }

}  // namespace

MainWindow::MainWindow(ProgramCore& core, const QString& programFolder)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      core_(core),
      programFolder_(programFolder),
      interfaceFont_(programFolder),
      pages_(*this, core.profiles, core.texts),
      lighting_(std::make_unique<lighting::LightingPages>(*this, core.profiles, core.leds, core.sync, core.texts,
                                                          SkinFolderOf(programFolder))) {
    setObjectName(QStringLiteral("TForm1"));
    pages_.addPageShownHandler([this](int index) { lighting_->pageShown(index == kBacklightPage); });
    setWindowTitle(QString::fromLatin1(kProgramTitle));
    core_.leds.ClearKeyboardDescription();

    performance_ = std::make_unique<pages::PerformancePage>(core_.profiles, core_.texts, [this](int delay, int speed) {
        core_.sync.ApplyKeyRepeat(delay, speed, false);
    });
    assignment_ = std::make_unique<pages::AssignmentPage>(
        core_.profiles, core_.texts, [this](int slot, SkinPage& page, const SkinControl& button) {
            if (AssignmentMenu* menu = assignmentMenu()) menu->openAssignmentMenu(slot, page, button);
            pages_.resetAllPagesMouse();
        });
    dialogs_.runTextDialog = [this](const TextDialogRequest& request, std::u16string& chosen) {
        TextDialog* dialog = textDialog();
        if (!dialog ||
            dialog->runTextDialog(Utf8Text(request.skinFile), std::nullopt, QString::fromStdU16String(request.text),
                                  Utf8Text(request.title), Utf8Text(request.hint), Utf8Text(request.secondHint),
                                  request.pathNamesFile ? PathRule::ExistingFile : PathRule::Any) != DialogResult::Ok)
            return false;
        chosen = dialog->pathBox().text().toStdU16String();
        return true;
    };
    dialogs_.runRecordDialog = [this](const FunctionEntry& entry, int, FunctionRecord& working) {
        return runRecordDialog(entry, working);
    };
    // Saves fail on the writer's thread; the window says so on its own.
    core_.store.setWriteFailureHandler([self = QPointer<MainWindow>(this)](const FileWriteFailure& failure) {
        QMetaObject::invokeMethod(
            qApp, [self, failure] {
                if (self) self->onWriteFailure(failure);
            },
            Qt::QueuedConnection);
    });
}

MainWindow::~MainWindow() {
    core_.store.setWriteFailureHandler(nullptr);
    // The macro window, the key-capture dialog, the message box and the text
    // dialog draw over this window; they go first, the macro window before
    // the message box it uses.
    macroWindow_.reset();
    keyCaptureDialog_.reset();
    hint_.reset();
    textDialog_.reset();
    pages_.freeAllPages();
}

// The windows below are built the first time they are asked for, not
// while the program starts.

MacroWindow* MainWindow::macroWindow() {
    SkinMessageBox* box = hint();
    if (!macroWindow_ && box)
        macroWindow_ = std::make_unique<MacroWindow>(SkinFolderOf(programFolder_), core_.macros, core_.texts, *box, this);
    return macroWindow_.get();
}

KeyCaptureDialog* MainWindow::keyCaptureDialog() {
    if (!keyCaptureDialog_ && mainWindowBuilt_)
        keyCaptureDialog_ = std::make_unique<KeyCaptureDialog>(SkinFolderOf(programFolder_), core_.texts, this);
    return keyCaptureDialog_.get();
}

SkinMessageBox* MainWindow::hint() {
    if (!hint_ && mainWindowBuilt_) {
        hint_ = std::make_unique<SkinMessageBox>(SkinFolderOf(programFolder_), core_.texts, this);
        // A failure that came while the box asked something else is said next.
        connect(hint_.get(), &QDialog::finished, this, &MainWindow::showFailures, Qt::QueuedConnection);
    }
    return hint_.get();
}

TextDialog* MainWindow::textDialog() {
    if (!textDialog_ && mainWindowBuilt_)
        textDialog_ = std::make_unique<TextDialog>(SkinFolderOf(programFolder_), core_.texts, this);
    return textDialog_.get();
}

AssignmentMenu* MainWindow::assignmentMenu() {
    if (!assignmentMenu_ && mainWindowBuilt_) {
        assignmentMenu_ = std::make_unique<AssignmentMenu>(
            core_.texts, [this](const FunctionEntry& entry, int slot) { return assignToSlot(entry, slot); },
            [this](int slot) { assignment_->refreshSlotCaptions(slot); }, this);
        assignmentMenu_->bindFunctionTemplates();
    }
    return assignmentMenu_.get();
}

QString MainWindow::text(int row) const { return RowText(core_.texts, row); }

bool MainWindow::buildMainWindow() {
    const QString skinFolder = SkinFolderOf(programFolder_);
    // The font is chosen before the pages are drawn, so each is drawn once.
    SkinPageFont font;
    font.name = interfaceFont_.choose(core_.texts);
    setWindowFontFamily(font.name);
    const bool built = pages_.buildMainWindow(
        skinFolder, font, [this](SkinPage&, SkinControl* control) { onMainPageClick(control); },
        [this](int page, SkinPage&, SkinControl* control) { onPageClick(page, control); });
    if (!built) {
        pages_.freeAllPages();
        return false;
    }
    lighting_->setUp(pages_.builtContentPage(kBacklightPage), pages_.keyboardPage(),
                     [this] { pages_.resetAllPagesMouse(); });
    setUpContentPages();
    applyCaptions();
    pages_.showPage(pages_.lastPage());
    pages_.releaseRedraws();
    mainWindowBuilt_ = true;
    return true;
}

void MainWindow::setWindowFontFamily(const QString& face) {
    QFont windowFont = font();
    windowFont.setFamily(face);
    setFont(windowFont);
}

void MainWindow::ApplyLanguageFont() {
    const QString face = interfaceFont_.choose(core_.texts);
    // The message box and the dialogs take the window's face when they open.
    setWindowFontFamily(face);
    pages_.setPageFont(face);
}

void MainWindow::setUpContentPages() {
    // The performance and assignment pages are built when first shown, with
    // the captions and the edited profile's values of that moment.
    pages_.setPageBuiltHandler([this](int index, SkinPage& page) {
        if (index == kPerformancePage) performance_->setUpPerformancePage(page, *this);
        if (index == kAssignmentPage) assignment_->setUpAssignmentPage(page);
        pages_.applyContentCaptions(index);
        pages_.refreshAllPages();
        if (index == kPerformancePage) performance_->refreshPerformancePage();
        if (index == kAssignmentPage) assignment_->refreshAssignmentPage();
    });
    pages_.addPageShownHandler([this](int index) {
        if (index == kPerformancePage) performance_->showPerformancePage();
    });
}

bool MainWindow::assignToSlot(const FunctionEntry& entry, int slot) {
    bool assigned = false;
    core_.profiles.EditEdited(
        [&](ProfileRecord& record) { assigned = assignFunction(record, entry, slot, core_.texts, dialogs_); },
        SlotUnit(slot));
    return assigned;
}

void MainWindow::applyCaptions() {
    updateTrayProfiles();
    lighting_->applyCaptions();
    pages_.applyCaptions(QStringLiteral(VARKEL_VERSION_TEXT), QString::fromStdString(core_.settings.www));
    performance_->refreshPerformancePage();
    assignment_->refreshSlotCaptions(-1);
    if (assignmentMenu_) assignmentMenu_->applyLanguageCaptions();
    if (tray_) tray_->setMenuTexts(text(text::kConfiguration), text(text::kExit));
    if (tray_) tray_->setGameProfilesEntry(text(text::kSwitchProfilesForGames), core_.settings.gameProfiles);
    updateTrayHint();
    updateMinimiseTip();
}

void MainWindow::setMinimiseOffered(bool offered) {
    minimiseOffered_ = offered;
    updateMinimiseTip();
}

void MainWindow::updateMinimiseTip() {
    SkinPage* main = pages_.mainPage();
    if (!main) return;
    main->SetControlToolTip("Min", text(minimiseOffered_ || trayAvailable_ ? text::kTipMinimise
                                                                           : text::kTipMinimiseNotOffered));
}

void MainWindow::startTray(bool trayAvailable) {
    trayAvailable_ = trayAvailable;
    updateMinimiseTip();
    trayPresence_ = std::make_unique<TrayPresence>(trayAvailable, QDBusConnection::sessionBus());
    connect(trayPresence_.get(), &TrayPresence::availableChanged, this, &MainWindow::onTrayAvailableChanged);
    if (trayAvailable) {
        makeTrayIcon();
    } else {
        // No tray shows the icon now; it is made once the window shows,
        // ready for a tray that starts later.
        QTimer::singleShot(0, this, &MainWindow::makeTrayIcon);
    }

    if (core_.connection) {
        connect(core_.connection.get(), &device::KeyboardConnection::connectionChanged, this,
                &MainWindow::updateConnectionState);
        connect(core_.connection.get(), &device::KeyboardConnection::keyboardFound, this,
                &MainWindow::onKeyboardFound);
        connect(core_.connection.get(), &device::KeyboardConnection::keyboardConnected, this,
                &MainWindow::onKeyboardConnected);
        connect(core_.connection.get(), &device::KeyboardConnection::cannotOpenChanged, this,
                [this](bool cannotOpen, bool noPermission) {
                    if (keyboardState_ == KeyboardState::Connected) return;
                    keyboardState_ = !cannotOpen    ? KeyboardState::Absent
                                     : noPermission ? KeyboardState::NoPermission
                                                    : KeyboardState::CannotOpen;
                    updateTrayHint();
                });
        connect(core_.connection.get(), &device::KeyboardConnection::closeWindowRequested, this, [this] {
            // Without a tray the window is the program's only face: it stays.
            if (trayAvailable_) close();
        });
    }
    connect(&core_.keyActions, &KeyActionService::showWindowRequested, this, [this] { ShowMainWindow(true, false); });
    connect(&core_.sync, &device::ProfileSync::interfaceEnabledChanged, this, [this](bool enabled) {
        setEnabled(enabled);
        traceNote(enabled ? QStringLiteral("window enabled") : QStringLiteral("window disabled: the keyboard is busy"));
        if (enabled)
            unsetCursor();
        else
            setCursor(Qt::WaitCursor);
        if (tray_) tray_->setEnabled(enabled);
        // A write ended: the profile the keyboard holds may be another one.
        if (enabled) updateTrayProfiles();
    });
    connect(&core_.sync, &device::ProfileSync::pagesRefreshRequested, this, &MainWindow::refreshAllPages);
    connect(&core_.commands, &device::ProfileCommands::pagesRefreshRequested, this, &MainWindow::refreshAllPages);
    // A profile key, a game or a script switched the keyboard: the window
    // shows it. Queued, so that the switch's write goes to the keyboard
    // first; the window is redrawn while the keyboard answers.
    connect(&core_.commands, &device::ProfileCommands::shownProfileChanged, this, &MainWindow::refreshAllPages,
            Qt::QueuedConnection);
    // The profile under the dialogs is about to change under them.
    connect(&core_.commands, &device::ProfileCommands::resetStarting, this, [this] {
        lighting_->clearKeySelection();
        closeOwnedWindows();
    });
    connect(&core_.link, &device::DeviceLink::lightingReported, this, &MainWindow::refreshAllPages);

    updateConnectionState(false, QString());
}

void MainWindow::onTrayAvailableChanged(bool available) {
    trayAvailable_ = available;
    updateMinimiseTip();
    if (available) {
        traceNote(QStringLiteral("a tray is there again: the window closes into it"));
        // A new icon registers with the new tray.
        tray_.reset();
        makeTrayIcon();
    } else {
        traceNote(QStringLiteral("the tray went away: the window is the program's only face"));
        // A window hidden in the tray could not be opened from anywhere.
        if (!exiting_ && !isVisible()) ShowMainWindow(true, false);
    }
}

void MainWindow::makeTrayIcon() {
    if (tray_) return;
    tray_ = std::make_unique<TrayIcon>(programFolder_);
    if (!tray_->normalIcon().isNull()) QApplication::setWindowIcon(tray_->normalIcon());
    tray_->setMenuTexts(text(text::kConfiguration), text(text::kExit));
    tray_->setGameProfilesEntry(text(text::kSwitchProfilesForGames), core_.settings.gameProfiles);
    connect(tray_.get(), &TrayIcon::gameProfilesToggled, this, [this](bool on) { core_.setGameProfiles(on); });
    connect(tray_.get(), &TrayIcon::showRequested, this, [this] { ShowMainWindow(true, false); });
    connect(tray_.get(), &TrayIcon::exitRequested, this, &MainWindow::exitProgram);
    connect(tray_.get(), &TrayIcon::profileChosen, this, &MainWindow::selectProfileFromTray);
    updateTrayProfiles();
    tray_->setPlugged(keyboardState_ == KeyboardState::Connected);
    tray_->setEnabled(isEnabled());
    updateTrayHint();
    tray_->show();
}

void MainWindow::updateConnectionState(bool present, const QString& firmwareVersion) {
    if (tray_) tray_->setPlugged(present);
    keyboardState_ = present ? KeyboardState::Connected : KeyboardState::Absent;
    if (!present && core_.connection && core_.connection->cannotOpen())
        keyboardState_ = core_.connection->noPermission() ? KeyboardState::NoPermission : KeyboardState::CannotOpen;
    firmwareVersion_ = firmwareVersion;
    updateTrayHint();
    pages_.showFirmwareVersion(firmwareVersion);
    if (!present && trayAvailable_) {
        // Hidden, not given up: what the user was editing comes back as it
        // was once the keyboard is back and the window is opened.
        if (isVisible()) keepEditsUntilShown_ = true;
        hide();
    }
}

void MainWindow::updateTrayProfiles() {
    if (!tray_) return;
    QStringList texts;
    for (int p = 0; p < kProfileCount; ++p) {
        const QString name = QString::fromStdU16String(core_.profiles.profile(p).name.text());
        const QString entry = text(text::kProfile) + QStringLiteral(" %1").arg(p + 1);
        texts.push_back(name.isEmpty() ? entry : entry + QStringLiteral(": ") + name);
    }
    tray_->setProfileEntries(texts, core_.profiles.currentProfile());
}

void MainWindow::selectProfileFromTray(int index) {
    // The profile becomes current and the user's choice; edits not applied
    // stay in the window, unsaved.
    const device::JobResult selected = core_.commands.SelectProfile(index);
    if (selected.outcome == device::JobOutcome::Failed)
        traceNote(QStringLiteral("tray: profile %1: %2").arg(index + 1).arg(device::CommandResultName(selected.failure)));
}

void MainWindow::updateTrayHint() {
    if (tray_) tray_->setHint(TrayHintText(keyboardState_, firmwareVersion_, core_.texts));
}

void MainWindow::onKeyboardFound() {
    // With a tray the window opens for the first keyboard. It opens before
    // the keyboard is read, as it does without a tray: the profiles from the
    // files show at once and the keyboard's own values follow once read.
    if (!trayAvailable_ || !firstShow_ || isVisible()) return;
    (void)core_.profiles.ShowProfile(core_.profiles.currentProfile());
    refreshAllPages();
    pages_.showPage(pages_.lastPage());
    openOnScreen();
}

void MainWindow::onKeyboardConnected() {
    // Without a tray a connection leaves the window as it is: open stays
    // open, and after "Hide" the program stays in the background until a
    // second start or the keyboard's open-window key asks for it.
    ShowMainWindow(firstShow_ || (!trayAvailable_ && isVisible()), true);
    firstShow_ = false;
}

void MainWindow::showAtStart() {
    if (!trayAvailable_ && firstShow_) {
        // The files were read just before the window was built; reading
        // them again would give the same records.
        profilesFromStart_ = true;
        ShowMainWindow(true, true);
        profilesFromStart_ = false;
    }
}

struct MainWindow::ShowPlan {
    bool show = false;
    bool present = false;
    bool refresh = false;  // the pages drawn again from what is read
    bool keepEdits = false;
    device::ProfileCommands::WindowRead read;
};

void MainWindow::ShowMainWindow(bool show, bool reload) {
    pages_.resetAllPagesMouse();
    // The reload asks the keyboard for its state: a command of the profile
    // commands, after the job that may be running now. What is shown is
    // decided when it starts, on the state of that moment.
    auto plan = std::make_shared<ShowPlan>();
    QPointer<MainWindow> self(this);
    core_.commands.ReadForWindow(
        [self, plan, show, reload] {
            if (self) *plan = self->planShow(show, reload);
            return plan->read;
        },
        [self, plan](device::JobResult asked) {
            if (self) self->showMainWindowNow(*plan, asked);
        });
}

MainWindow::ShowPlan MainWindow::planShow(bool show, bool reload) {
    ShowPlan plan;
    plan.present = core_.connection && core_.connection->present();
    // Without a tray the window is shown even with no keyboard: there would
    // be nothing else to open it from.
    plan.show = show && (plan.present || !trayAvailable_);
    plan.refresh = (plan.show || plan.present) && (reload || !isVisible());
    if (!plan.refresh) return plan;
    plan.keepEdits = keepEditsUntilShown_;
    if (plan.show) keepEditsUntilShown_ = false;
    plan.read.files = !profilesFromStart_ && !plan.keepEdits;
    plan.read.keyboard = plan.present;
    return plan;
}

void MainWindow::showMainWindowNow(const ShowPlan& plan, device::JobResult asked) {
    if (plan.refresh) {
        if (plan.read.keyboard && !asked.done())
            traceNote(QStringLiteral("window: state not read: %1").arg(device::CommandResultName(asked.failure)));
        // With no keyboard and the current profile already the edited
        // one, the second drawing would show the same values again.
        const bool sameProfile = core_.profiles.editedProfile() == core_.profiles.currentProfile();
        if (plan.present || !sameProfile) refreshAllPages();
        if (!plan.keepEdits) (void)core_.profiles.ShowProfile(core_.profiles.currentProfile());
        refreshAllPages();
        pages_.showPage(pages_.lastPage());
        if (plan.show && !isVisible()) KeepOnScreen(*this);
        setVisible(plan.show);
        if (plan.show && plan.present) core_.leds.RefreshKeyLeds(true);
        if (plan.present) traceNote(QStringLiteral("window shows the keyboard's state"));
    }
    if (plan.show) openOnScreen();
}

void MainWindow::openOnScreen() {
    // Opened fully on the screen it is on, however small that is.
    if (!isVisible()) KeepOnScreen(*this);
    if (isMinimized()) showNormal();
    QWidget::show();
    raise();
    activateWindow();
}

void MainWindow::refreshAllPages() {
    updateTrayProfiles();
    // While an exchange with the keyboard waits for its answer, the colours
    // are shown as last read: a write reads them again when it ends.
    if (core_.connection && core_.connection->present()) core_.leds.RefreshKeyLeds(!core_.link.busy());
    pages_.refreshAllPages();
    lighting_->refresh();
    performance_->refreshPerformancePage();
    assignment_->refreshAssignmentPage();
    const ProfileRecord& edited = core_.profiles.edited();
    core_.sync.ApplyKeyRepeat(edited.repeatDelay.get(), edited.repeatSpeed.get(), false);
}

void MainWindow::exitProgram() {
    exiting_ = true;
    close();
}

bool MainWindow::runRecordDialog(const FunctionEntry& entry, FunctionRecord& working) {
    MacroWindow* macros = macroWindow();
    KeyCaptureDialog* keys = keyCaptureDialog();
    if (!macros || !keys) return false;
    // Macros the keyboard brings meanwhile join the library once the window
    // has closed, not under the user's hands.
    core_.sync.holdMacroImports(true);
    const bool ok = RunRecordDialog({*macros, *keys}, entry.name, working);
    core_.sync.holdMacroImports(false);
    return ok;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (macroWindow_) macroWindow_->keyCapture().setKeyCapture(false, true);
    if (keyCaptureDialog_) keyCaptureDialog_->keyCapture().setKeyCapture(false, true);
    if (hint_ && hint_->isVisible()) hint_->reject();
    // Undo a key repeat that was only previewed.
    if (ready_) {
        const ProfileSet::KeyRepeatValues applied = core_.profiles.appliedRepeat();
        core_.sync.ApplyKeyRepeat(applied.delay, applied.speed, false);
    }
    // Without a tray there is nothing to hide into: closing ends the program.
    if (!trayAvailable_) exiting_ = true;
    if (exiting_) {
        event->accept();
        if (exitQueued_) return;
        exitQueued_ = true;
        // The job on the keyboard ends first; then the preview is committed
        // and the program ends.
        QPointer<MainWindow> self(this);
        core_.commands.CommitOnExit([self] {
            if (self) Q_EMIT self->exitFinished();
        });
        return;
    }
    core_.commands.CommitOnHide();
    hide();
    event->ignore();
}

void MainWindow::hideEvent(QHideEvent* event) {
    // Whenever the window goes (closed to the tray or for good, or the
    // keyboard removed), the key selection goes with it and nothing opened
    // from it stays behind on its own. A minimised window keeps both.
    const WindowFit* fit = WindowFit::Of(this);
    if (!event->spontaneous() && !(fit && fit->renewing())) {
        lighting_->clearKeySelection();
        closeOwnedWindows();
    }
    QWidget::hideEvent(event);
}

void MainWindow::closeOwnedWindows() {
    // Each modal loop ends as its Cancel would; the nested ones unwind in
    // turn once this returns.
    for (QMenu* menu : findChildren<QMenu*>())
        if (menu->isVisible()) menu->close();
    for (QDialog* dialog : findChildren<QDialog*>()) {
        if (!dialog->isVisible()) continue;
        // The macro window's Esc first ends a name edit; its Cancel ends it all.
        if (dialog == macroWindow_.get())
            macroWindow_->cancel();
        else
            dialog->reject();
    }
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == kSkinOwnerMovedEvent) {
        lighting_->liveColours().restartInterval();
        return true;
    }
    return QWidget::event(event);
}

void MainWindow::traceNote(const QString& line) {
    if (device::ReportTrace* trace = core_.link.trace()) trace->note(line);
}

void MainWindow::onMainPageClick(SkinControl* control) {
    if (!control) return;
    const MainPageCommand command = MainPageCommandOf(control->name);
    switch (command.kind) {
    case MainPageCommand::ShowPage:
        pages_.showPage(command.index);
        break;
    case MainPageCommand::SelectProfile:
        // Only shown and edited: the keyboard keeps its profile until Apply.
        pages_.selectEditedProfile(command.index);
        refreshAllPages();
        break;
    case MainPageCommand::FileCommand:
        runFileCommand(command.name);
        break;
    case MainPageCommand::WindowCommand:
        runWindowCommand(command.name);
        break;
    case MainPageCommand::None:
        break;
    }
}

void MainWindow::onPageClick(int page, SkinControl* control) {
    switch (page) {
    case kPerformancePage:
        if (control) performance_->onPerformancePageClick(*control);
        break;
    case kAssignmentPage:
        if (control) assignment_->onAssignmentPageClick(*control);
        break;
    case kBacklightPage:
        lighting_->onBacklightPageClick(control);
        break;
    case kKeyboardPage:
        lighting_->onKeyboardPageClick(control);
        break;
    default:
        break;
    }
}

void MainWindow::runFileCommand(std::string_view name) {
    if (name == "Load") loadProfileFile();
    if (name == "Save") saveProfileFile();
    if (name == "Create" || name == "Edit") editProfileNameAndProgram(name == "Edit");
    // "Reset" has no action.
}

void MainWindow::editProfileNameAndProgram(bool fill) {
    const int index = core_.profiles.editedProfile();
    // The fields always read as terminated texts.
    core_.profiles.Edit(index, [](ProfileRecord& record) {
        record.name.terminate();
        record.programPath.terminate();
    });
    const ProfileRecord& edited = core_.profiles.edited();
    TextDialog* dialog = textDialog();
    if (!dialog) return;
    std::optional<QString> name;
    std::optional<QString> path;
    if (fill) {
        name = QString::fromStdU16String(edited.name.text());
        path = QString::fromStdU16String(edited.programPath.text());
    }
    const GamePathHint pathHint(*dialog, core_.texts);
    const QString title = text(fill ? text::kEditProfileTitle : text::kCreateProfileTitle);
    if (dialog->runTextDialog(QString::fromLatin1(kProfileDialogSkin), name, path, title,
                              text(text::kProfileDialogHint), {}) != DialogResult::Ok)
        return;
    core_.profiles.Edit(index, [&](ProfileRecord& record) {
        record.name.setText(dialog->nameBox().text().toStdU16String());
        record.programPath.setText(dialog->pathBox().text().toStdU16String());
    });
    pages_.refreshAllPages();
}

void MainWindow::runWindowCommand(std::string_view name) {
    if (name == "Exit" || name == "Cancel") {
        close();
    } else if (name == "Min") {
        lighting_->clearKeySelection();
        if (minimiseOffered_)
            showMinimized();
        else if (trayAvailable_)
            close();  // into the tray, the nearest to minimised the desktop has
        // Otherwise the button stays as it is; its tooltip says why.
    } else if (name == "Apply" || name == "Ok") {
        const device::JobResult applied = core_.commands.Apply();
        if (applied.outcome == device::JobOutcome::Failed)
            traceNote(QStringLiteral("apply: %1").arg(device::CommandResultName(applied.failure)));
        if (name == "Ok") close();
    } else if (name == "Help" || name == "Web1") {
        openWebAddress();
    } else if (name == "Language") {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("TntPopupMenuLanguage"));
        FillLanguageMenu(menu, core_.texts.current());
        const int chosen = RunLanguageMenu(menu, *pages_.mainPage(), "Language");
        pages_.resetAllPagesMouse();
        if (chosen >= 0) SwitchLanguage(chosen);
    } else if (name == "Default Setting") {
        resetToFactory();
    } else if (name == "Reload") {
        reloadProfiles();
    }
}

void MainWindow::SwitchLanguage(int tag) {
    if (tag == core_.texts.setting) return;
    core_.texts.setting = tag;
    core_.chooseLanguage(QLocale::system().name());
    ApplyLanguageFont();
    applyCaptions();
    core_.store.SaveLanguageSetting(tag);
    pages_.showPage(pages_.lastPage());
}

void MainWindow::loadProfileFile() {
    const QString file = QFileDialog::getOpenFileName(this, QString(), FolderText(core_.folders.settings / "config"),
                                                      text(text::kProfileFileFilter));
    if (!file.isEmpty()) importProfileFile(file);
}

void MainWindow::importProfileFile(const QString& file) {
    const ProfileFileCheck check = core_.store.ImportProfile(PathOf(file));
    if (check) {
        refreshAllPages();
        return;
    }
    QString reason;
    switch (check.problem) {
    case ProfileFileProblem::NotAPlainFile: reason = text(text::kNotAPlainFile); break;
    case ProfileFileProblem::WrongSize:
        reason = text(text::kProfileWrongSize).arg(check.size).arg(sizeof(ProfileRecord));
        break;
    case ProfileFileProblem::Damaged: reason = text(text::kProfileDamaged); break;
    default: reason = QString::fromStdString(ErrorReason(core_.texts, check.error)); break;
    }
    tellFailure(text(text::kNotAProfileFile).arg(QFileInfo(file).fileName(), reason), text(text::kProfileUnchanged));
}

void MainWindow::saveProfileFile() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pro"));
    dialog.setNameFilter(text(text::kProfileFileFilter));
    dialog.setDirectory(FolderText(core_.folders.settings / "config"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // A file that cannot be written is said when the writer finds out.
    core_.store.ExportProfile(PathOf(dialog.selectedFiles().front()));
}

void MainWindow::onWriteFailure(const FileWriteFailure& failure) {
    // The trace keeps the system's words; the window says them in the
    // interface language.
    traceNote(QStringLiteral("%1 could not be written: %2")
                  .arg(FolderText(failure.path), QString::fromStdString(failure.error.message())));
    const QString reason = QString::fromStdString(ErrorReason(core_.texts, failure.error));
    const UnsavedFile file{QString::fromStdString(failure.path.filename().string()), reason, failure.kept};
    // The writer's failures of one save come one by one; they are said
    // together after the last.
    if (std::none_of(unsaved_.begin(), unsaved_.end(), [&](const UnsavedFile& f) { return f.name == file.name; }))
        unsaved_.push_back(file);
    if (failure.endsBatch) QTimer::singleShot(0, this, &MainWindow::tellWriteFailures);
}

void MainWindow::tellWriteFailures() {
    while (!unsaved_.empty()) {
        const UnsavedFile first = unsaved_.front();
        QStringList names;
        for (auto it = unsaved_.begin(); it != unsaved_.end();) {
            if (it->reason != first.reason || it->kept != first.kept) {
                ++it;
                continue;
            }
            names.push_back(it->name);
            it = unsaved_.erase(it);
        }
        tellFailure(text(text::kFileNotWritten).arg(names.join(QStringLiteral(", ")), first.reason),
                    text(first.kept ? text::kChangeKept : text::kChooseAnotherFolder));
    }
}

void MainWindow::tellFailure(const QString& message, const QString& note) {
    if (failures_.empty() || failures_.back().first != message) failures_.emplace_back(message, note);
    showFailures();
}

void MainWindow::showFailures() {
    SkinMessageBox* box = hint();
    // One box at a time: a box shown now calls this again when it closes.
    if (!box || showingFailures_ || box->isVisible()) return;
    showingFailures_ = true;
    while (!failures_.empty()) {
        const auto [message, note] = failures_.front();
        failures_.erase(failures_.begin());
        box->ShowSkinMessage(QString::fromLatin1(kMessageSkin), message, QString(), note);
    }
    showingFailures_ = false;
}

void MainWindow::resetToFactory() {
    SkinMessageBox* box = hint();
    if (!box || box->ShowSkinMessage(QString::fromLatin1(kMessageSkin), text(text::kResetQuestion), QString(), text(text::kResetAdvice)) !=
                      DialogResult::Ok)
        return;
    const device::JobResult reset = core_.commands.ResetShownProfile();
    if (reset.outcome == device::JobOutcome::Failed)
        traceNote(QStringLiteral("default setting: %1").arg(device::CommandResultName(reset.failure)));
}

void MainWindow::reloadProfiles() {
    lighting_->clearKeySelection();
    const device::JobResult reloaded = core_.commands.Reload();
    if (reloaded.outcome == device::JobOutcome::Failed)
        traceNote(QStringLiteral("reload: %1").arg(device::CommandResultName(reloaded.failure)));
}

void MainWindow::openWebAddress() {
    const QString address = QString::fromStdString(core_.settings.www);
    const QUrl url = QUrl::fromUserInput(address);
    // Only a web page: the address comes from a file, and must not be able to
    // open or run a local file.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        tellFailure(text(text::kNotAWebAddress).arg(address), text(text::kSetWebAddress));
        return;
    }
    if (!QDesktopServices::openUrl(url)) tellFailure(text(text::kNoWebBrowser).arg(address), text(text::kSetWebBrowser));
}

}  // namespace varkel::app
