// The interface font and the captions in each language: the face the program
// picks, its private font file, and that every caption of every window has
// its glyphs in the face actually used.
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTimer>

#include <functional>

#include "support/link_rig.h"
#include "app/interface_font.h"
#include "app/main_window.h"
#include "app/program_core.h"
#include "i18n/language_rows.h"
#include "keys/assign_function.h"
#include "keys/slot_caption.h"
#include "keys/text_dialog.h"
#include "macros/key_capture_dialog.h"
#include "macros/macro_window.h"
#include "profiles/settings_file.h"
#include "skin/skin_message.h"

namespace varkel::app {
namespace {

using testing::ProgramFolderFixture;

// Builds the program's main window without a keyboard, once for each language setting under test,
// and checks that its texts have glyphs in the face used and fit the room they get. The helpers
// either measure a finished skin page or wait for a modal window. A call that opens a modal window
// does not return until it closes, so the checks are connected to signals or timers before the
// call, and these also close the window. Two tests leave the main window out and ask for a face
// directly.
constexpr char kSystemFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The program up to its built main window, with no keyboard.
class WindowRig {
public:
    // The device list is given no backends, so there is no keyboard to find. The setting goes into
    // core.texts and into the store, so that the running program and the settings file agree on
    // the language.
    explicit WindowRig(int languageSetting)
        : core(platform::PortableFolders(folder.path()), std::make_unique<hid::DeviceList>(
                                                             std::vector<std::unique_ptr<hid::HidBackend>>()),
               std::make_unique<testing::FakeKeyRepeat>()) {
        testing::WidgetApp();
        core.loadSettings();
        // Set after loadSettings, so that the test's language has the last word over what was
        // loaded. chooseLanguage below gets en_GB in each run, so a difference between two rigs
        // comes from the setting and not from the locale.
        core.texts.setting = languageSetting;
        core.store.SaveLanguageSetting(languageSetting);
        // Puts the settings file on disk before a test looks at it.
        // ChoosingTheLanguageAlreadySetChangesAndWritesNothing takes its bytes and time as a
        // baseline, which a save still pending from here would upset.
        core.store.flush();
        core.chooseLanguage(QStringLiteral("en_GB"));
        core.loadProfilesAndMacros();
        window = std::make_unique<MainWindow>(core, folder.withSeparator());
    }

    // The order of these members matters. core is built from folder.path(), and window from core,
    // so each needs the one above it. Destruction runs the other way: the window goes while core
    // still exists, and the folder goes last.
    ProgramFolderFixture folder;
    ProgramCore core;
    std::unique_ptr<MainWindow> window;
};

// The characters of `text` that `face` has no glyph for, on its own (no
// other font standing in for it).
QString MissingGlyphs(const QString& face, const QString& text) {
    QFont font(face);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics metrics(font);
    QString missing;
    // Goes by whole code points, since a character outside the basic plane takes two QChars and
    // neither half has a glyph of its own. Spaces and control characters such as line breaks are
    // passed over: "A\n中" in a face with Latin glyphs alone gives "中". A character that is missing
    // twice is listed twice.
    for (const char32_t c : text.toUcs4())
        if (c > U' ' && !metrics.inFontUcs4(c)) missing += QString::fromUcs4(&c, 1);
    return missing;
}

// Every caption of a page against the face the page draws with.
void ExpectCaptionsInFont(const SkinPage& page, const QString& where) {
    // An ASSERT in a void helper leaves the helper alone, so the calling test goes on to its next
    // page.
    ASSERT_FALSE(page.font().name.isEmpty()) << where.toStdString();
    // The face is installed as named, not stood in for by another.
    QFont font(page.font().name);
    EXPECT_EQ(QFontInfo(font).family(), page.font().name) << where.toStdString();
    for (const auto& control : page.controls()) {
        const QString missing = MissingGlyphs(page.font().name, control->caption);
        EXPECT_TRUE(missing.isEmpty()) << where.toStdString() << " " << control->name << ": \""
                                       << control->caption.toStdString() << "\" lacks \"" << missing.toStdString()
                                       << "\" in " << page.font().name.toStdString();
    }
}

// Every one-line label of a page shows its whole text in the page's face.
void ExpectLabelsFit(const SkinPage& page, const QString& where = QString()) {
    for (const auto& control : page.controls()) {
        // Takes the controls whose names end in " Caption" and that hold one line. A wrapped text
        // may use several lines, so its full width says nothing about whether it fits.
        if (!control->name.ends_with(" Caption") || control->wrap || control->caption.isEmpty()) continue;
        const SkinFontRecord& record = control->fonts[kFontNormal];
        QFont font(page.font().name);
        // Record sizes come in three forms: 0 counts as 8 points, a negative size is a height in
        // pixels, and a positive one is points at 96 dpi, rounded to whole pixels. So -12 gives 12
        // pixels, and 8 gives (8 * 96 + 36) / 72 = 804 / 72, which is 11.
        const int points = record.size == 0 ? 8 : record.size;
        font.setPixelSize(points < 0 ? -points : (points * 96 + 36) / 72);
        font.setBold((record.style & kFontBold) != 0);
        // Left and right aligned texts keep a 4-pixel inset.
        const int room = control->textRect.width() - (control->alignment == TextAlign::Centre ? 0 : 4);
        // A text exactly as wide as the room passes. In a rectangle 100 pixels wide, a centred
        // label may take 100 pixels and a left aligned one 96.
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(control->caption), room)
            << where.toStdString() << " " << control->name << ": \"" << control->caption.toStdString() << "\"";
    }
}

// The controls the dialogs' skins draw as a picture only say what they do
// when the pointer rests on them, in the current language: these texts are
// also their names for screen readers.
void ExpectPictureControlsTipped(const SkinPage& page, Language language, const QString& where) {
    // One list serves all the dialogs. A name the page lacks is passed over below, so a page with
    // none of these controls passes without a check.
    const std::pair<const char*, int> tipped[] = {
        {"Exit", text::kTipClose},
        {"BUTTON_EXIT", text::kTipClose},
        {"browser1", text::kTipChooseProgramFile},
        {"BUTTON_Start_Record", text::kTipStartOrStopRecording},
        {"BUTTON_Record_Start", text::kTipStartRecording},
        {"BUTTON_Record_Stop", text::kTipStopRecording},
        {"BUTTON_Delay_ON_OFF", text::kTipRecordDelays},
    };
    for (const auto& [name, row] : tipped) {
        const SkinControl* control = page.FindSkinControl(name);
        if (!control) continue;
        const QString expected = QString::fromUtf8(TableText(language, row).data());
        // An empty table text would also equal the tip of a control that has none, and the
        // comparison below would then prove nothing.
        ASSERT_FALSE(expected.isEmpty()) << row;
        const SkinRect& r = control->main.rect;
        // Asks for the tip at the middle of the control's rectangle, as a resting pointer would,
        // so the position is tested along with the text.
        EXPECT_EQ(page.ToolTipAt(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)), expected)
            << where.toStdString() << " " << name;
        // The comparison above takes its expected text from the same table, so a row still in
        // English would pass it. This one catches such a row.
        if (language != Language::English) {
            EXPECT_NE(expected, QString::fromUtf8(TableText(Language::English, row).data())) << row;
        }
    }
}

TEST(LanguageFont, EveryCaptionHasItsGlyphsInTheFaceUsedInEachLanguage) {
    // The number is the stored setting and is also cast to Language below, so the two must keep
    // the same order: 0 is English and 1 Simplified Chinese.
    for (int setting : {0, 1, 2}) {
        SCOPED_TRACE(setting);
        WindowRig rig(setting);
        ASSERT_TRUE(rig.window->buildMainWindow());
        rig.window->show();
        MainPages& pages = rig.window->pages();
        ASSERT_NE(pages.mainPage(), nullptr);
        // Read once from the window, then compared with the page of each dialog, so that a dialog
        // drawing in a face of its own is caught.
        const QString face = rig.window->interfaceFont().face();
        EXPECT_EQ(rig.window->font().family(), face);
        ExpectCaptionsInFont(*pages.mainPage(), QStringLiteral("main page"));
        for (int i = 0; i < 3; ++i) ExpectCaptionsInFont(*pages.contentPage(i), QStringLiteral("page %1").arg(i));
        ExpectCaptionsInFont(*pages.keyboardPage(), QStringLiteral("keyboard page"));

        // The message box, as the factory reset opens it.
        SkinMessageBox box(QString::fromStdString((rig.folder.path() / "skins/").string()), rig.core.texts,
                           rig.window.get());
        // The expectations in the slot count for nothing if the signal is not emitted. The flag,
        // tested after the box has closed, proves that they ran.
        bool checked = false;
        QObject::connect(&box, &SkinMessageBox::pageShown, &box, [&](SkinPage* page) {
            EXPECT_EQ(page->font().name, face);
            ExpectCaptionsInFont(*page, QStringLiteral("message box"));
            ExpectPictureControlsTipped(*page, static_cast<Language>(setting), QStringLiteral("message box"));
            checked = true;
            // The zero timer puts the reject off until the event loop runs, after this slot has
            // returned, so the box is not closed from within the signal that announces its page.
            QTimer::singleShot(0, &box, &QDialog::reject);
        });
        const auto text = [&](int row) { return QString::fromUtf8(rig.core.texts.LanguageText(row).data()); };
        box.ShowSkinMessage(QStringLiteral("skin_message.ini"), text(text::kResetQuestion), QString(),
                            text(text::kResetAdvice));
        EXPECT_TRUE(checked);

        // The dialogs, the macro window and the two faces of the key-capture
        // dialog, each checked while it is shown and then cancelled.
        const auto checkShown = [&](QDialog* dialog, SkinPage* page, const QString& where) {
            ASSERT_NE(page, nullptr) << where.toStdString();
            EXPECT_EQ(page->font().name, face) << where.toStdString();
            ExpectCaptionsInFont(*page, where);
            ExpectLabelsFit(*page, where);
            ExpectPictureControlsTipped(*page, static_cast<Language>(setting), where);
            // The answer buttons carry their captions centred.
            for (const char* button : {"OK", "Ok", "BUTTON_OK", "Cancel", "Cancle", "BUTTON_CANCEL"}) {
                // Several spellings of the button names are tried on each page. One that the page
                // lacks, or that carries no caption, is passed over.
                const SkinControl* control = page->FindSkinControl(button);
                if (!control || control->caption.isEmpty()) continue;
                EXPECT_EQ(control->alignment, TextAlign::Centre) << where.toStdString() << " " << button;
            }
            // Closes the dialog once its checks are done. This lets the blocking call that opened
            // it return, so that the next dialog can open.
            QTimer::singleShot(0, dialog, &QDialog::reject);
        };
        TextDialog& textDialog = *rig.window->textDialog();
        int textPages = 0;
        QObject::connect(&textDialog, &TextDialog::pageShown, &textDialog, [&](SkinPage* page) {
            checkShown(&textDialog, page, QStringLiteral("text dialog %1").arg(++textPages));
        });
        const std::tuple<const char*, int, int> textDialogs[] = {
            {kLaunchDialogSkin, text::kLaunchProgram, text::kEnterOrSelectProgram},
            {kSendStringDialogSkin, text::kAssignAString, text::kPleaseEnterTheString}};
        for (const auto& [file, title, hint] : textDialogs)
            textDialog.runTextDialog(QString::fromLatin1(file), std::nullopt, QString(), text(title), text(hint),
                                     text(text::kNeedsSoftwareNote));
        rig.window->onMainPageClick(rig.window->pages().mainPage()->FindSkinControl("Create"));  // the profile dialog
        // Two pages come from the table above and the third from the click on "Create", which
        // shows that the profile dialog is this same TextDialog object.
        EXPECT_EQ(textPages, 3);

        MacroWindow& macros = *rig.window->macroWindow();
        KeyCaptureDialog& keys = *rig.window->keyCaptureDialog();
        int macroPages = 0;
        // Both pointers are cast to the shared base because a braced list needs one element type.
        // The slot captures form by value, since the loop variable is gone by the time the signal
        // comes.
        for (CaptureForm* form : {static_cast<CaptureForm*>(&macros), static_cast<CaptureForm*>(&keys)})
            QObject::connect(form, &CaptureForm::windowShown, form, [&, form] {
                checkShown(form, form->page(), QStringLiteral("macro window %1").arg(++macroPages));
            });
        FunctionRecord record{};
        macros.runMacroManager(record);
        keys.runShortcut(record);
        keys.runRepeatedKey(record);
        // The macro window shows once and the key-capture dialog twice, for the shortcut and for
        // the repeated key.
        EXPECT_EQ(macroPages, 3);

        // Every row of the table, for the windows that show them.
        for (int row = text::kLanguageName; row < kLanguageRows; ++row) {
            const QString missing = MissingGlyphs(face, text(row));
            EXPECT_TRUE(missing.isEmpty()) << "row " << row << " lacks \"" << missing.toStdString() << "\"";
        }
        rig.window->hide();
    }
}

// The one-line labels of the content pages (headings, option names, slider
// ends) show their whole text in the page's face: none is cut off with "...".
TEST(LanguageFont, ContentPageLabelsFitTheirRectanglesInEachLanguage) {
    for (int setting : {0, 1, 2}) {
        SCOPED_TRACE(setting);
        WindowRig rig(setting);
        ASSERT_TRUE(rig.window->buildMainWindow());
        // The window is not shown here. The labels are measured from each control's rectangle and
        // font record, and a built page already has these.
        for (int i = 0; i < 3; ++i) ExpectLabelsFit(*rig.window->pages().contentPage(i));
    }
}

// Every text the message box shows, as the program fills it in, shows whole
// in the default skin's box in each language: wrapped, made smaller where
// needed, never cut off.
TEST(LanguageFont, EveryMessageFitsTheMessageBoxInEachLanguage) {
    for (int setting : {0, 1, 2}) {
        SCOPED_TRACE(setting);
        WindowRig rig(setting);
        ASSERT_TRUE(rig.window->buildMainWindow());
        const auto text = [&](int row) { return QString::fromUtf8(rig.core.texts.LanguageText(row).data()); };
        // Names all five profile files at once, to give the "not written" messages below a long
        // text to fit.
        const QString allFiles = QStringLiteral("Default1.pro, Default2.pro, Default3.pro, Default4.pro, Default5.pro");
        const QString address = QStringLiteral("https://www.example.com/support");
        // Pairs of message and note, filled in with sample values. An empty note is a case of its
        // own: the second caption must then be empty too.
        std::vector<std::pair<QString, QString>> shown = {
            {text(text::kResetQuestion), text(text::kResetAdvice)},
            {text(text::kConfirmDeleteMacro), QString()},
            {text(text::kSelectMacroFirst), QString()},
            {text(text::kNoWebBrowser).arg(address), text(text::kSetWebBrowser)},
            {text(text::kNotAWebAddress).arg(address), text(text::kSetWebAddress)},
        };
        // Each reason is completed first and then put into the outer sentence. The outer arg call
        // takes both strings at once, so a percent sign in the file name or the reason is not
        // mistaken for a further placeholder.
        for (const QString& why : {text(text::kProfileWrongSize).arg(100000).arg(13204), text(text::kProfileDamaged),
                                   text(text::kNotAPlainFile)})
            shown.emplace_back(text(text::kNotAProfileFile).arg(QStringLiteral("Backup of my profile.pro"), why),
                               text(text::kProfileUnchanged));
        // Relies on the reason rows standing next to each other in the table. Each reason is shown
        // with both notes, so four reasons would make eight messages. A reason row added outside
        // this range would go unchecked.
        for (int reason = text::kReasonAccessDenied; reason <= text::kReasonNameTooLong; ++reason)
            for (int note : {text::kChangeKept, text::kChooseAnotherFolder})
                shown.emplace_back(text(text::kFileNotWritten).arg(allFiles, text(reason)), text(note));

        SkinMessageBox& box = *rig.window->hint();
        for (const auto& [message, note] : shown) {
            bool checked = false;
            const auto connection = QObject::connect(&box, &SkinMessageBox::pageShown, &box, [&](SkinPage* page) {
                for (const char* part : {"Caption Message", "Caption Message1"}) {
                    const SkinControl& control = *page->FindSkinControl(part);
                    EXPECT_FALSE(page->CaptionCutOff(control)) << part << ": " << control.caption.toStdString();
                    // The box may shrink a text to make it fit, and without a lower limit an
                    // unreadably small one would pass the check above. Size 8 passes and 7 fails.
                    EXPECT_GE(control.fonts[kFontNormal].size, 8) << part;
                }
                // Makes sure that the captions just measured are this message and note, and not
                // texts left from the skin or from the message before.
                EXPECT_EQ(page->FindSkinControl("Caption Message")->caption, message);
                EXPECT_EQ(page->FindSkinControl("Caption Message1")->caption, note);
                checked = true;
                QTimer::singleShot(0, &box, &QDialog::reject);
            });
            box.ShowSkinMessage(QStringLiteral("skin_message.ini"), message, QString(), note);
            // The box serves all the messages, while the slot refers to variables of this pass.
            // Left connected, it would run again for the next message with references to a flag
            // that no longer exists.
            QObject::disconnect(connection);
            EXPECT_TRUE(checked) << message.toStdString();
        }
    }
}

TEST(LanguageFont, ChineseTablesGetAFaceWithChineseGlyphs) {
    testing::WidgetApp();
    const std::pair<Language, QFontDatabase::WritingSystem> cases[] = {
        {Language::SimplifiedChinese, QFontDatabase::SimplifiedChinese},
        {Language::TraditionalChinese, QFontDatabase::TraditionalChinese},
        {Language::English, QFontDatabase::Latin},
    };
    for (const auto& [language, script] : cases) {
        // Asks the running system for a face, so the machine needs fonts for Latin and for both
        // Chinese scripts.
        const QString face = QString::fromStdString(SystemFaceForLanguage(language));
        ASSERT_FALSE(face.isEmpty()) << static_cast<int>(language);
        EXPECT_TRUE(QFontDatabase::writingSystems(face).contains(script)) << face.toStdString();
    }
}

TEST(LanguageFont, SwitchingTheLanguageRedrawsWithTheNewFaceAndStoresIt) {
    WindowRig rig(0);
    ASSERT_TRUE(rig.window->buildMainWindow());
    // The page references taken here are used again after the switch, so SwitchLanguage has to
    // refill the same page objects. Replacing them would leave the references dangling.
    SkinPage& main = *rig.window->pages().mainPage();
    const QString englishFace = main.font().name;
    // Pages built in English: their page-specific texts are rebuilt too.
    SkinPage& backlight = *rig.window->pages().contentPage(kBacklightPage);
    SkinPage& assignment = *rig.window->pages().contentPage(kAssignmentPage);
    const QString englishEffect = backlight.FindSkinControl("Backlight Effect")->caption;
    const QString englishSlot = assignment.FindSkinControl("Macro Button1")->caption;
    // If the English caption were empty, any text after the switch would differ from it and the
    // comparison would say little.
    ASSERT_FALSE(englishEffect.isEmpty());

    rig.window->SwitchLanguage(1);
    const QString effect = backlight.FindSkinControl("Backlight Effect")->caption;
    EXPECT_NE(effect, englishEffect);
    EXPECT_TRUE(MissingGlyphs(backlight.font().name, effect).isEmpty());
    const QString slot = assignment.FindSkinControl("Macro Button1")->caption;
    // The expected text is worked out afresh for slot 0 of the edited profile with the texts now
    // in force. The check against englishSlot then shows that the result really changed with the
    // language.
    EXPECT_EQ(slot, QString::fromStdString(slotCaption(rig.core.profiles.edited(), 0, rig.core.texts)));
    EXPECT_NE(slot, englishSlot);
    EXPECT_EQ(main.FindSkinControl("Language")->caption, QStringLiteral("中文(简体)"));
    EXPECT_EQ(main.FindSkinControl("Apply")->caption, QString::fromUtf8(TableText(Language::SimplifiedChinese, text::kSave).data()));
    // The face is not required to differ from englishFace, because one font may cover both
    // scripts. What counts is that the pages share the window's face and that it has the Chinese
    // glyphs.
    EXPECT_EQ(main.font().name, rig.window->interfaceFont().face());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.window->pages().contentPage(i)->font().name, main.font().name);
    EXPECT_TRUE(MissingGlyphs(main.font().name, QStringLiteral("中文")).isEmpty());
    // The store may still hold the save back, so it is flushed before the file is read from disk.
    rig.core.store.flush();
    SettingsDocument settings;
    ASSERT_TRUE(settings.load(rig.folder.path() / kSettingsFileName));
    EXPECT_EQ(settings.value("Language"), "1");

    rig.window->SwitchLanguage(0);
    EXPECT_EQ(main.font().name, englishFace);
    EXPECT_EQ(main.FindSkinControl("Language")->caption, QStringLiteral("ENGLISH"));
}

// The filters of a file dialog opened by `open`, which is then closed.
QStringList FiltersOfNextFileDialog(const std::function<void()>& open) {
    QStringList filters;
    QTimer watch;
    // The dialog runs its own event loop inside open(), and this timer keeps ticking there. A tick
    // that finds no file dialog active does nothing and leaves the search to the next one.
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        // Stopped before the reject, so that no later tick acts on a dialog that is already
        // closing.
        watch.stop();
        filters = dialog->nameFilters();
        dialog->reject();
    });
    // Has to start before open(), which returns after the dialog has closed. If open() returns
    // without having shown a file dialog, the list stays empty and the callers' comparisons fail.
    watch.start(10);
    open();
    return filters;
}

// The file dialogs name their filters in the interface language; only the
// patterns stay as they are.
TEST(LanguageFont, FileDialogsNameTheirFiltersInEachLanguage) {
    for (int setting : {0, 1, 2}) {
        SCOPED_TRACE(setting);
        WindowRig rig(setting);
        ASSERT_TRUE(rig.window->buildMainWindow());
        const Language language = static_cast<Language>(setting);
        // Reads the table for the language under test directly, not through the program's own
        // texts, so a program that runs in the wrong language does not confirm itself.
        const auto row = [language](int r) { return QString::fromUtf8(TableText(language, r).data()); };
        SkinPage& main = *rig.window->pages().mainPage();
        for (const char* button : {"Load", "Save"}) {
            const QStringList filters =
                FiltersOfNextFileDialog([&] { rig.window->onMainPageClick(main.FindSkinControl(button)); });
            EXPECT_EQ(filters, QStringList{row(text::kProfileFileFilter)}) << button;
            // Stops the test before front() is called, which must not be done on an empty list.
            ASSERT_EQ(filters.size(), 1) << button;
            EXPECT_TRUE(filters.front().endsWith(QStringLiteral("(*.pro)"))) << button;
            // Works in both directions: the English filter must contain the word, and the other
            // languages must not, so a row left untranslated fails.
            EXPECT_EQ(filters.front().contains(QStringLiteral("profile")), language == Language::English) << button;
        }
        const QStringList programFilters = FiltersOfNextFileDialog(
            [&] { (void)ChooseProgramFile(rig.window.get(), QString(), rig.core.texts); });
        // These rows hold the name alone and the pattern is added to it, whereas the profile
        // filter's row already ends in its own pattern.
        EXPECT_EQ(programFilters, (QStringList{row(text::kProgramsFilter) + QStringLiteral(" (*)"),
                                               row(text::kAllFilesFilter) + QStringLiteral(" (*)")}));
        EXPECT_EQ(programFilters.join(QString()).contains(QStringLiteral("files")), language == Language::English);
    }
}

TEST(LanguageFont, ChoosingTheLanguageAlreadySetChangesAndWritesNothing) {
    WindowRig rig(2);
    ASSERT_TRUE(rig.window->buildMainWindow());
    SkinPage& main = *rig.window->pages().mainPage();
    const auto settingsFile = rig.folder.path() / kSettingsFileName;
    const auto before = testing::ReadBytes(settingsFile);
    // The time is kept as well as the bytes, because writing the same content again would leave
    // the bytes equal.
    const auto written = std::filesystem::last_write_time(settingsFile);
    // A caption that only a caption pass would put back.
    main.SetControlCaption("Apply", QStringLiteral("marker"));

    rig.window->SwitchLanguage(2);
    // Forces out any save the switch may have queued, so that a needless write shows up in the
    // checks below instead of coming after them.
    rig.core.store.flush();
    EXPECT_EQ(main.FindSkinControl("Apply")->caption, QStringLiteral("marker"));
    EXPECT_EQ(testing::ReadBytes(settingsFile), before);
    EXPECT_EQ(std::filesystem::last_write_time(settingsFile), written);
}

TEST(InterfaceFont, APrivateFontFileIsAddedForTheProcessAndRemovedOnTheNextChoice) {
    testing::WidgetApp();
    ProgramFolderFixture folder(false);
    std::filesystem::create_directory(folder.path() / "Font");
    // The DejaVu font must be installed at this path: copy_file throws when its source is missing,
    // and the test then fails.
    std::filesystem::copy_file(kSystemFont, folder.path() / "Font/house.ttf");
    InterfaceFont font(folder.withSeparator());
    // Answers no for each name, so the result does not depend on the fonts the machine has.
    font.installed = [](std::string_view) { return false; };
    InterfaceFontNames names;
    names.privateFontFile = "house.ttf";
    names.wanted = "House Sans";

    // The result is the wanted name as configured, although the copied file calls its own family
    // DejaVu Sans.
    EXPECT_EQ(font.choose(names, Language::English), QStringLiteral("House Sans"));
    ASSERT_TRUE(font.privateFontAdded());
    // Kept because the next choice drops the private font. With the id, Qt itself can be asked
    // afterwards whether the font is still loaded.
    const int id = font.privateFontId();
    EXPECT_FALSE(QFontDatabase::applicationFontFamilies(id).isEmpty());

    // A file name that leaves the Font folder is not read.
    names.privateFontFile = "../Font/house.ttf";
    // A fixed name in place of the system's choice, so that the fallback can be recognised on each
    // machine.
    font.systemFace = [](Language) { return std::string("Stand-in Sans"); };
    // From the Font folder, "../Font/house.ttf" leads back to the file that was just loaded. It is
    // therefore refused for the form of its name and not because the file is missing.
    EXPECT_EQ(font.choose(names, Language::English), QStringLiteral("Stand-in Sans"));
    EXPECT_FALSE(font.privateFontAdded());
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).isEmpty()) << "the earlier private font was removed";
}

}  // namespace
}  // namespace varkel::app
