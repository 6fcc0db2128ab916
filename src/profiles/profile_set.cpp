#include "profiles/profile_set.h"

#include <algorithm>
#include <cstring>

namespace varkel {

namespace {
bool SameRecord(const ProfileRecord& a, const ProfileRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

ProfileSet::ProfileSet() {
    for (int i = 0; i < kProfileCount; ++i) {
        ResetRecord(stored_[i], i);
        profiles_[i] = stored_[i];
    }
    CopyRecordToImage(stored_[currentProfile_], image_);
}

int ProfileSet::checked(int index) { return std::clamp(index, 0, kProfileCount - 1); }

bool ProfileSet::editsPending(int index) const {
    // The seal only brings the slot blocks and checksums up to date; a
    // record that differs from its stored copy in nothing else has no edit.
    ProfileRecord shown = profile(index);
    ProfileRecord kept = stored(index);
    SealRecord(shown);
    SealRecord(kept);
    return !SameRecord(shown, kept);
}

bool ProfileSet::ShowProfile(int index) {
    if (index < 0 || index >= kProfileCount) return false;
    editedProfile_ = index;
    return true;
}

int ProfileSet::Apply() {
    homeProfile_ = currentProfile_ = editedProfile_;
    for (int i = 0; i < kProfileCount; ++i) {
        SealRecord(profiles_[i]);
        stored_[i] = profiles_[i];
        userEdits_[i] = 0;
    }
    RefreshActionTexts();
    return editedProfile_;
}

int ProfileSet::ResetEdited() {
    const int p = editedProfile_;
    ResetRecord(stored_[p], p);
    profiles_[p] = stored_[p];
    userEdits_[p] = 0;
    currentProfile_ = p;
    RefreshActionTexts();
    return p;
}

bool ProfileSet::Switch(int index) {
    if (index < 0 || index >= kProfileCount) return false;
    currentProfile_ = editedProfile_ = index;
    RefreshActionTexts();
    return true;
}

bool ProfileSet::Choose(int index) {
    if (!Switch(index)) return false;
    homeProfile_ = index;
    return true;
}

int ProfileSet::KeyboardConnected() {
    if (keyboardProfile_ == kKeyboardProfileUnknown) {
        currentProfile_ = homeProfile_;
        keyboardProfile_ = homeProfile_;
    }
    RefreshActionTexts();
    return keyboardProfile_;
}

void ProfileSet::MarkWritten(int index) {
    const int p = checked(index);
    Seal(p);
    CopyRecordToImage(stored_[p], image_);
    keyboardProfile_ = p;
}

void ProfileSet::MarkFactoryReset() { keyboardProfile_ = kKeyboardProfileNone; }

ProfileSet::Taken ProfileSet::TakeFromKeyboard(const DeviceImage& before, EditUnits units,
                                               const std::function<bool(FunctionBlock&)>& restoreCode) {
    return take(image_, DifferentUnits(before, image_) & units, units, restoreCode);
}

ProfileSet::Taken ProfileSet::TakeReportedChange(const DeviceImage& reported, EditUnits units) {
    return take(reported, units, units, {});
}

ProfileSet::Taken ProfileSet::take(const DeviceImage& from, EditUnits keyboardChanged, EditUnits units,
                                   const std::function<bool(FunctionBlock&)>& restoreCode) {
    Taken taken;
    if (keyboardProfile_ < 0) return taken;
    const int p = keyboardProfile_;
    taken.profile = p;
    ProfileRecord& kept = stored_[p];
    ProfileRecord& shown = profiles_[p];
    EditUnits& user = userEdits_[p];
    // Both changed the same thing: the keyboard's change wins.
    taken.replaced = user & keyboardChanged & DifferentUnits(RecordAreas(shown), from);
    taken.shown = (keyboardChanged | ~user) & units;
    user &= ~keyboardChanged;

    TakeUnits(from, units, kept);
    for (int k = 0; k < kProgrammableKeys; ++k) {
        if (!(units & SlotUnit(k))) continue;
        FunctionBlock& block = kept.slotBlocks[k].block;
        if (block.functionCode == 0 && restoreCode && restoreCode(block)) taken.codeRestored = true;
        FunctionRecord& slot = kept.slots[k];
        if (std::memcmp(&slot.block, &block, sizeof block) != 0) {
            slot.block = block;
            if (block.type() == kTypeMacro) taken.macroSlots |= 1 << k;
        }
    }
    kept.checksum.set(RecordChecksum(kept));

    TakeUnits(from, taken.shown, shown);
    for (int k = 0; k < kProgrammableKeys; ++k) {
        if (!(taken.shown & SlotUnit(k))) continue;  // the user's assignment stays
        shown.slotBlocks[k] = kept.slotBlocks[k];
        shown.slots[k].block = kept.slots[k].block;
    }
    shown.checksum.set(RecordChecksum(shown));
    if (p == currentProfile_) RefreshActionTexts();
    return taken;
}

void ProfileSet::SetKeyboardSlot(int index, int key, const FunctionRecord& slot) {
    const int p = checked(index);
    const int k = std::clamp(key, 0, kProgrammableKeys - 1);
    stored_[p].slots[k] = slot;
    if (!(userEdits_[p] & SlotUnit(k))) profiles_[p].slots[k] = slot;
}

void ProfileSet::Seal(int index) {
    const int p = checked(index);
    SealRecord(stored_[p]);
    SealRecord(profiles_[p]);
    if (p == currentProfile_) RefreshActionTexts();
}

void ProfileSet::LoadRecord(int index, const ProfileRecord& record) {
    if (index < 0 || index >= kProfileCount) return;
    stored_[index] = profiles_[index] = record;
    userEdits_[index] = 0;
    if (index == currentProfile_) RefreshActionTexts();
}

void ProfileSet::FollowLoadedCurrent() {
    const ProfileRecord& current = stored_[currentProfile_];
    // What the keyboard is meant to hold, until a read says otherwise.
    CopyRecordToImage(current, image_);
    RefreshActionTexts();
    appliedRepeat_ = {current.repeatDelay.get(), current.repeatSpeed.get()};
}

void ProfileSet::ImportIntoEdited(const ProfileRecord& record) {
    EditEdited([&](ProfileRecord& edited) { edited = record; });
}

void ProfileSet::SelectFromSetting(int currentProfileSetting) {
    const int p = (currentProfileSetting >= 0 && currentProfileSetting < kProfileCount) ? currentProfileSetting : 0;
    currentProfile_ = homeProfile_ = editedProfile_ = p;
}

bool ProfileSet::MakeCurrent(int index) {
    if (index < 0 || index >= kProfileCount) return false;
    currentProfile_ = index;
    return true;
}

void ProfileSet::RefreshActionTexts() {
    for (int k = 0; k < kProgrammableKeys; ++k) {
        actionLaunchPaths_[k] = stored_[currentProfile_].launchPaths[k];
        actionSendStrings_[k] = stored_[currentProfile_].sendStrings[k];
        actionLaunchPaths_[k].terminate();
        actionSendStrings_[k].terminate();
    }
}

std::u16string ProfileSet::actionLaunchPath(int slot) const {
    if (slot < 0 || slot >= kProgrammableKeys) return {};
    return actionLaunchPaths_[static_cast<std::size_t>(slot)].text();
}

std::u16string ProfileSet::actionSendString(int slot) const {
    if (slot < 0 || slot >= kProgrammableKeys) return {};
    return actionSendStrings_[static_cast<std::size_t>(slot)].text();
}

ProfileSet::KeyRepeatValues ProfileSet::ApplyRepeatOf(int index) {
    if (index < 0 || index >= kProfileCount) return appliedRepeat_;
    const ProfileRecord& r = stored_[index];
    appliedRepeat_ = {r.repeatDelay.get(), r.repeatSpeed.get()};
    return appliedRepeat_;
}

}  // namespace varkel
