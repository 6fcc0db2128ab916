#include "keys/key_action_service.h"

#include "device/device_link.h"
#include "device/profile_commands.h"
#include "device/report_trace.h"
#include "keys/key_actions.h"
#include "keys/program_launch.h"
#include "keys/text_typing.h"
#include "profiles/profile_set.h"
#include "profiles/profile_store.h"

namespace varkel {

KeyActionService::KeyActionService(ProfileSet& profiles, ProfileStore& store, device::DeviceLink& link,
                                   device::ProfileCommands& commands, platform::DisplaySession session,
                                   QObject* parent)
    : QObject(parent), profiles_(profiles), session_(session), store_(store), link_(link), commands_(commands) {
    connect(&link_, &device::DeviceLink::keyActionRequested, this, &KeyActionService::performKeyAction);
}

KeyActionService::~KeyActionService() = default;

void KeyActionService::performKeyAction(int code) {
    switch (code) {
    case kActionOpenWindow:
        Q_EMIT showWindowRequested();
        return;
    case kActionProfileCycle:
    case kActionProfileUp:
    case kActionProfileDown:
        switchProfileByKey(code);
        return;
    default:
        break;
    }
    // Bit 7 marks a slot action, bit 6 chooses the text over the program,
    // the low bits are the slot.
    const int slot = code & 0x3F;
    // The slot indexes the action arrays without another check, so this test must come first; 0xC5
    // would mean slot 5 and is ignored.
    if ((code & 0x80) == 0 || slot >= kProgrammableKeys) return;
    if (code & 0x40)
        typeSlotText(slot);
    else
        launchSlotProgram(slot);
}

void KeyActionService::switchProfileByKey(int code) {
    using Step = device::ProfileCommands::Step;
    const Step step = code == kActionProfileCycle ? Step::Cycle : code == kActionProfileUp ? Step::Up : Step::Down;
    const device::JobResult switched = commands_.StepProfile(step);
    if (switched.outcome == device::JobOutcome::Failed)
        traceNote(QStringLiteral("profile key: %1").arg(device::CommandResultName(switched.failure)));
}

void KeyActionService::launchSlotProgram(int slot) {
    // The paths of the profile last applied or loaded, not edits in progress.
    const std::u16string path = profiles_.actionLaunchPath(slot);
    if (path.empty()) return;
    const LaunchOutcome outcome = launchProgram(QString::fromStdU16String(path));
    traceNote(QStringLiteral("launch key P%1: %2").arg(slot + 1).arg(outcome.why));
}

void KeyActionService::typeSlotText(int slot) {
    const std::u16string text = profiles_.actionSendString(slot);
    if (!text.empty())
        if (TextTyper* typer = textTyper()) typer->typeText(text);
}

TextTyper* KeyActionService::textTyper() {
    if (!typer_)
        typer_ = TextTyper::forSession(session_, [this](const QString& line) { traceNote(line); },
                                       {[this](const char* key) { return store_.settingValue(key); },
                                        [this](const char* key, const std::string& value) {
                                            store_.saveSetting(key, value);
                                        }},
                                       this);
    return typer_.get();
}

void KeyActionService::prepareTyping() {
    if (session_ == platform::DisplaySession::Wayland) textTyper();
}

void KeyActionService::traceNote(const QString& line) {
    // The link may have no trace, and the note is then dropped.
    if (device::ReportTrace* trace = link_.trace()) trace->note(line);
}

}  // namespace varkel
