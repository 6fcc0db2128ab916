// Failures are said in the window's message box, with the file and the
// reason: a save the disk does not take, an export to a folder that cannot
// be written, a file loaded that is no profile, a web address that no
// browser opens. Nothing is lost on the way: the old file stays as it was,
// and the edit is written once the disk takes it again.
#include "support/program_folder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "support/program_rig.h"
#include "i18n/language_rows.h"
#include "profiles/atomic_file.h"
#include "profiles/profile_files.h"
#include "skin/skin_message.h"

namespace varkel::app {
namespace {

using testing::ProgramRig;
using testing::WaitFor;

// Every message the box shows, answered with OK.
class MessageWatch {
public:
    explicit MessageWatch(SkinMessageBox& box) {
        connection_ = QObject::connect(&box, &SkinMessageBox::pageShown, &box, [this, &box](SkinPage* page) {
            messages.push_back(page->FindSkinControl("Caption Message")->caption);
            notes.push_back(page->FindSkinControl("Caption Message1")->caption);
            QTimer::singleShot(0, &box, [&box] { EndDialog(box, DialogResult::Ok); });
        });
    }
    ~MessageWatch() { QObject::disconnect(connection_); }

    std::vector<QString> messages;
    std::vector<QString> notes;

private:
    QMetaObject::Connection connection_;
};

// Answers the next file dialog with `file`, once it is open, as a user does:
// typed into the file name box, then accepted. (selectFile leaves that box
// alone once it has the focus, and the dialog then takes its folder.)
void AnswerNextFileDialog(const QString& file) {
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, file] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) return;
        timer->deleteLater();
        timer->stop();
        name->setText(file);
        static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
    });
    timer->start(10);
}

// A disk that takes nothing while `full` is set.
void MakeDiskFailWhileFull(ProgramRig& rig, const std::atomic<bool>& full) {
    rig.core.store.setWriteFunction([&full](const std::filesystem::path& path, std::span<const uint8_t> bytes) {
        if (full) return std::make_error_code(std::errc::no_space_on_device);
        std::error_code error;
        WriteFileAtomically(path, bytes, &error);
        return error;
    });
}

QString Row(ProgramRig& rig, int row) {
    const std::string_view text = rig.core.texts.LanguageText(row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

struct FailureTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(rig.window->buildMainWindow());
        rig.start();
        ASSERT_TRUE(rig.plug());
        ASSERT_TRUE(WaitFor([&] { return rig.core.link.idle(); }));
        rig.core.store.flush();
    }
    ProgramRig rig;
};

TEST_F(FailureTest, ApplyOnAFullDiskSaysSoKeepsTheOldFileAndWritesTheEditOnceTheDiskTakesIt) {
    const std::filesystem::path file = rig.core.store.profileFilePath(rig.core.profiles.currentProfile());
    const std::vector<uint8_t> before = testing::ReadBytes(file);
    ASSERT_FALSE(before.empty());
    std::atomic<bool> full = true;
    MakeDiskFailWhileFull(rig, full);
    MessageWatch watch(*rig.window->hint());

    const int delay = rig.core.profiles.edited().repeatDelay.get() == 2 ? 3 : 2;
    rig.core.profiles.EditEdited([&](ProfileRecord& r) { r.repeatDelay.set(delay); });
    rig.click("Apply");
    // One message for the files of one save, each named once.
    const QString name = QString::fromStdString(file.filename().string());
    ASSERT_TRUE(WaitFor([&] { return !watch.messages.empty(); }));
    EXPECT_TRUE(watch.messages.front().contains(name)) << watch.messages.front().toStdString();
    EXPECT_TRUE(watch.messages.front().endsWith(QStringLiteral(" could not be written: No space left on device")));
    ASSERT_TRUE(WaitFor([&] { return rig.core.link.idle(); }));
    rig.core.store.flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(std::ranges::count_if(watch.messages, [&](const QString& m) { return m.contains(name); }), 1);
    EXPECT_EQ(watch.notes.front(), Row(rig, text::kChangeKept));
    rig.core.store.flush();
    EXPECT_EQ(testing::ReadBytes(file), before);

    // Opening the window again reads the profiles back: the edit is there.
    rig.window->close();
    rig.window->ShowMainWindow(true, true);
    ASSERT_TRUE(WaitFor([&] { return rig.window->isVisible() && rig.core.link.idle(); }));
    EXPECT_EQ(rig.core.profiles.edited().repeatDelay.get(), delay);

    full = false;
    rig.click("Apply");
    ASSERT_TRUE(WaitFor([&] { return rig.core.link.idle(); }));
    rig.core.store.flush();
    const auto written = ParseProfileFile(testing::ReadBytes(file));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->repeatDelay.get(), delay);
}

// A config folder that takes no file fails each write at once: the five
// profile files of one Apply are said in one message, with the system's
// reason in the interface language.
TEST_F(FailureTest, ApplyToAReadOnlyConfigFolderSaysItOnceForEveryFileInTheLanguage) {
    rig.core.store.setWriteFunction([](const std::filesystem::path& path, std::span<const uint8_t> bytes) {
        if (path.parent_path().filename() == "config") return std::make_error_code(std::errc::read_only_file_system);
        std::error_code error;
        WriteFileAtomically(path, bytes, &error);
        return error;
    });
    QStringList files;
    for (int i = 0; i < kProfileCount; ++i)
        files << QString::fromStdString(rig.core.store.profileFilePath(i).filename().string());
    rig.window->SwitchLanguage(1);
    MessageWatch watch(*rig.window->hint());
    rig.core.profiles.EditEdited([](ProfileRecord& r) { r.repeatDelay.set(r.repeatDelay.get() == 2 ? 3 : 2); });
    rig.click("Apply");
    ASSERT_TRUE(WaitFor([&] { return !watch.messages.empty() && rig.core.link.idle(); }));
    rig.core.store.flush();
    QCoreApplication::processEvents();
    ASSERT_EQ(watch.messages.size(), 1u) << watch.messages.back().toStdString();
    const QString reason = Row(rig, text::kReasonReadOnly);
    EXPECT_EQ(watch.messages.front(), Row(rig, text::kFileNotWritten).arg(files.join(QStringLiteral(", ")), reason));
    EXPECT_TRUE(watch.messages.front().contains(QStringLiteral("只读"))) << watch.messages.front().toStdString();
    EXPECT_EQ(watch.notes.front(), Row(rig, text::kChangeKept));
}

TEST_F(FailureTest, SaveToAFolderThatCannotBeWrittenSaysSoAndIsNotTriedAgain) {
    std::atomic<bool> full = true;
    MakeDiskFailWhileFull(rig, full);
    MessageWatch watch(*rig.window->hint());
    testing::TempFolder elsewhere;
    AnswerNextFileDialog(QString::fromStdString((elsewhere / "mine.pro").string()));
    rig.click("Save");
    ASSERT_TRUE(WaitFor([&] { return !watch.messages.empty(); }));
    EXPECT_EQ(watch.messages.front(), QStringLiteral("mine.pro could not be written: No space left on device"));
    EXPECT_EQ(watch.notes.front(), Row(rig, text::kChooseAnotherFolder));

    full = false;
    rig.click("Apply");
    ASSERT_TRUE(WaitFor([&] { return rig.core.link.idle(); }));
    rig.core.store.flush();
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "mine.pro"));
}

TEST_F(FailureTest, LoadOfAFileThatIsNoProfileSaysWhyAndChangesNothing) {
    testing::TempFolder elsewhere;
    ProfileRecord damaged = rig.core.profiles.edited();
    damaged.checksum.set(static_cast<uint16_t>(damaged.checksum.get() + 1));
    testing::WriteBytes(elsewhere / "damaged.pro", damaged.bytes(), sizeof damaged);
    testing::WriteText(elsewhere / "notes.pro", "hello");
    const std::pair<const char*, QString> cases[] = {
        {"notes.pro", QStringLiteral("notes.pro is not a profile file: it has 5 bytes, a profile file has %1")
                          .arg(sizeof(ProfileRecord))},
        {"damaged.pro", QStringLiteral("damaged.pro is not a profile file: its checksum does not match: the file is "
                                       "damaged")},
    };
    const ProfileRecord edited = rig.core.profiles.edited();
    for (const auto& [name, expected] : cases) {
        MessageWatch watch(*rig.window->hint());
        rig.window->importProfileFile(QString::fromStdString((elsewhere / name).string()));
        ASSERT_TRUE(WaitFor([&] { return !watch.messages.empty(); })) << name;
        EXPECT_EQ(watch.messages.front(), expected);
        EXPECT_EQ(watch.notes.front(), Row(rig, text::kProfileUnchanged));
        EXPECT_EQ(std::memcmp(rig.core.profiles.edited().bytes(), edited.bytes(), sizeof edited), 0) << name;
    }
}

TEST_F(FailureTest, HelpSaysWhenNoBrowserOpensTheAddressOrItIsNoWebAddress) {
    // The test's platform has no web browser to hand an address to.
    const std::pair<const char*, QString> cases[] = {
        {"https://www.varkel.example/", QStringLiteral("No web browser could open https://www.varkel.example/")},
        {"file:///etc/passwd", QStringLiteral("file:///etc/passwd is not a web address")},
    };
    for (const auto& [address, expected] : cases) {
        rig.core.settings.www = address;
        MessageWatch watch(*rig.window->hint());
        rig.click("Help");
        ASSERT_TRUE(WaitFor([&] { return !watch.messages.empty(); })) << address;
        EXPECT_EQ(watch.messages.front(), expected);
    }
}

}  // namespace
}  // namespace varkel::app
