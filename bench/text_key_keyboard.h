// For the typing benches: the text they type, and the simulated keyboard
// whose P1 holds the text key, connected through a link as in the program,
// so that a press of P1 reaches the typist as the keyboard's report.
#pragma once

// First: the record layout has members named "slots", which Qt's keyword
// macro would otherwise swallow.
#include "sim/firmware_hid_device.h"

#include <string>

#include "device/device_link.h"
#include "keys/function_catalogue.h"

namespace varkel::bench {

// 520 units: a Chinese sentence pattern over many distinct characters, with
// Latin words and punctuation between them.
inline std::u16string BenchText() {
    std::u16string text;
    for (int i = 0; text.size() < 520; ++i) {
        if (i % 10 == 9) {
            text += u" key, ";
        } else {
            text.push_back(static_cast<char16_t>(0x4E00 + (i * 37) % 600));
        }
    }
    text.resize(520);
    return text;
}

struct TextKeyKeyboard {
    TextKeyKeyboard() {
        DeviceImage image = model.image();
        image.slots[0].block = *findFunctionEntry("AssignString")->functionTemplate;
        model.setImage(image);
        link.attach(&device);
        link.setReady(true);
    }
    // P1 pressed; the link reports keyActionRequested.
    void pressTextKey() {
        model.pressKey(0);
        device.pumpModel();
    }

    ProfileSet profiles;
    sim::FirmwareModel model;
    sim::FirmwareHidDevice device{model, sim::UsbLatency{}};
    device::DeviceLink link{profiles};
};

}  // namespace varkel::bench
