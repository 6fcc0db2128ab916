/*
 * Decides whether a HID device is the wanted keyboard and turns results and version numbers into
 * text. MatchKeyboard runs its tests from ids to report layout and returns at the first failure,
 * which DescribeMatch can then put into words. The functions keep no state, so they can be called
 * in any order.
 */
#include "device/keyboard_match.h"

#include <algorithm>

#include "device/protocol.h"

namespace varkel::device {

namespace {
bool Contains(const std::vector<uint8_t>& ids, uint8_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}
}  // namespace

MatchResult MatchKeyboard(const hid::DeviceInfo& device, int vid, int pid) {
    if (vid < 0 || pid < 0 || device.vendorId != vid || device.productId != pid) return MatchResult::WrongIds;
    if (device.release < kMinimumRelease) return MatchResult::OldRelease;
    const hid::ReportLayout& layout = device.layout;
    if (layout.usage != kKeyboardUsage || layout.usagePage != kKeyboardUsagePage) return MatchResult::WrongUsage;
    if (layout.inputLength != kReportLength || layout.outputLength != kReportLength)
        return MatchResult::WrongReportLength;
    // Report kCommandReportId must be listed in both directions; a device that has it only as
    // input or only as output is refused.
    if (!Contains(layout.inputIds, kCommandReportId) || !Contains(layout.outputIds, kCommandReportId))
        return MatchResult::NoReport9;
    return MatchResult::Keyboard;
}

QString DescribeMatch(MatchResult result) {
    switch (result) {
        case MatchResult::Keyboard: return QStringLiteral("the keyboard");
        case MatchResult::WrongIds: return QStringLiteral("other vendor or product id");
        case MatchResult::OldRelease: return QStringLiteral("release below 1.10");
        case MatchResult::WrongUsage: return QStringLiteral("not the vendor interface (usage)");
        case MatchResult::WrongReportLength: return QStringLiteral("report lengths are not 64");
        case MatchResult::NoReport9: return QStringLiteral("no input and output report 9");
    }
    return {};
}

// Each hex digit is printed as it stands, so 0x01A0 reads "1.A0". The top digit is left out when
// zero: 0x0110 skips it, then gives "1", the dot, "1" and "0".
QString FirmwareVersionText(uint16_t version) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QString text;
    if ((version >> 12) != 0) text += QLatin1Char(kDigits[version >> 12]);
    text += QLatin1Char(kDigits[(version >> 8) & 0xF]);
    text += QLatin1Char('.');
    text += QLatin1Char(kDigits[(version >> 4) & 0xF]);
    text += QLatin1Char(kDigits[version & 0xF]);
    return text;
}

}  // namespace varkel::device
