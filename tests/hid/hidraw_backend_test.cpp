/*
 * Checks that a hidraw node's report descriptor is read from the sysfs tree under a given root,
 * here a temporary folder, so no real device is needed.
 */
#include "platform/hid/hidraw_backend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace varkel::hid {
namespace {

TEST(HidrawDescriptor, ReadFromTheDevicesSysfsFolder) {
    QTemporaryDir sysfs;
    ASSERT_TRUE(QDir(sysfs.path()).mkpath("class/hidraw/hidraw3/device"));
    QFile file(sysfs.path() + "/class/hidraw/hidraw3/device/report_descriptor");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromHex("050109068101c0"));
    file.close();

    const auto descriptor = ReadHidrawDescriptor("/dev/hidraw3", sysfs.path());
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(*descriptor, (std::vector<uint8_t>{0x05, 0x01, 0x09, 0x06, 0x81, 0x01, 0xC0}));
    // The name is well formed but has no folder in this tree, so the missing file must give an
    // empty result.
    EXPECT_FALSE(ReadHidrawDescriptor("/dev/hidraw4", sysfs.path()));
    // Only hidraw nodes name a descriptor; nothing else is read.
    EXPECT_FALSE(ReadHidrawDescriptor("/dev/hidraw3x", sysfs.path()));
    EXPECT_FALSE(ReadHidrawDescriptor("/dev/sda", sysfs.path()));
}

}  // namespace
}  // namespace varkel::hid
