// Key capture: while a macro is recorded or a dialog's key field waits for a
// key, every key transition of the program passes through one filter on the
// application's key events before any window sees it. The filter exists
// only while something needs keys and while the program is the active
// application; it asks its handler whether to swallow each transition.
#pragma once

#include <QObject>

#include <functional>
#include <optional>

#include "macros/key_recorder.h"

class QKeyEvent;

namespace varkel {

class KeyCapture : public QObject {
    Q_OBJECT
public:
    // onKeyEvent: true swallows the key (no window of the program sees it).
    using Handler = std::function<bool(const KeyTransition&, bool autoRepeat)>;
    // Whether a key pressed now would be swallowed.
    using SwallowQuery = std::function<bool()>;

    explicit KeyCapture(QObject* parent = nullptr);
    ~KeyCapture() override;

    void setHandler(Handler handler, SwallowQuery swallowing) {
        handler_ = std::move(handler);
        swallowing_ = std::move(swallowing);
    }

    // Forgets the previous key; with `remember` the wish is kept for the next
    // activation of the program; installs or removes the filter.
    void setKeyCapture(bool on, bool remember);
    bool installed() const { return installed_; }
    bool captureWanted() const { return captureWanted_; }
    KeyRecorder& recorder() { return recorder_; }

    // The program became the active application, or stopped being it. Keys
    // typed into other programs are never seen, and a recording resumes on
    // return with its delay clock reset.
    void applicationActivated() { setKeyCapture(captureWanted_, false); }
    void applicationDeactivated() { setKeyCapture(false, false); }

    // The transition of a key event: the virtual key of its X key, release or
    // press, and the event's own time stamp (the X server's milliseconds), so
    // a busy interface cannot stretch or shrink a recorded delay. nullopt for
    // a key that has no virtual key.
    static std::optional<KeyTransition> TransitionOf(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler handler_;
    SwallowQuery swallowing_;
    KeyRecorder recorder_;
    bool captureWanted_ = false;
    bool installed_ = false;
};

}  // namespace varkel
