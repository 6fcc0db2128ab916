#include "device/profile_commands.h"

#include "device/profile_sync.h"
#include "device/protocol.h"
#include "device/report_trace.h"
#include "profiles/profile_store.h"

namespace varkel::device {

ProfileCommands::ProfileCommands(DeviceLink& link, ProfileSync& sync, ProfileSet& profiles, ProfileStore* store,
                                 QObject* parent)
    : QObject(parent), link_(link), sync_(sync), profiles_(profiles), store_(store) {}

CommandResult ProfileCommands::writeCurrent(bool force) {
    const JobResult written = sync_.WriteProfileToDevice(force);
    // Inside a job the write runs at once: it is never queued here.
    if (!written.done())
        trace(QStringLiteral("profile %1 not written: %2")
                  .arg(profiles_.currentProfile() + 1)
                  .arg(CommandResultName(written.failure)));
    return written.failure;
}

JobResult ProfileCommands::Apply(bool force) {
    return link_.runJobWithResult([this, force] {
        const int p = profiles_.Apply();
        if (store_) {
            // The settings key and the five profiles are one save: a failure
            // is told once for all of them.
            store_->holdWriteFailures(true);
            store_->SaveCurrentProfile(p);
            store_->SaveProfiles(-1);
            store_->holdWriteFailures(false);
        }
        return writeCurrent(force);
    });
}

JobResult ProfileCommands::SwitchProfile(int index) {
    if (index < 0 || index >= kProfileCount) return JobResult::Of(CommandResult::Refused);
    return link_.runJobWithResult([this, index] { return switchNow(index, false); });
}

JobResult ProfileCommands::SelectProfile(int index) {
    if (index < 0 || index >= kProfileCount) return JobResult::Of(CommandResult::Refused);
    return link_.runJobWithResult([this, index] { return switchNow(index, true); });
}

CommandResult ProfileCommands::switchNow(int index, bool choose) {
    if (!(choose ? profiles_.Choose(index) : profiles_.Switch(index))) return CommandResult::Refused;
    if (store_) store_->SaveCurrentProfile(index);
    // The pages show the profile before it is written.
    Q_EMIT shownProfileChanged();
    return writeCurrent(false);
}

JobResult ProfileCommands::StepProfile(Step step) {
    // Counted from the profile the switch before made current: the job
    // reads it when it starts.
    return link_.runJobWithResult([this, step] {
        const int current = profiles_.currentProfile();
        int next = current;
        if (step == Step::Cycle) next = current + 1 >= kProfileCount ? 0 : current + 1;
        if (step == Step::Up && current < kProfileCount - 1) next = current + 1;
        if (step == Step::Down && current > 0) next = current - 1;
        if (next == current && step != Step::Cycle) return CommandResult::Acked;
        return SwitchProfile(next).failure;
    });
}

JobResult ProfileCommands::ResetShownProfile() {
    return link_.runJobWithResult([this] {
        Q_EMIT resetStarting();
        const int p = profiles_.ResetEdited();
        if (store_) {
            store_->holdWriteFailures(true);
            store_->SaveProfiles(p);
            store_->SaveCurrentProfile(p);
            store_->holdWriteFailures(false);
        }
        const JobResult reset = sync_.FactoryResetDevice();
        if (!reset.done()) trace(QStringLiteral("factory reset: %1").arg(CommandResultName(reset.failure)));
        Q_EMIT pagesRefreshRequested();
        const CommandResult written = writeCurrent(true);
        return reset.done() ? written : reset.failure;
    });
}

JobResult ProfileCommands::FactoryReset() {
    return link_.runJobWithResult([this] {
        const JobResult reset = sync_.FactoryResetDevice();
        Q_EMIT pagesRefreshRequested();
        return reset.failure;
    });
}

JobResult ProfileCommands::Reload() {
    return link_.runJobWithResult([this] {
        if (store_) store_->LoadProfiles(-1);
        sync_.CommitPreview(false);
        CommandResult asked = CommandResult::Acked;
        if (link_.isPresent()) asked = ReadStateAgain().failure;
        Q_EMIT pagesRefreshRequested();
        return asked;
    });
}

JobResult ProfileCommands::ChangeCurrentProfile(std::function<bool(ProfileRecord&)> change) {
    return link_.runJobWithResult(
        [this, change = std::move(change)] { return changeNow(profiles_.currentProfile(), change); });
}

JobResult ProfileCommands::ChangeProfile(int index, std::function<bool(ProfileRecord&)> change) {
    if (index < 0 || index >= kProfileCount) return JobResult::Of(CommandResult::Refused);
    return link_.runJobWithResult([this, index, change = std::move(change)] { return changeNow(index, change); });
}

CommandResult ProfileCommands::changeNow(int p, const std::function<bool(ProfileRecord&)>& change) {
    // Tried on copies first: a change is made whole or not at all.
    ProfileRecord stored = profiles_.stored(p);
    ProfileRecord shown = profiles_.profile(p);
    if (!change(stored) || !change(shown)) return CommandResult::Refused;
    profiles_.ChangeStored(p, [&](ProfileRecord& record) { change(record); });
    profiles_.Seal(p);
    if (store_) store_->SaveProfiles(p);
    // Another profile than the current one is only kept: the keyboard gets
    // it once it is switched to.
    const CommandResult written = p == profiles_.currentProfile() ? writeCurrent(false) : CommandResult::Acked;
    Q_EMIT pagesRefreshRequested();
    return written;
}

JobResult ProfileCommands::ReadMemoryImage(DeviceImage& into) {
    return link_.runJobWithResult([this, &into] {
        // The areas land in the image, which must go on telling what the
        // program last took from the keyboard (a change the keyboard
        // reported and the program has not read back must still show as
        // one): it is given back afterwards.
        DeviceImage& image = profiles_.imageForReads();
        const DeviceImage kept = image;
        CommandResult result = link_.ReadDeviceMemory(kSettingsAddress, kSettingsAreaSize);
        if (Succeeded(result)) result = link_.ReadDeviceMemory(kColourAddress, kColourAreaSize);
        if (Succeeded(result)) result = link_.ReadDeviceMemory(kSlotAddress, kSlotAreaSize);
        into = image;
        image = kept;
        return result;
    });
}

JobResult ProfileCommands::ReadStateAgain() {
    return link_.runJobWithResult([this] { return link_.SendCommand(kGetState); });
}

JobResult ProfileCommands::ReadKeyboard() {
    return link_.runJobWithResult([this] {
        const CommandResult read = sync_.ReadBackAndReconcile();
        Q_EMIT pagesRefreshRequested();
        return read;
    });
}

void ProfileCommands::ReadForWindow(std::function<WindowRead()> plan, std::function<void(JobResult asked)> shown) {
    link_.runJob([this, plan = std::move(plan), shown = std::move(shown)] {
        const WindowRead read = plan();
        if (read.files && store_) store_->LoadProfiles(-1);
        const JobResult asked = read.keyboard ? ReadStateAgain() : JobResult::Of(CommandResult::Acked);
        shown(asked);
    });
}

void ProfileCommands::CommitOnHide() { sync_.CommitPreview(false); }

void ProfileCommands::CommitOnExit(std::function<void()> done) {
    auto finish = [this, done = std::move(done)] {
        sync_.CommitPreview(true);
        link_.setTerminating();
        if (done) done();
    };
    // The job on the keyboard ends first; jobs queued behind it are dropped.
    if (link_.terminating())
        finish();
    else
        link_.runJob(finish, JobOrder::Next);
}

void ProfileCommands::trace(const QString& line) const {
    if (ReportTrace* t = link_.trace()) t->note(line);
}

}  // namespace varkel::device
